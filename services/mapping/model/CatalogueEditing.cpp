/*
 * Contains the rules for changing the terminal catalogue: deleting, checking and storing edited
 * fields, inserting, reordering and importing. Descriptions are kept sorted by abbreviation, and
 * insertPosition finds the place and reports duplicates for all paths that insert. An edit runs
 * through checkDescriptionFields, storeDescriptionFields and reinsertEditedDescription, in this
 * order. Refusals come back as a result with a text for the user.
 */
#include "services/mapping/model/CatalogueEditing.h"

#include "services/mapping/catalogue/DescriptionArchive.h"
#include "services/mapping/catalogue/TermDesc.h"
#include "services/mapping/catalogue/TermDescriptions.h"
#include "services/mapping/model/IoConfigDoc.h"
#include "services/mapping/model/TermDef.h"

namespace tvk::mapping {

int terminalsUsing(IoConfigDoc& doc, const TermDesc* desc)
{
    int count = 0;
    // Use is decided by the address of the description, not by its type word, so an equal
    // description elsewhere does not count.
    doc.terminalIds().forEach([&](int, TreeItem* item) {
        if (const auto* term = dynamic_cast<const TermDef*>(item); term && term->description == desc)
            ++count;
    });
    return count;
}

DeleteOutcome deleteDescription(IoConfigDoc& doc, const TermDesc* desc,
                                const std::function<bool(const QString&)>& confirm, QString* message)
{
    auto say = [message](const QString& text) {
        if (message)
            *message = text;
    };
    const auto& list = doc.catalogue().terminals();
    // The pointer is compared with the list before anything is read through it, so one that is no
    // longer in the catalogue is reported and not followed.
    if (!desc || std::none_of(list.begin(), list.end(), [desc](const auto& d) { return d.get() == desc; })) {
        say(QStringLiteral("The description is not in the catalogue."));
        return DeleteOutcome::NotFound;
    }
    const QString label = QStringLiteral("%1 (%2)").arg(desc->abbreviation, desc->names.value(0));
    // Terminals refer to their description by plain pointer; deleting one in use would leave them
    // pointing at nothing.
    if (const int used = terminalsUsing(doc, desc); used > 0) {
        say(QStringLiteral("%1 is used by %2 terminal(s) of the configuration and cannot be deleted.").arg(label).arg(used));
        return DeleteOutcome::InUse;
    }
    // Without a confirm function the deletion goes ahead unasked. A refusal clears the message, as
    // it is no error.
    if (confirm && !confirm(QStringLiteral("Delete the terminal description %1?").arg(label))) {
        say(QString());
        return DeleteOutcome::Cancelled;
    }
    doc.catalogue().remove(desc);
    say(QString());
    return DeleteOutcome::Deleted;
}

int pictureForGroup(int group)
{
    struct Row {
        int groups[4];   // unused places -1
        int picture;
    };
    static const Row table[] = {
        {{0, -1, -1, -1}, 7},       {{1, -1, -1, -1}, 31},      {{2, 7, -1, -1}, 33},     {{3, 8, -1, -1}, 34},
        {{10, -1, -1, -1}, 50},     {{11, -1, -1, -1}, 51},     {{12, 17, -1, -1}, 52},   {{13, 18, -1, -1}, 53},
        {{14, 15, 16, 19}, 54},     {{20, 56, -1, -1}, 58},     {{21, 57, -1, -1}, 59},   {{22, -1, -1, -1}, 62},
        {{23, 34, 36, -1}, 66},     {{24, 35, 37, -1}, 67},     {{25, 38, -1, -1}, 68},   {{26, 31, 39, -1}, 69},
        {{27, 32, 40, -1}, 70},     {{28, 29, 30, 33}, 71},     {{43, 54, -1, -1}, 89},   {{44, 55, -1, -1}, 90},
        {{45, -1, -1, -1}, 91},     {{46, 51, -1, -1}, 92},     {{47, 52, -1, -1}, 93},   {{48, 49, 50, 53}, 94},
    };
    // The check is needed because -1 also fills the unused places: it would match the first row
    // and return 7. Group 8 gives picture 34, and a group in no row, such as 4, gives 32.
    if (group < 0)
        return 32;
    for (const Row& row : table)
        for (int g : row.groups)
            if (g == group)
                return row.picture;
    return 32;
}

QString checkDescriptionFields(const TermDescriptions& catalogue, const TermDesc& desc, const DescriptionFields& f)
{
    if (f.subType < 0 || f.subType > 127)
        return QStringLiteral("The sub-type must lie between 0 and 127.");
    if (f.typeNumber > 0xFFFFFFu)
        return QStringLiteral("The type number must lie between 1 and 16777215.");
    // The sub-type takes the top byte and the number the lower 24 bits; the two range checks above
    // keep them from overlapping. Sub-type 101 with number 3001 gives 0x65000BB9.
    const uint32_t word = (static_cast<uint32_t>(f.subType) << 24) + f.typeNumber;
    const TermDesc* other = catalogue.findByTypeWord(word);
    // While an existing description is edited, the lookup may find that description itself, which
    // is no conflict.
    if (other && other != &desc)
        return QStringLiteral("Terminal type already in use!");
    if (f.typeNumber == 0)
        return QStringLiteral("Terminal type must not be 0!");
    return QString();
}

void storeDescriptionFields(TermDesc& desc, const DescriptionFields& f)
{
    desc.bitTerm = f.bitTerm ? 1 : 0;
    desc.channelCount = f.channelCount;
    // A language without an entry in the list leaves the names as they are.
    if (f.language >= 0 && f.language < desc.names.size())
        desc.names[f.language] = f.name;
    // This changes the word but not the catalogue's key. A caller editing a listed description
    // must note the old word first, since reinsertEditedDescription needs it.
    desc.typeWord = (static_cast<uint32_t>(f.subType) << 24) + f.typeNumber;
    desc.abbreviation = f.abbreviation;
    if (f.group >= 0)
        desc.group = f.group;
    // Taken from the stored group, so a negative group in the fields keeps both the group and its
    // picture.
    desc.image = pictureForGroup(desc.group);
}

int insertPosition(const TermDescriptions& catalogue, const TermDesc& desc, bool anyGroup, const TermDesc* except)
{
    const QByteArray key = desc.abbreviation.toLatin1();
    const auto& list = catalogue.terminals();
    // Finds the first entry with a greater abbreviation, compared byte by byte in Latin-1. For
    // HV1008 in a list of HV1002 and HV1012 the answer is 1. The search relies on the sorted
    // order: an equal entry behind a greater one would go unnoticed.
    for (size_t i = 0; i < list.size(); ++i) {
        const TermDesc* d = list[i].get();
        if (d == except || d == &desc)
            continue;
        const QByteArray other = d->abbreviation.toLatin1();
        if (other > key)
            return static_cast<int>(i);
        // The same abbreviation in another group is passed over, so the new entry lands behind it.
        // With anyGroup it is refused as well.
        if (other == key && (anyGroup || d->group == desc.group))
            return -1;
    }
    return static_cast<int>(list.size());
}

TermDesc* insertNewDescription(TermDescriptions& catalogue, std::unique_ptr<TermDesc> desc, QString* message)
{
    const int at = insertPosition(catalogue, *desc, false);
    if (at < 0) {
        // On refusal the description is destroyed with its pointer when the method returns.
        if (message)
            *message = QStringLiteral("Terminal abbreviation must be unique (in one group)!");
        return nullptr;
    }
    return catalogue.insert(static_cast<size_t>(at), std::move(desc));
}

bool reinsertEditedDescription(TermDescriptions& catalogue, TermDesc* desc, uint32_t oldTypeWord, QString* message)
{
    // The check runs while the description is still listed and skips it, so a duplicate leaves the
    // list as it was.
    if (insertPosition(catalogue, *desc, false, desc) < 0) {
        if (message)
            *message = QStringLiteral("Terminal abbreviation must be unique (in one group)!");
        return false;
    }
    std::unique_ptr<TermDesc> taken = catalogue.take(desc);
    if (!taken)
        return false;
    // The place is sought again, because taking the entry out moves those behind it. With A, B, C
    // and B renamed to D, the answer is 3 before the removal and 2 after it.
    const int at = insertPosition(catalogue, *desc, false);
    catalogue.insert(static_cast<size_t>(std::max(at, 0)), std::move(taken));
    // The catalogue's key still belongs to the old type word and has to follow the change.
    catalogue.rekey(oldTypeWord, desc);
    return true;
}

TermDesc* importDescriptionFile(TermDescriptions& catalogue, const QString& path, QString* message)
{
    QString error;
    std::unique_ptr<TermDesc> desc = readDescriptionFile(path, &error);
    if (!desc) {
        if (message)
            *message = error;
        return nullptr;
    }
    // An import is stricter than a new description: its abbreviation must be free in all groups.
    const int at = insertPosition(catalogue, *desc, true);
    if (at < 0) {
        if (message)
            *message = QStringLiteral("Terminal abbreviation already exists! Import will be aborted");
        return nullptr;
    }
    return catalogue.insert(static_cast<size_t>(at), std::move(desc));
}

void setVariableCount(ChannelDesc& channel, int count)
{
    // Values outside the range are pulled to its ends, so -5 empties the channel and 500 gives 100
    // variables.
    count = std::clamp(count, 0, 100);
    while (static_cast<int>(channel.variables.size()) > count)
        channel.variables.pop_back();
    while (static_cast<int>(channel.variables.size()) < count) {
        VarDesc v;
        // The number is the index the variable is about to get: growing from 2 to 4 adds "Var 2"
        // and "Var 3". Existing variables stay, and shrinking removes from the end.
        const QString name = QStringLiteral("Var %1").arg(channel.variables.size());
        v.names = QStringList{name, name};
        channel.variables.push_back(v);
    }
}

} // namespace tvk::mapping
