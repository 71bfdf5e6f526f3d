#include "ext/iolink/iodd/IoddParser.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <limits>
#include <QFileInfo>
#include <QHash>

#include "ext/iolink/iodd/Encodings.h"
#include "ext/iolink/iodd/IoddFolder.h"
#include "ext/iolink/iodd/IoddItems.h"
#include "ext/iolink/master/NumberText.h"
#include "platform/files/BoundedRead.h"
#include "platform/forms/MsgBox.h"

namespace tvk::iolink {

namespace {

using ioddread::attr;
using ioddread::bitsMember;
using ioddread::DatatypeIndex;
using ioddread::fillItem;
using ioddread::has;
using ioddread::isTrueText;
using ioddread::kId;
using ioddread::nameText;
using ioddread::namedNumber;
using ioddread::number;
using ioddread::octetBits;
using ioddread::RecordDefaults;
using ioddread::resolve;

// Items of a variable are bounded: an array count from a broken file does not make the reader run
// on, whatever the bounds of the whole parse.
constexpr int kMaxItems = 2048;

// What one parse builds, by kind: each counts against kMaxParsedEntries.
enum class Entry { DataItem, NamedValue, Menu, VariableReference, MenuReference, Count };

// One parse of a file: what it has built (and the menu references it followed) so far against
// kMaxParsedEntries, and why it is refused.
class ParseRun {
public:
    // Counts entries about to be built (or references about to be followed); false (the file
    // refused) once there are too many.
    bool take(Entry kind, size_t entries)
    {
        if (!m_refusal.isEmpty())
            return false;
        m_counts[static_cast<size_t>(kind)] += static_cast<int64_t>(entries);
        m_built += static_cast<int64_t>(entries);
        if (m_built <= kMaxParsedEntries)
            return true;
        return refuse(tooMany());
    }
    bool refuse(const QString& why)
    {
        if (m_refusal.isEmpty())
            m_refusal = why;
        return false;
    }
    bool refused() const { return !m_refusal.isEmpty(); }
    const QString& refusal() const { return m_refusal; }

private:
    // Names the kind the file holds most of, which is what it holds too much of.
    QString tooMany() const
    {
        size_t most = 0;
        for (size_t k = 1; k < m_counts.size(); ++k)
            if (m_counts[k] > m_counts[most])
                most = k;
        static const char* const kinds[] = {
            "data items",
            "named values",
            "menus (menus that refer to each other over and over)",
            "references from menus to variables",
            "references from menus to menus (menus that refer to each other over and over, or to menus the file does "
            "not have)",
        };
        // References are counted as they are followed, each time again: the file holds fewer of them
        // than were followed.
        const bool followed = most == static_cast<size_t>(Entry::VariableReference)
                              || most == static_cast<size_t>(Entry::MenuReference);
        if (followed)
            return QStringLiteral("The file's menus lead to too many %1: following them %2 times would make more than %3 "
                                  "data items, named values, menus and menu references together; it is not read.")
                .arg(QLatin1String(kinds[most]))
                .arg(m_counts[most])
                .arg(kMaxParsedEntries);
        return QStringLiteral("The file holds too many %1: %2 of them would make more than %3 data items, named values, "
                              "menus and menu references together; it is not read.")
            .arg(QLatin1String(kinds[most]))
            .arg(m_counts[most])
            .arg(kMaxParsedEntries);
    }

    int64_t m_built = 0;
    std::array<int64_t, static_cast<size_t>(Entry::Count)> m_counts{};
    QString m_refusal;
};

QString indexText(int32_t v)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(static_cast<uint>(v) & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}

QString variableName(const IOLINKVARIABLE& v)
{
    return QStringLiteral("The variable \"%1\" (index %2)").arg(v.id.isEmpty() ? v.name : v.id, indexText(v.index));
}

// The length in bytes of a variable: from the datatype's "bitLength" when it has one, else from
// its items; 64 bits wide, so that a length no member holds is seen as what it is.
int64_t byteLengthOf(const xml::Node& datatype, const IOLINKVARIABLE& v)
{
    int64_t bits = 0;
    if (datatype && has(datatype, "bitLength")) {
        bits = ParseNumberText(attr(datatype, "bitLength"));
    } else {
        for (const IOLINKDATAITEM& i : v.items)
            bits += i.bitLength;
    }
    if (bits < 0)
        return -1;
    return bits / 8 + (bits % 8 != 0 ? 1 : 0);
}

// Sets the variable's length; false (the file refused, naming the variable) when the variable or
// one of its items does not lie within what an ISDU carries, or, for a parameter, when an item has
// no bits, lies beyond the variable's bytes or is a string in an encoding the program does not write.
bool finishVariable(ParseRun& run, IOLINKVARIABLE& v, const xml::Node& datatype, const QString& who, bool parameter = true)
{
    const int64_t bytes = byteLengthOf(datatype, v);
    v.byteLength = bytes > kIsduMaxOctets ? kIsduMaxOctets + 1 : static_cast<int32_t>(bytes);
    if (bytes < 0)
        return run.refuse(QStringLiteral("%1 has a negative length; an ISDU carries 0 to %2 octets.").arg(who).arg(kIsduMaxOctets));
    if (bytes > kIsduMaxOctets)
        return run.refuse(QStringLiteral("%1 is %2 octets long; an ISDU carries at most %3.")
                              .arg(who)
                              .arg(bytes)
                              .arg(kIsduMaxOctets));
    for (const IOLINKDATAITEM& i : v.items) {
        if (i.bitLength < 0 || i.bitLength > kIsduMaxBits || i.bitOffset < 0 || i.bitOffset > kIsduMaxBits - i.bitLength)
            return run.refuse(QStringLiteral("%1 has a data item \"%2\" (subindex %3) that does not lie within the %4 octets "
                                             "an ISDU carries.")
                                  .arg(who, i.name)
                                  .arg(i.subindex)
                                  .arg(kIsduMaxOctets));
    }
    if (!parameter)
        return true;
    // A parameter's items are read and written as its datatype places them: an item of no bits
    // would be sent as no byte, one that reaches beyond its variable's bytes could be neither read
    // nor written, and a string in an encoding the program does not write would be sent in
    // another one.
    for (const IOLINKDATAITEM& i : v.items) {
        const QString item = QStringLiteral("%1 has a data item \"%2\" (subindex %3)").arg(who, i.name).arg(i.subindex);
        if (i.bitLength == 0)
            return run.refuse(item + QStringLiteral(" of 0 bits; a data item has 1 bit or more."));
        if (static_cast<int64_t>(i.bitOffset) + i.bitLength > static_cast<int64_t>(v.byteLength) * 8)
            return run.refuse(item + QStringLiteral(" at bits %1 to %2, beyond the variable's %3 bits.")
                                         .arg(i.bitOffset)
                                         .arg(static_cast<int64_t>(i.bitOffset) + i.bitLength - 1)
                                         .arg(static_cast<int64_t>(v.byteLength) * 8));
        if (i.typeName == QLatin1String("String") && !i.encoding.isEmpty()
            && i.encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0
            && i.encoding.compare(QLatin1String("US-ASCII"), Qt::CaseInsensitive) != 0)
            return run.refuse(item + QStringLiteral(" in the encoding \"%1\"; strings are read and written in UTF-8 or "
                                                    "US-ASCII.")
                                         .arg(i.encoding));
    }
    return true;
}

using ItemAdjustment = std::function<bool(IOLINKDATAITEM&)>;

// The items of a variable from its datatype, each handed to adjust (when given) before it is kept;
// false when the file is refused.
bool fillItems(const IoddSelector& my, ParseRun& run, IOLINKVARIABLE& v, IOLINKDATAITEM& scratch,
               const xml::Node& datatype, const TextTable& texts, const DatatypeIndex& datatypes,
               const RecordDefaults* defaults, const QString& defaultValue, const QString& access, const QString& who,
               const ItemAdjustment& adjust = {})
{
    auto keep = [&](const IOLINKDATAITEM& item) {
        if (!run.take(Entry::DataItem, 1) || !run.take(Entry::NamedValue, item.singleValues.size()))
            return false;
        v.items.push_back(item);
        return true;
    };
    const QString type = xsiAttribute(datatype, QStringLiteral("type"));
    if (type == QLatin1String("ArrayT")) {
        // The elements of an array are one item: it is read (and adjusted) once, and only the
        // subindex and the offset move.
        if (!fillItem(my, 0, datatype, nullptr, texts, &datatypes, defaults, defaultValue, access, scratch))
            return true;
        if (adjust && !adjust(scratch))
            return false;
        const IOLINKDATAITEM first = scratch;
        const int64_t count = ParseNumberText(attr(datatype, "count"));
        // Each element takes at least one bit: more elements, or more bits, than an ISDU carries
        // are no parameter of a device.
        if (count > kIsduMaxBits || count * std::max<int64_t>(first.bitLength, 0) > kIsduMaxBits)
            return run.refuse(QStringLiteral("%1 is an array of %2 elements of %3 bits; an ISDU carries at most %4 octets.")
                                  .arg(who)
                                  .arg(count)
                                  .arg(first.bitLength)
                                  .arg(kIsduMaxOctets));
        for (int pos = 0; pos < kMaxItems && pos < count; ++pos) {
            scratch = first;
            scratch.subindex = pos + 1;
            scratch.bitOffset = bitsMember((count - scratch.subindex) * static_cast<int64_t>(scratch.bitLength));
            if (!keep(scratch))
                return false;
        }
        return true;
    }
    const xml::NodeList records = type == QLatin1String("RecordT") ? my.all(datatype, QStringLiteral("my:RecordItem"))
                                                                    : xml::NodeList();
    for (int pos = 0; pos < kMaxItems; ++pos) {
        if (!fillItem(my, pos, datatype, &records, texts, &datatypes, defaults, defaultValue, access, scratch))
            break;
        if ((adjust && !adjust(scratch)) || !keep(scratch))
            return false;
    }
    return true;
}

// What a reference to a standard variable makes of the standard's named values of an item: only
// those whose value one of its StdSingleValueRef children gives, in the order of the children (a
// value given twice is kept twice). The children are read once per reference; each item then costs
// its own named values and what it keeps.
class KeptSingleValues {
public:
    explicit KeptSingleValues(const xml::NodeList& refs)
    {
        m_given = !refs.empty();
        for (size_t i = 0; i < refs.size(); ++i) {
            const int64_t value = namedNumber(refs[i].attribute(QStringLiteral("value")));
            m_positions[value].push_back(static_cast<int>(i));
        }
    }
    bool given() const { return m_given; }

    // The named values of the item that are kept, in the order above; false (the file refused) when
    // they would be more than the parse may build.
    bool apply(ParseRun& run, std::vector<IOLINKSINGLEVALUE>& values) const
    {
        size_t total = 0;
        for (const IOLINKSINGLEVALUE& v : values) {
            const auto it = m_positions.constFind(v.value);
            if (it != m_positions.constEnd())
                total += it.value().size();
        }
        if (total > static_cast<size_t>(kMaxParsedEntries))
            return run.take(Entry::NamedValue, total);
        std::vector<std::pair<int, size_t>> picks;   // (position of the child, position of the value)
        picks.reserve(total);
        for (size_t k = 0; k < values.size(); ++k) {
            const auto it = m_positions.constFind(values[k].value);
            if (it == m_positions.constEnd())
                continue;
            for (const int position : it.value())
                picks.emplace_back(position, k);
        }
        std::sort(picks.begin(), picks.end());
        std::vector<IOLINKSINGLEVALUE> kept;
        kept.reserve(picks.size());
        for (const auto& [position, k] : picks)
            kept.push_back(values[k]);
        values = std::move(kept);
        return true;
    }

private:
    bool m_given = false;
    QHash<int64_t, std::vector<int>> m_positions;
};

// A sub-menu that a menu names, with the condition of its reference.
struct SubMenuRef {
    QString menuId;
    QString conditionVariableId;
    int32_t conditionSubindex = 0;
    int32_t conditionValue = 0;
};

// One menu of the menu collection as read from the file, once.
struct MenuTemplate {
    QString id;
    QString name;
    std::vector<IOLINKMENUREF> refs;
    std::vector<SubMenuRef> subMenus;
};

// The menus of the file, each read once: a menu reference is expanded from here, so a menu that
// many references name costs its copies, not another walk through the file.
class MenuBook {
public:
    MenuBook(const IoddSelector& my, const xml::NodeList& menus, const TextTable& texts)
    {
        for (const xml::Node& m : menus) {
            MenuTemplate t;
            t.id = m.attribute(kId);
            t.name = nameText(my, m, texts);
            for (const xml::Node& child : m.childElements()) {
                const QString name = child.nodeName().section(QLatin1Char(':'), -1);
                if (name == QLatin1String("VariableRef") || name == QLatin1String("RecordItemRef")) {
                    IOLINKMENUREF ref;
                    ref.variableId = attr(child, "variableId");
                    ref.subindex = has(child, "subindex") ? number(child, "subindex") : 0;
                    ref.gradient = has(child, "gradient") ? ParseRealText(attr(child, "gradient")) : 0;
                    ref.offset = has(child, "offset") ? ParseRealText(attr(child, "offset")) : 0;
                    if (has(child, "unitCode"))
                        ref.unitText = UnitTextFromCode(attr(child, "unitCode"));
                    ref.accessRightRestriction = attr(child, "accessRightRestriction");
                    ref.displayFormat = attr(child, "displayFormat");
                    ref.buttonValue = attr(child, "buttonValue");
                    t.refs.push_back(ref);
                } else if (name == QLatin1String("MenuRef")) {
                    SubMenuRef sub;
                    sub.menuId = attr(child, "menuId");
                    if (const xml::Node cond = my.one(child, QStringLiteral("my:Condition"))) {
                        sub.conditionVariableId = attr(cond, "variableId");
                        sub.conditionSubindex = has(cond, "subindex") ? number(cond, "subindex") : 0;
                        sub.conditionValue = number(cond, "value");
                    }
                    t.subMenus.push_back(sub);
                }
            }
            m_byId[t.id].push_back(static_cast<int>(m_menus.size()));
            m_menus.push_back(std::move(t));
        }
    }

    // The menus whose "id" is the identifier exactly, in list order; null when there are none.
    const std::vector<int>* withId(const QString& id) const
    {
        const auto found = m_byId.constFind(id);
        return found == m_byId.constEnd() ? nullptr : &found.value();
    }
    const MenuTemplate& at(int i) const { return m_menus[static_cast<size_t>(i)]; }

private:
    std::vector<MenuTemplate> m_menus;
    QHash<QString, std::vector<int>> m_byId;
};

// Appends one menu for each menu of the collection whose "id" is the identifier, its sub-menus
// expanded below it to the nesting limit (depth counts the levels above, shared by the recursion).
// Every reference followed counts against the bound, whether it names a menu or not.
void ParseMenu(ParseRun& run, const MenuBook& book, std::vector<IOLINKMENU>& into, const QString& menuId,
               const SubMenuRef& condition, int& depth)
{
    if (!run.take(Entry::MenuReference, 1) || depth > kMenuNestingLimit)
        return;
    const std::vector<int>* found = book.withId(menuId);
    if (!found)
        return;
    ++depth;
    for (int i : *found) {
        const MenuTemplate& t = book.at(i);
        if (!run.take(Entry::Menu, 1) || !run.take(Entry::VariableReference, t.refs.size()))
            break;
        IOLINKMENU menu;
        menu.id = menuId;
        menu.name = t.name;
        menu.conditionVariableId = condition.conditionVariableId;
        menu.conditionSubindex = condition.conditionSubindex;
        menu.conditionValue = condition.conditionValue;
        menu.refs = t.refs;
        for (const SubMenuRef& sub : t.subMenus) {
            if (run.refused())
                break;
            ParseMenu(run, book, menu.subMenus, sub.menuId, sub, depth);
        }
        into.push_back(std::move(menu));
    }
    --depth;
}

void ParseRoleMenuSet(ParseRun& run, std::vector<IOLINKMENU>& role, const MenuBook& book, const xml::Node& roleMenuSet)
{
    if (!roleMenuSet)
        return;
    for (const xml::Node& entry : roleMenuSet.childElements()) {
        if (run.refused())
            return;
        if (!has(entry, "menuId"))
            continue;
        int depth = 0;
        ParseMenu(run, book, role, attr(entry, "menuId"), SubMenuRef{}, depth);
    }
}

} // namespace


QString parseIoddDocument(const xml::Document& doc, const xml::Document& standardDefinitions,
                          IOLINKDEVICEDESCRIPTION& d)
{
    const IOLINKVARIABLE keptIn = d.processDataIn;
    const IOLINKVARIABLE keptOut = d.processDataOut;
    ParseRun run;
    const IoddSelector my = IoddSelector::forDocument(doc);
    const xml::Node root = doc.asNode();
    const QString function = QStringLiteral("my:IODevice/my:ProfileBody/my:DeviceFunction/");
    // Each collection is read once and looked up by identifier from then on: the work of a parse
    // grows with the file, whatever its references name.
    const xml::NodeList datatypeList = my.all(root, function + QStringLiteral("my:DatatypeCollection/my:Datatype"));
    const DatatypeIndex datatypes(&datatypeList);
    const TextTable texts(my.all(root, QStringLiteral("my:IODevice/my:ExternalTextCollection/my:PrimaryLanguage/my:Text")));
    const xml::NodeList processData = my.all(root, function + QStringLiteral("my:ProcessDataCollection/my:ProcessData"));

    IOLINKDATAITEM scratch;
    if (!processData.empty()) {
        const xml::Node pd = processData.front();
        auto direction = [&](IOLINKVARIABLE& v, int index, const char* element, const char* access) {
            v.index = index;
            const QString path = QStringLiteral("my:") + QLatin1String(element);
            if (const xml::Node name = my.one(pd, path + QStringLiteral("/my:Name"))) {
                v.name = texts.lookup(attr(name, "textId"));
                scratch.name = v.name;
            }
            const QString who = QStringLiteral("The process data \"%1\"").arg(QLatin1String(element));
            const xml::Node datatype = resolve(my, my.one(pd, path), &datatypes);
            return fillItems(my, run, v, scratch, datatype, texts, datatypes, nullptr, QString(), QLatin1String(access), who)
                && finishVariable(run, v, datatype, who, false);
        };
        if (direction(d.processDataIn, 40, "ProcessDataIn", "RO"))
            direction(d.processDataOut, 41, "ProcessDataOut", "WO");
    }

    IOLINKVARIABLE variable;
    if (!standardDefinitions.isEmpty() && !run.refused()) {
        const IoddSelector stdSel = IoddSelector::forDocument(standardDefinitions);
        const xml::Node sroot = standardDefinitions.asNode();
        const xml::NodeList stdVariables = stdSel.all(sroot, QStringLiteral("my:IODDStandardDefinitions/my:VariableCollection/my:Variable"));
        QHash<QString, size_t> stdById;   // the first standard variable of an identifier
        stdById.reserve(static_cast<qsizetype>(stdVariables.size()));
        for (size_t i = 0; i < stdVariables.size(); ++i) {
            const QString id = stdVariables[i].attribute(kId);
            if (!stdById.contains(id))
                stdById.insert(id, i);
        }
        const TextTable stdTexts(stdSel.all(sroot, QStringLiteral("my:IODDStandardDefinitions/my:ExternalTextCollection/my:PrimaryLanguage/my:Text")));
        for (const xml::Node& ref : my.all(root, function + QStringLiteral("my:VariableCollection/my:StdVariableRef"))) {
            const QString id = attr(ref, "id");
            const auto found = stdById.constFind(id);
            if (found == stdById.constEnd())
                continue;
            const xml::Node& sv = stdVariables[found.value()];
            variable.items.clear();
            variable.index = static_cast<int32_t>(ParseNumberText(attr(sv, "index")) & 0xFFFF);
            variable.id = id;
            const QString access = attr(sv, "accessRights");
            variable.name = nameText(stdSel, sv, stdTexts);
            scratch.name = variable.name;
            const QString def = attr(ref, "defaultValue");
            if (id == QLatin1String("V_ProcessDataIn")) {
                variable = d.processDataIn;
            } else if (id == QLatin1String("V_ProcessDataOut")) {
                variable = d.processDataOut;
            } else {
                const xml::Node datatype = stdSel.one(sv, QStringLiteral("my:Datatype"));
                const RecordDefaults defaults(my.all(ref, QStringLiteral("my:RecordItemInfo")));
                // What the reference makes of every item: its length, the standard's named values
                // it keeps and its own named values. Read once for all the items.
                const bool restricted = has(ref, "fixedLengthRestriction");
                const int32_t restrictedBits = octetBits(ParseNumberText(attr(ref, "fixedLengthRestriction")));
                const KeptSingleValues wanted(my.all(ref, QStringLiteral("my:StdSingleValueRef")));
                std::vector<IOLINKSINGLEVALUE> own;
                for (const xml::Node& o : my.all(ref, QStringLiteral("my:SingleValue"))) {
                    IOLINKSINGLEVALUE v;
                    v.value = namedNumber(attr(o, "value"));
                    v.text = attr(o, "value");
                    if (const xml::Node name = my.one(o, QStringLiteral("my:Name")))
                        v.text = texts.lookup(attr(name, "textId"));
                    own.push_back(v);
                }
                const ItemAdjustment adjust = [&](IOLINKDATAITEM& item) {
                    if (restricted)
                        item.bitLength = restrictedBits;
                    if (wanted.given()) {
                        if (!wanted.apply(run, item.singleValues))
                            return false;
                    } else {
                        item.singleValues.clear();
                    }
                    item.singleValues.insert(item.singleValues.end(), own.begin(), own.end());
                    return true;
                };
                const QString who = variableName(variable);
                if (!fillItems(stdSel, run, variable, scratch, datatype, stdTexts, datatypes, &defaults, def, access, who,
                               adjust)
                    || !finishVariable(run, variable, datatype, who))
                    break;
            }
            d.variables.push_back(variable);
        }
    }

    if (!run.refused()) {
        for (const xml::Node& v : my.all(root, function + QStringLiteral("my:VariableCollection/my:Variable"))) {
            variable.items.clear();
            variable.index = static_cast<int32_t>(ParseNumberText(attr(v, "index")) & 0xFFFF);
            variable.id = attr(v, "id");
            const QString def = attr(v, "defaultValue");
            const QString access = attr(v, "accessRights");
            variable.name = nameText(my, v, texts);
            scratch.name = variable.name;
            const xml::Node datatype = resolve(my, v, &datatypes);
            const RecordDefaults defaults(my.all(v, QStringLiteral("my:RecordItemInfo")));
            const QString who = variableName(variable);
            if (!fillItems(my, run, variable, scratch, datatype, texts, datatypes, &defaults, def, access, who)
                || !finishVariable(run, variable, datatype, who))
                break;
            d.variables.push_back(variable);
        }
    }

    if (!run.refused()) {
        const QString ui = function + QStringLiteral("my:UserInterface/");
        const MenuBook book(my, my.all(root, ui + QStringLiteral("my:MenuCollection/my:Menu")), texts);
        ParseRoleMenuSet(run, d.roleMenus.observer, book, my.one(root, ui + QStringLiteral("my:ObserverRoleMenuSet")));
        ParseRoleMenuSet(run, d.roleMenus.maintenance, book, my.one(root, ui + QStringLiteral("my:MaintenanceRoleMenuSet")));
        ParseRoleMenuSet(run, d.roleMenus.specialist, book, my.one(root, ui + QStringLiteral("my:SpecialistRoleMenuSet")));
    }

    if (run.refused()) {
        // Nothing of a refused file is kept: the description is as the parse found it.
        d.clearParsed();
        d.processDataIn = keptIn;
        d.processDataOut = keptOut;
        d.processDataIn.items.clear();
        d.processDataOut.items.clear();
    }
    return run.refusal();
}

bool parseIoddDescriptionQuietly(IOLINKDEVICEDESCRIPTION& d, const QString& folder, QString* why)
{
    if (why)
        why->clear();
    d.clearParsed();
    if (d.fileName.isEmpty())
        return true;
    // The file name comes from the catalogue or the host's XML: only a plain name in the folder.
    if (d.fileName.contains(QLatin1Char('/')) || d.fileName.contains(QLatin1Char('\\')) || d.fileName == QLatin1String("..")
        || d.fileName == QLatin1String("."))
        return false;
    const QString path = folder + d.fileName;
    if (!QFileInfo(path).isFile())
        return false;
    xml::Document doc;
    if (!doc.load(path)) {
        const xml::ParseError& e = doc.parseError();
        QString source;
        int filePos = 0;
        QByteArray bytes;
        if (files::readBoundedFile(path, xml::kMaxFileBytes, bytes)) {
            const QList<QByteArray> lines = bytes.split('\n');
            for (int i = 0; i < e.line - 1 && i < lines.size(); ++i)
                filePos += static_cast<int>(lines[i].size()) + 1;
            if (e.line >= 1 && e.line <= lines.size())
                source = QString::fromUtf8(lines[e.line - 1]).trimmed();
            filePos += qMax(e.column - 1, 0);
        }
        if (why)
            *why = parseErrorText(path, e.reason, source, 0xC00CE000u, filePos, e.line, e.column);
        return false;
    }
    xml::Document standard;
    if (!standard.load(folder + kStandardDefinitions))
        standard = xml::Document();
    const QString refused = parseIoddDocument(doc, standard, d);
    if (refused.isEmpty())
        return true;
    if (why)
        *why = QStringLiteral("Error parsing descriptions! '%1'\n%2").arg(QFileInfo(path).fileName(), refused);
    return false;
}

void showIoddParseError(QWidget* owner, const QString& why)
{
    forms::MsgBox::show(owner, why, QStringLiteral("Error Parsing Xml"), forms::MsgBox::Icon::None, forms::MsgBox::Buttons::Ok);
}

bool ParseIoddDescription(QWidget* owner, IOLINKDEVICEDESCRIPTION& d, const QString& folder)
{
    QString why;
    const bool parsed = parseIoddDescriptionQuietly(d, folder, &why);
    if (!why.isEmpty())
        showIoddParseError(owner, why);
    return parsed;
}

} // namespace tvk::iolink
