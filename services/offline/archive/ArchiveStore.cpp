/*
 * Keeps the last offline station as one binary registry value under HKEY_CURRENT_USER and reports
 * failures in message boxes. load tells three outcomes apart: the stored station, a default
 * station when nothing usable is stored, and null when the key is missing or the value cannot be
 * read as binary. save writes the whole station back but does not create a missing key.
 */
#include "services/offline/archive/ArchiveStore.h"

#include <algorithm>

#include "platform/forms/MsgBox.h"
#include "platform/registry/RegAccess.h"
#include "services/offline/archive/StationArchive.h"
#include "services/offline/catalogue/TerminalCatalogue.h"

namespace tvk::offline {

namespace {

using forms::MsgBox;

// The box text of a failed registry step, with the system's text for the failure when there is one.
QString keyText(const QString& prefix, bool withValue, const QString& system)
{
    QString text = prefix + QStringLiteral("\nHKEY_CURRENT_USER\\") + ArchiveStore::key();
    if (withValue)
        text += QLatin1Char('\\') + ArchiveStore::valueName();
    if (!system.isEmpty())
        text += QLatin1Char('\n') + system;
    return text;
}

QString keyText(const QString& prefix, bool withValue, int code)
{
    return keyText(prefix, withValue, systemMessageText(code));
}

// Lets load tell an absent value, which is normal and gives the default station silently, from one
// that is there but cannot be read. Registry value names ignore case, hence the comparison.
bool hasValue(RegAccess& reg)
{
    const QStringList names = reg.EnumValues(HKEY_CURRENT_USER, ArchiveStore::key());
    return std::any_of(names.begin(), names.end(), [](const QString& n) {
        return n.compare(ArchiveStore::valueName(), Qt::CaseInsensitive) == 0;
    });
}

void lookUpImages(OfflineStation& station, const TerminalCatalogue& catalogue)
{
    for (OfflineTerminal& t : station.terminals) {
        // The image index is looked up afresh by type word, because it depends on the catalogue at
        // hand. A terminal the catalogue does not know stays in the station with image -1.
        const xml::Node node = catalogue.findTerminalByTypes(t.typeWord);
        t.image = node ? catalogue.findImage(node) : -1;
    }
}

} // namespace

const QString& ArchiveStore::key()
{
    static const QString k = QStringLiteral("SOFTWARE\\Halvren\\Tarvik_V4\\Common");
    return k;
}

const QString& ArchiveStore::valueName()
{
    static const QString n = QStringLiteral("LastOfflineConfiguration");
    return n;
}

std::unique_ptr<OfflineStation> ArchiveStore::defaultStation(const TerminalCatalogue& catalogue)
{
    auto station = std::make_unique<OfflineStation>();
    station->couplerType = 0;
    // The bus key has to come from the table entry that couplerType names, here entry 0 for both.
    // A terminal missing from the catalogue is left out, so the default station can be shorter or
    // even empty.
    const int busKey = couplerTypeTable()[0].busKey;
    for (const char* order : {"QT1854", "QT2894", "QT9580"}) {
        const xml::Node node = catalogue.findTerminalByOrderNumber(QString::fromLatin1(order));
        if (node)
            station->terminals.push_back(catalogue.buildTerminal(node, busKey));
    }
    return station;
}

std::unique_ptr<OfflineStation> ArchiveStore::load(QWidget* owner, const QString& caption,
                                                   const TerminalCatalogue& catalogue)
{
    RegAccess reg;
    if (!reg.KeyExists(HKEY_CURRENT_USER, key())) {
        // KeyExists answers only yes or no, so the code for the system's text is given here as a
        // constant.
        MsgBox::show(owner, keyText(QStringLiteral("loadBox: RegOpenKeyEx"), false, 2), caption, MsgBox::Icon::Critical);
        return nullptr;
    }
    QByteArray data;
    if (!hasValue(reg))
        return defaultStation(catalogue);
    if (!reg.ReadRegBinary(HKEY_CURRENT_USER, key(), valueName(), data)) {
        // The value exists (see above): it is of another type than binary.
        MsgBox::show(owner, keyText(QStringLiteral("loadBox: QueryByteArrayValue"), true, 13), caption,
                     MsgBox::Icon::Critical);
        return nullptr;
    }
    ArchiveReadResult read = readStationArchive(data);
    const QString tail = QStringLiteral("Your last configuration can't be loaded.\nA default configuration is used.");
    // Each failure status shows its own box, leaves the switch and ends in the default station.
    // Nothing is written back here, so the unreadable value stays in the registry until save
    // replaces it.
    switch (read.status) {
    case ArchiveReadResult::Ok: {
        auto station = std::make_unique<OfflineStation>(std::move(read.station));
        lookUpImages(*station, catalogue);
        return station;
    }
    case ArchiveReadResult::NewerFormat:
        MsgBox::show(owner, QStringLiteral("loadBox:\nThe configuration has a newer save format,\n") + tail, caption,
                     MsgBox::Icon::Exclamation);
        break;
    case ArchiveReadResult::OlderFormat:
        MsgBox::show(owner,
                     QStringLiteral("loadBox:\nThe save format has changed,\n") + tail
                         + QStringLiteral("\nFuture configuration will be saved in the current save format."),
                     caption, MsgBox::Icon::Exclamation);
        break;
    case ArchiveReadResult::Malformed:
        MsgBox::show(owner, QStringLiteral("loadBox:\nThe configuration is damaged (%1),\n").arg(read.reason) + tail,
                     caption, MsgBox::Icon::Exclamation);
        break;
    }
    return defaultStation(catalogue);
}

void ArchiveStore::save(QWidget* owner, const QString& caption, const OfflineStation* station)
{
    if (!station)
        return;
    // The archive is complete before the registry is touched, and one write replaces the whole
    // value.
    const QByteArray data = writeStationArchive(*station);
    RegAccess reg;
    if (!reg.KeyExists(HKEY_CURRENT_USER, key())) {
        MsgBox::show(owner, keyText(QStringLiteral("OnDestroy: RegOpenKeyEx"), false, 2), caption, MsgBox::Icon::Critical);
        return;
    }
    // This box tells a value that cannot be stored (a full disk): the program's report does not
    // tell it again. It gives the system's reason, as the write failed.
    const RegAccess::CallerTellsStoreFailures tells;
    // The error code is taken from the same RegAccess object straight after the failed write,
    // before another call on it could change the code.
    if (!reg.WriteRegBinary(HKEY_CURRENT_USER, key(), valueName(), data))
        MsgBox::show(owner, keyText(QStringLiteral("OnDestroy: RegSetValueEx"), true, reg.lastSystemError()), caption,
                     MsgBox::Icon::Critical);
}

} // namespace tvk::offline
