/*
 * Moves register tables between the online station, the saved station in memory and its file.
 * Saving goes from saveStation through saveDevice to saveTable; restoring goes from restoreStation
 * or one of the two commands down to restoreTable, which writes the registers. Lower levels hand a
 * Result up, and the callers decide whether to ask the user, go on or stop. What has to be told at
 * the end gathers in member lists, so each flow calls clearFailures before it starts its work.
 */
#include "services/offline/tablesync/SyncFlows.h"

#include <QDir>

#include "platform/forms/BesideWindow.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/LineBreak.h"
#include "platform/forms/MsgBox.h"
#include "services/offline/tablesync/RegisterDataFile.h"
#include "services/offline/tablesync/SyncTexts.h"

namespace tvk::offline::sync {

namespace {

using forms::MsgBox;
using forms::kCrLf;

} // namespace

SyncFlows::SyncFlows(OnlineAccess& access, const OnlineTree& online, SavedSide& saved, SyncPrompts& prompts,
                     ProgressSink& progress, int language, QWidget* owner)
    : m_access(access), m_online(online), m_saved(saved), m_prompts(prompts), m_progress(progress),
      m_language(language), m_owner(owner)
{
    // Result texts of the access end up in the boxes and the log here, so it has to speak the same
    // language.
    m_access.setLanguage(language);
}

QString SyncFlows::L(const char* english, const char* german) const
{
    return pick(m_language, QString::fromUtf8(english), QString::fromUtf8(german));
}

QString SyncFlows::t(int pair) const { return text(pair, m_language); }

void SyncFlows::changed()
{
    if (savedChanged)
        savedChanged();
}

static MsgBox::Result box(QWidget* owner, const QString& text, MsgBox::Icon icon, MsgBox::Buttons buttons,
                   MsgBox::Default def = MsgBox::Default::First)
{
    return MsgBox::show(owner, text, caption(), icon, buttons, def);
}

// ---------------------------------------------------------------------------------------------
// The saved side.

RegisterTable SyncFlows::onlineCouplerType() const
{
    // The record has 248 cells, 0 to 247, so registers 245 to 247 are its last three. Register 201
    // is stored for class 2 alone, the one case in which couplerTypeCheck compares it.
    RegisterTable record(SavedStation::kCouplerTypeLength);
    for (int reg : {245, 246, 247})
        record.set(reg, m_access.couplerRegister(reg));
    if (m_access.couplerClass() == 2)
        record.set(201, m_access.couplerRegister(201));
    return record;
}

// Empties the saved side and gives it the identity of the station now online. The file name stays,
// so the next Save dialog can propose it, but hasFile is cleared so that nothing is written to
// that file without asking.
void SyncFlows::beginNewSavedStation()
{
    m_saved.station.devices.clear();
    m_saved.station.couplerType = onlineCouplerType();
    m_saved.station.deviceTypes = m_access.deviceTypes();
    m_saved.station.version = 1;
    m_saved.hasFile = false;
    m_saved.markSaved();
    changed();
}

// Writes the saved station and shows the message itself when that fails, so callers need no box of
// their own. The file name is taken over after success alone.
bool SyncFlows::writeFile(const QString& name)
{
    // A whole station's file takes tens of MB: it is written beside the window, its progress shown.
    QString message;
    // The lambda fills these two by reference, and they are read right after runWithProgress
    // returns; this relies on it returning no sooner than the work is done.
    bool written = false;
    forms::runWithProgress(m_owner, QStringLiteral("dlgWriteProgress"), caption(),
                           L("Writing %1 ...", "%1 wird geschrieben ...").arg(QDir::toNativeSeparators(name)),
                           [&] { written = RegisterDataFile::write(m_saved.station, name, &message); });
    if (!written) {
        // With hasFile cleared, askSaveChanges asks for a name the next time instead of going
        // straight to this file again. The station is not marked as saved.
        m_saved.hasFile = false;
        box(m_owner, message, MsgBox::Icon::Critical, MsgBox::Buttons::Ok);
        return false;
    }
    m_saved.fileName = name;
    m_saved.hasFile = true;
    m_saved.markSaved();
    return true;
}

// Replaces the saved station by the contents of a file. After a failure or a refused coupler type
// the saved station is empty, not the former one; the former file name stays.
bool SyncFlows::readFile(const QString& name)
{
    const QString question = QStringLiteral("Confirm coupler type\n\nIs the coupler type of the loaded station "
                                            "configuration\n(%1),\ncompatible with the coupler type of the station "
                                            "currently logged in?")
                                 .arg(name);
    // The file (as large as any XML file the program reads) is read and parsed beside the window,
    // its progress shown; the question about a missing coupler type comes after, on the window.
    SavedStation read;
    RegisterDataFile::Reading r;
    forms::runWithProgress(m_owner, QStringLiteral("dlgReadProgress"), caption(),
                           L("Reading %1 ...", "%1 wird gelesen ...").arg(QDir::toNativeSeparators(name)), [&] {
                               // The question cannot be put to the user from beside the window, so
                               // the reader gets an empty record as answer and goes on.
                               // noCouplerType then tells that this record must still be replaced
                               // or the reading declined.
                               r = RegisterDataFile::read(name, read, [] { return std::optional<RegisterTable>(RegisterTable()); });
                           });
    if (r.outcome == RegisterDataFile::Outcome::Ok && r.noCouplerType) {
        if (box(m_owner, question, MsgBox::Icon::Question, MsgBox::Buttons::OkCancel, MsgBox::Default::Second)
            == MsgBox::Result::Ok) {
            read.couplerType = onlineCouplerType();
        } else {
            // Declining after the parse must leave the same empty station as a failed read does.
            read = SavedStation{};
            r.outcome = RegisterDataFile::Outcome::Declined;
        }
    }
    m_saved.station = std::move(read);
    if (r.outcome != RegisterDataFile::Outcome::Ok) {
        m_saved.hasFile = false;
        m_saved.markSaved();
        changed();
        // Declined gets no box, since the user has just given that answer.
        if (r.outcome == RegisterDataFile::Outcome::Failed)
            box(m_owner, r.message + QStringLiteral("\n(") + name + QLatin1Char(')'), MsgBox::Icon::Critical,
                MsgBox::Buttons::Ok);
        return false;
    }
    m_saved.fileName = name;
    m_saved.hasFile = true;
    m_saved.markSaved();
    // This has to follow markSaved, which would otherwise cancel it. The station in memory now
    // holds more than the file, so the user should be asked to save it.
    if (r.noCouplerType)
        m_saved.markChanged();   // the coupler type came from the online coupler
    changed();
    return true;
}

// Offers to save pending changes. False comes back just for Cancel; No returns true and leaves the
// changes unsaved, so the caller may go on and drop them.
bool SyncFlows::askSaveChanges(bool withCancel)
{
    while (m_saved.isChanged()) {
        const QString text = m_saved.fileName.isEmpty()
            ? QStringLiteral("Do you want to save the document?")
            : QStringLiteral("Do you want to save the changes you made to\n") + m_saved.fileName + QLatin1Char('?');
        const MsgBox::Result answer = box(m_owner, text, MsgBox::Icon::Question,
                                          withCancel ? MsgBox::Buttons::YesNoCancel : MsgBox::Buttons::YesNo);
        if (answer == MsgBox::Result::Cancel)
            return false;
        if (answer != MsgBox::Result::Yes)
            return true;
        // A station that has a file goes back to it without a dialog; otherwise a name is asked
        // for, with the last one proposed.
        if (m_saved.hasFile) {
            writeFile(m_saved.fileName);
            return true;
        }
        if (const std::optional<QString> name = m_prompts.saveFileName(m_saved.fileName)) {
            writeFile(*name);
            return true;
        }
        // A cancelled Save dialog asks again.
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Save.

bool SyncFlows::saveStation()
{
    Busy busy(m_running);
    clearFailures();
    // This must come before beginNewSavedStation, which drops the devices the user may still want
    // to save. No Cancel is offered here, so the answer is not looked at.
    askSaveChanges(false);
    beginNewSavedStation();
    // The name is settled before any register is read; the file itself is written after the last
    // device.
    const std::optional<QString> name = m_prompts.saveFileName(m_saved.fileName);
    if (!name)
        return false;
    SelectionTree tree = SelectionTree::forSaving(m_online, m_access);
    if (!m_prompts.choose(tree))
        return false;
    const Selection selection = tree.result();
    // One step for each chosen table. saveDevice steps once for a table saved or ignored, so the
    // bar fills when all were gone through.
    int steps = 0;
    for (const auto& [d, tb] : selection.tables)
        steps += selection.device(d) ? 1 : 0;

    forms::Hourglass hourglass;
    m_progress.open(t(TxtSavingStation), steps);
    bool aborted = false;
    for (int d = 0; d < static_cast<int>(m_online.size()) && !aborted; ++d) {
        const OnlineItem& item = m_online[static_cast<size_t>(d)];
        m_progress.log(t(TxtAppending) + item.text);
        for (;;) {
            m_progress.pump();
            // Apart from an abort, saveDevice fails only while reading the device type, before it
            // adds the device to the station. Calling it again therefore does not add the device
            // twice.
            const Result r = saveDevice(d, &selection);
            if (r.code == ResultOk)
                break;
            if (r.code == ResultAborted) {
                m_progress.log(L("Aborted.", "Abgebrochen."));
                aborted = true;
                break;
            }
            // These errors leave two ways: try the same device again, or end the whole save.
            if (r.code == ResultFatal || r.code == ResultOutOfMemory) {
                if (box(m_owner, r.boxText(), MsgBox::Icon::Critical, MsgBox::Buttons::RetryCancel)
                    == MsgBox::Result::Retry)
                    continue;
                m_progress.log(L(" Aborted (", " Abgebrochen (") + r.boxText() + QLatin1Char(')'));
                aborted = true;
                break;
            }
            // After a failed read Cancel gives up this device alone; the loop goes on with the
            // next one.
            if (r.code == ResultReadFailed
                && box(m_owner, r.boxText(), MsgBox::Icon::Critical, MsgBox::Buttons::RetryCancel)
                    == MsgBox::Result::Retry)
                continue;
            m_progress.log(L(" Failed", " Fehlgeschlagen") + QStringLiteral(" (") + r.boxText() + QLatin1Char(')') + kCrLf);
            m_notSaved << item.text;
            // None of the device's tables was stepped yet, so the bar moves on by all its chosen
            // ones at once: by 4 for a device with 4 chosen tables.
            int chosen = 0;
            for (int tb = 0; tb < static_cast<int>(item.children.size()); ++tb)
                chosen += selection.table(d, tb) ? 1 : 0;
            m_progress.step(chosen);
            break;
        }
    }
    if (!aborted) {
        // The file is written as soon as the registers are read, not when the window is closed:
        // what was read is on the disk even if the program ends before. When this file cannot be
        // written the user chooses another; cancelling keeps the registers shown, and closing
        // asks to save them.
        std::optional<QString> target = name;
        // writeFile has already shown why it failed, so the dialog just opens again with the
        // refused name proposed. The loop ends with a written file or with an empty target.
        while (target && !writeFile(*target))
            target = m_prompts.saveFileName(*target);
        m_progress.log((target ? t(TxtSavedTo) + QDir::toNativeSeparators(*target) : t(TxtNotSaved)) + kCrLf);
        // A table left out (ignored, or a device that failed) makes the file incomplete: said at the
        // end, after where it was saved.
        if (target && !m_notSaved.isEmpty()) {
            m_progress.log(kCrLf + t(TxtSaveIncomplete) + kCrLf);
            for (const QString& line : m_notSaved)
                m_progress.log(QStringLiteral("  ") + line + kCrLf);
        }
    }
    m_progress.waitForClose();
    m_progress.close();
    // An aborted save leaves no half station behind: the devices read so far are dropped, and no
    // file was written.
    if (aborted) {
        beginNewSavedStation();
        return false;
    }
    return true;
}

// Adds one online device and its chosen tables to the saved station. Table errors are put to the
// user here; a failure to read the device type is returned for saveStation to handle. Without a
// selection the access's default choice decides which tables are taken.
Result SyncFlows::saveDevice(int d, const Selection* selection)
{
    const OnlineItem& item = m_online[static_cast<size_t>(d)];
    if (selection && !selection->device(d)) {
        m_progress.log(L(" deselected", " abgewählt") + kCrLf);
        // The empty Result counts as success, so a deselected device is not reported as missing
        // from the file.
        return {};
    }
    // The type is read before the record is added, so a failure leaves no device without a type in
    // the station.
    int32_t type = -1;
    if (Result r = m_access.deviceTypeAt(item.pos, type); !r.ok())
        return r;
    m_saved.station.devices.push_back(savedDevice(item.text, item.pos, type));
    changed();
    m_progress.log(QStringLiteral(", Pos: ") + QString::number(item.pos) + kCrLf);
    for (int tb = 0; tb < static_cast<int>(item.children.size()); ++tb) {
        const OnlineItem& table = item.children[static_cast<size_t>(tb)];
        const bool taken = selection ? selection->table(d, tb) : m_access.defaultChoice(item.pos, table.number);
        if (!taken)
            continue;
        for (;;) {
            // The device added above is the last of the list, and its tables are appended to it in
            // online order.
            const Result r = saveTable(table, m_saved.station.devices.back());
            if (r.ok()) {
                m_progress.log(r.text + kCrLf);
                changed();
                m_progress.step(1);
                break;
            }
            if (r.code == ResultFatal || r.code == ResultOutOfMemory) {
                if (box(m_owner, r.boxText(), MsgBox::Icon::Critical, MsgBox::Buttons::RetryCancel)
                    == MsgBox::Result::Retry)
                    continue;
                // ResultAborted tells saveStation that the user has already been asked, so it
                // stops without another box.
                return {ResultAborted};
            }
            // Abort ends the whole save, Retry reads this table again and Ignore leaves out this
            // table alone. The second button, Retry, is the default.
            const MsgBox::Result answer = box(m_owner, r.boxText(), MsgBox::Icon::Exclamation,
                                              MsgBox::Buttons::AbortRetryIgnore, MsgBox::Default::Second);
            if (answer == MsgBox::Result::Retry)
                continue;
            if (answer == MsgBox::Result::Abort)
                return {ResultAborted};
            m_progress.log(L(" Skipped: Table ", " Übersprungen: Tabelle ") + QString::number(table.number) + kCrLf);
            // An ignored table is noted by device and table number, while saveStation notes a
            // failed device by its name alone. Both kinds appear in the closing list of what the
            // file lacks.
            m_notSaved << QStringLiteral("%1, %2 %3").arg(item.text, t(TxtTable)).arg(table.number);
            m_progress.step(1);
            break;
        }
        m_progress.pump();
    }
    return {};
}

// Reads the part of a table that savedRange names and appends it to the device. The record keeps
// the table's full length, but cells outside that range stay unset and so are not written back by
// restoreTable.
Result SyncFlows::saveTable(const OnlineItem& item, DeviceImage& device)
{
    RegisterTable saved(item.length);
    saved.number = item.number;
    saved.name = item.text;
    int first = 0, count = 0;
    OnlineAccess::savedRange(item.pos, item.number, item.length, first, count);
    OnlineTable online(item.pos, item.number, std::max(item.length, first + count));
    if (Result r = m_access.readRegisters(online, first, count); !r.ok())
        return r;
    for (int i = first; i < first + count; ++i)
        saved.cells[static_cast<size_t>(i)] = online.table.cells[static_cast<size_t>(i)];
    // The table is added after the read has succeeded, so a retry after an error cannot leave it
    // in the device twice.
    device.tables.push_back(saved);
    // This becomes the log line in saveDevice. For first 0 and count 32 it ends in "0... 31", for
    // a single register in its number alone. The plural s is added for language 0 alone.
    QString text = QLatin1Char(' ') + saved.name + QStringLiteral(": ") + t(TxtSaveRegister);
    if (m_language == 0 && count >= 2)
        text += QLatin1Char('s');
    text += QStringLiteral(": ") + QString::number(first);
    if (count >= 2)
        text += QStringLiteral("... ") + QString::number(first + count - 1);
    return {ResultOk, text};
}

// ---------------------------------------------------------------------------------------------
// Checks.

Result SyncFlows::compareDeviceTypes() const
{
    const RegisterTable& online = m_access.deviceTypes();
    const RegisterTable& saved = m_saved.station.deviceTypes;
    // With unequal lengths the positions could not be compared one by one. Once both tests are
    // passed, the index of the loop below is within both lists.
    if (online.length < saved.length)
        return {ResultFailed, QStringLiteral("Station has less devices than the saved config")};
    if (online.length > saved.length)
        return {ResultFailed, QStringLiteral("Station has more devices than the saved config")};
    QString text;
    for (int i = 0; i < online.length; ++i) {
        // Types are compared and shown as signed 16-bit numbers: 33793 appears as -31743, and
        // values that differ only above the low 16 bits count as equal.
        const auto a = static_cast<int16_t>(online.cells[static_cast<size_t>(i)].value);
        const auto b = static_cast<int16_t>(saved.cells[static_cast<size_t>(i)].value);
        if (a != b)
            text += QStringLiteral("\n Pos %1 differs (%2 is not %3)").arg(i).arg(a).arg(b);
    }
    if (!text.isEmpty())
        return {ResultFailed, QStringLiteral("Devices don't match") + text};
    return {};
}

// Decides whether data saved under one coupler may go to the station now online. For a terminal,
// positions 1 to 255, a compatible coupler class in register 246 is enough; for the coupler itself
// the identifying registers must be equal.
Result SyncFlows::couplerTypeCheck(int savedPos) const
{
    const RegisterTable& ct = m_saved.station.couplerType;
    auto cell = [&](int reg) { return ct.cells[static_cast<size_t>(reg)].value; };
    if (savedPos >= 1 && savedPos <= 255) {
        const int compatible = couplerClassesCompatible(cell(246), m_access.couplerRegister(246));
        if (compatible < 0)
            return {ResultTypeMismatch, L("Undefined coupler class", "Unbekannte Kopplerklasse")};
        if (compatible == 0)
            return {ResultTypeMismatch, L("Coupler type does not match", "Der Kopplertyp passt nicht")};
        return {};
    }
    for (int reg : {245, 246, 247})
        if (cell(reg) != m_access.couplerRegister(reg))
            return {ResultTypeMismatch, L("Coupler type does not match", "Der Kopplertyp passt nicht")};
    // Cell 201 is filled for class 2 alone, so for other classes there is nothing to compare.
    if (cell(246) == 2 && cell(201) != m_access.couplerRegister(201))
        return {ResultTypeMismatch, L("IP coupler type does not match", "Der IP-Kopplertyp passt nicht")};
    return {};
}

// Compares the saved type with the device at an online position, then the coupler type. onlineType
// is filled before any verdict, because confirmTarget offers that value to the user when the saved
// type is undefined.
Result SyncFlows::typeCheck(int position, const DeviceImage& saved, int32_t& onlineType)
{
    if (Result r = m_access.deviceTypeAt(position, onlineType); !r.ok())
        return r;
    // An undefined type has to be told apart before the comparison, or it would come out as a
    // mismatch, which the user cannot settle.
    if (typeOf(saved) == -1)
        return {ResultTypeUndefined, QStringLiteral("Undefined type")};
    // Which coupler rule applies depends on the saved position, not on the online one.
    if (typeOf(saved) == onlineType)
        return couplerTypeCheck(posOf(saved));
    return {ResultTypeMismatch,
            L("Type mismatch: type %1 unequal %2", "Typen verschieden: Typ %1 ungleich %2").arg(onlineType).arg(typeOf(saved))};
}

// Keeps couplers and terminals apart. Saved position 3 fits online position 7, since both are
// terminals; 3 against 0 and 0 against 7 are refused. A saved position outside 0 to 255 gives
// ResultPosUndefined, whose text is already the question for the user.
Result SyncFlows::positionCheck(const DeviceImage& saved, int onlinePos) const
{
    const int pos = posOf(saved);
    if (pos >= 0 && pos <= 255) {
        if ((onlinePos != 0 && pos == 0) || onlinePos < 0 || onlinePos > 255)
            return {ResultFailed, QStringLiteral("A coupler can't interact with a terminal.")};
        if (onlinePos == 0 && pos != 0)
            return {ResultFailed, QStringLiteral("A terminal can't interact with a coupler.")};
        return {};
    }
    return {ResultPosUndefined, QStringLiteral("No device Pos specified.\n\nAssign %1 pos %2 to '%3'?")
                                    .arg(onlinePos == 0 ? QStringLiteral("coupler") : QStringLiteral("terminal"))
                                    .arg(onlinePos)
                                    .arg(nameOf(saved))};
}

// ---------------------------------------------------------------------------------------------
// Restore.

Result SyncFlows::restoreTable(OnlineTable& online, const RegisterTable& saved, int first, int count)
{
    // Writes each run of set cells with a call of its own. With cells 2, 3, 4 and 7 set there are
    // two writes, 2 to 4 and 7, and the result text is "2... 4, 7". A table without set cells
    // writes nothing and succeeds with an empty text.
    const int end = std::min(first + count, std::min(saved.length, RegisterTable::kCapacity));
    QStringList runs;
    QStringList refused;
    bool protectedCoupler = false;
    int i = std::max(first, 0);
    while (i < end) {
        // An unset cell has no saved value, so its register must not be touched. It also ends the
        // run before it.
        if (!saved.cells[static_cast<size_t>(i)].written) {
            ++i;
            continue;
        }
        int last = i;
        while (last + 1 < end && saved.cells[static_cast<size_t>(last + 1)].written)
            ++last;
        // writeRegisters gets the online table, so the saved values have to be in it first.
        for (int k = i; k <= last; ++k)
            online.table.cells[static_cast<size_t>(k)] = saved.cells[static_cast<size_t>(k)];
        const Result r = m_access.writeRegisters(online, i, last - i + 1);
        if (r.ok()) {
            // Written: what kept its own value, a read-back without answer and a bracket not
            // closed are told at the end.
            if (online.pos == 0)
                m_couplerTableTaken = true;
            if (!r.kept.isEmpty())
                m_kept << r.kept;
            if (!r.unconfirmed.isEmpty())
                m_unanswered << r.unconfirmed;
            if (!r.unprotected.isEmpty())
                (r.unprotectedMaybe ? m_mayBeUnprotected : m_unprotected) << r.unprotected;
        } else {
            noteFailure(r);
            // The coupler has no write bracket: every failed run is reported, the others written.
            if (online.pos != 0 || r.code != ResultWriteFailed)
                return r;
            // Refusals of the coupler are collected and returned as one result after the last run.
            // For a terminal, or for any code other than ResultWriteFailed, the first failure ends
            // the table at once and later runs are not tried.
            refused << r.text;
            protectedCoupler = protectedCoupler || r.couplerProtected;
        }
        // A refused coupler run is added here too, but this list is returned only when nothing was
        // refused.
        runs << (i == last ? QString::number(i) : QString::number(i) + QStringLiteral("... ") + QString::number(last));
        i = last + 1;
    }
    if (!refused.isEmpty()) {
        Result r{ResultWriteFailed, refused.join(QStringLiteral("\r\n  "))};
        r.couplerProtected = protectedCoupler;
        return r;
    }
    return {ResultOk, runs.join(QStringLiteral(", "))};
}

// Restores one saved device, either to a given position or to its saved one. The position, the
// presence of an online device and the types are checked before the first write. After that a
// failed table does not stop the others; it turns the result into ResultPartly.
Result SyncFlows::restoreDevice(int d, const Selection* selection, std::optional<int> position)
{
    const DeviceImage& device = m_saved.station.devices[static_cast<size_t>(d)];
    const int tables = static_cast<int>(device.tables.size());
    // A device skipped for a reason leaves its part of the bar empty: the bar is full only when
    // everything chosen was gone through.
    if (selection && !selection->device(d)) {
        m_progress.log(L(" deselected", " abgewählt") + kCrLf);
        // restoreStation sizes the bar by all tables of the file, so the tables of a deselected
        // device have to be stepped as well.
        m_progress.step(tables);
        return {ResultDeselected};
    }
    const int pos = position ? *position : posOf(device);
    if (pos < 0)
        return {ResultFailed, L("Rail pos undefined", "Position auf der Schiene nicht festgelegt")};
    if (!onlineDeviceAt(m_online, pos))
        return {ResultFailed, L("No intelligent terminal at Pos %1", "Keine intelligente Klemme an Pos %1").arg(pos)};
    int32_t onlineType = -1;
    if (Result r = typeCheck(pos, device, onlineType); !r.ok())
        return r;
    m_progress.log(QStringLiteral(", Pos: ") + QString::number(pos) + kCrLf);
    m_wroteAny = true;   // its tables are written from here on
    bool failed = false;
    for (int tb = 0; tb < tables; ++tb) {
        const RegisterTable& table = device.tables[static_cast<size_t>(tb)];
        m_progress.log(QLatin1Char(' ') + table.name + QLatin1Char(':'));
        m_progress.pump();
        Result r;
        if (table.number == -1) {
            r = {ResultFailed, L("Table number undefined", "Tabellennummer nicht festgelegt")};
        } else if (selection && !selection->table(d, tb)) {
            r = {ResultDeselected};
        } else {
            OnlineTable online(pos, table.number, table.length);
            r = restoreTable(online, table, 0, table.length);
            // This is called after a failure too, because earlier runs of the table may already
            // have been written.
            if (onlineWritten)
                onlineWritten(pos, table.number);
        }
        if (r.code == ResultDeselected) {
            m_progress.log(L(" deselected", " abgewählt") + kCrLf);
        } else if (r.ok()) {
            m_progress.log(QLatin1Char(' ') + r.text + kCrLf);
        } else if (r.code == ResultDenied) {
            // Here boxText is logged in place of the plain text, and the remaining tables are
            // still tried.
            m_progress.log(QLatin1Char(' ') + r.boxText() + kCrLf);
            failed = true;
        } else {
            m_progress.log(kCrLf + L("  Skipped (", "  Übersprungen (") + r.text + QLatin1Char(')') + kCrLf);
            failed = true;
        }
        m_progress.step(1);
        m_progress.pump();
    }
    return {failed ? ResultPartly : ResultOk};
}

// Sorts a failed run into the lists for the end of the log. A missing answer goes before a
// refusal, so it is not told as one. A write bracket left open is noted in addition to either, by
// whether that is certain or just possible.
void SyncFlows::noteFailure(const Result& r)
{
    if (r.unanswered)
        m_unanswered << r.text;
    else if (r.code == ResultWriteFailed)
        m_refusals << r.text;
    if (!r.unprotected.isEmpty())
        (r.unprotectedMaybe ? m_mayBeUnprotected : m_unprotected) << r.unprotected;
    m_couplerProtected = m_couplerProtected || r.couplerProtected;
}

// Resets the lists and flags of the previous flow. A leftover m_couplerTableTaken, for example,
// would suppress the hint about the coupler's protection in the next restore.
void SyncFlows::clearFailures()
{
    m_refusals.clear();
    m_unanswered.clear();
    m_unprotected.clear();
    m_mayBeUnprotected.clear();
    m_kept.clear();
    m_notSaved.clear();
    m_skipped.clear();
    m_wroteAny = false;
    m_couplerProtected = false;
    m_couplerTableTaken = false;
}

// Logs the end report of a whole restore. The protection hint has to come right after the
// refusals, as it explains them and has no heading of its own.
void SyncFlows::logFailures()
{
    auto list = [this](const QString& heading, const QStringList& lines) {
        if (lines.isEmpty())
            return;
        m_progress.log(kCrLf + heading + kCrLf);
        for (const QString& line : lines)
            m_progress.log(QStringLiteral("  ") + line + kCrLf);
    };
    list(text(TxtRestoreSkipped, m_language), m_skipped);
    list(text(TxtRestoreRefused, m_language), m_refusals);
    logProtectionHint();
    logNotes();
}

// Tells whether there is something to report even though the tables were written. Refused tables
// and skipped devices are left out, since they already show in the result.
bool SyncFlows::hasNotes() const
{
    return !m_kept.isEmpty() || !m_unanswered.isEmpty() || !m_unprotected.isEmpty() || !m_mayBeUnprotected.isEmpty();
}

void SyncFlows::logNotes()
{
    auto list = [this](const QString& heading, const QStringList& lines) {
        if (lines.isEmpty())
            return;
        m_progress.log(kCrLf + heading + kCrLf);
        for (const QString& line : lines)
            m_progress.log(QStringLiteral("  ") + line + kCrLf);
    };
    list(text(TxtRestoreUnanswered, m_language), m_unanswered);
    list(text(TxtProtectionLifted, m_language), m_unprotected);
    list(text(TxtProtectionMayBeLifted, m_language), m_mayBeUnprotected);
    list(text(TxtRestoreKept, m_language), m_kept);
}

void SyncFlows::logProtectionHint()
{
    // The protection is named only when it is the reason: the coupler refused its parameter table
    // and took none of its tables (a coupler that took one has its protection off, and a table it
    // refused then is one it does not let be written).
    if (m_couplerProtected && !m_couplerTableTaken)
        m_progress.log(QStringLiteral("  ") + couplerProtectionHint(m_language) + kCrLf);
}

// Restores a whole station from a file. NoFile means that no file was chosen or read; Incomplete
// covers unequal device lists, a cancelled choice and any device that was skipped or restored in
// part.
SyncFlows::RestoreEnd SyncFlows::restoreStation()
{
    Busy busy(m_running);
    clearFailures();
    const std::optional<QString> name = m_prompts.openFileName(m_saved.fileName);
    if (!name || !readFile(*name))
        return RestoreEnd::NoFile;
    // A whole restore needs the same devices in the same order, so this is settled before the user
    // is asked to choose. The commands for a single device or table check just their own target.
    if (Result r = compareDeviceTypes(); !r.ok()) {
        box(m_owner, r.boxText(), MsgBox::Icon::Critical, MsgBox::Buttons::Ok);
        return RestoreEnd::Incomplete;
    }
    SelectionTree tree = SelectionTree::forRestoring(m_saved.station);
    if (!m_prompts.choose(tree))
        return RestoreEnd::Incomplete;
    const Selection selection = tree.result();
    forms::Hourglass hourglass;
    // The bar counts every table of the file, chosen or not; restoreDevice steps for the
    // deselected ones too.
    m_progress.open(t(TxtRestoringStation), m_saved.station.tableCount());
    bool ok = true;
    for (int d = 0; d < static_cast<int>(m_saved.station.devices.size()); ++d) {
        m_progress.log(t(TxtRestore) + nameOf(m_saved.station.devices[static_cast<size_t>(d)]));
        m_progress.pump();
        const DeviceImage& device = m_saved.station.devices[static_cast<size_t>(d)];
        const Result r = restoreDevice(d, &selection, std::nullopt);
        if (!r.ok()) {
            m_progress.log(kCrLf + L(" Skipped (", " Übersprungen (") + r.text + QLatin1Char(')') + kCrLf);
            const int pos = posOf(device);
            // A line reads like "Pos 3 name: reason". Without a saved position the first part is
            // left out.
            m_skipped << (pos >= 0 ? QStringLiteral("Pos %1 ").arg(pos) : QString()) + nameOf(device) + QStringLiteral(": ")
                    + r.text;
            ok = false;
        } else if (r.code == ResultPartly) {
            // A partly restored device makes the end Incomplete but is not listed as skipped,
            // because some of its tables may have been written.
            ok = false;
        }
    }
    logFailures();
    // m_wroteAny is set when a device passes its checks, so this is said when devices were skipped
    // and none got as far as its tables.
    if (!m_wroteAny && !m_skipped.isEmpty())
        m_progress.log(kCrLf + text(TxtNothingWritten, m_language) + kCrLf);
    m_progress.waitForClose();
    m_progress.close();
    return ok ? RestoreEnd::Restored : RestoreEnd::Incomplete;
}

// Checks that a saved device may go to an online position and lets the user fill in a missing
// position or type. Each answer starts the checks again: a device lacking both gets its position
// in the first pass and its type in the second, and the third must pass with the new values.
bool SyncFlows::confirmTarget(DeviceImage& device, int onlinePos)
{
    for (;;) {
        const Result pc = positionCheck(device, onlinePos);
        if (pc.code == ResultPosUndefined) {
            if (box(m_owner, pc.text, MsgBox::Icon::Exclamation, MsgBox::Buttons::OkCancel, MsgBox::Default::Second)
                != MsgBox::Result::Ok)
                return false;
            // The answer goes into the saved station itself and stays there even if a later check
            // refuses the target.
            device.idNumber2 = onlinePos;
            changed();
            continue;
        }
        if (!pc.ok()) {
            box(m_owner, pc.boxText(), MsgBox::Icon::Critical, MsgBox::Buttons::Ok);
            return false;
        }
        int32_t onlineType = -1;
        const Result tc = typeCheck(onlinePos, device, onlineType);
        // A failed read may succeed when tried again, so it gets a Retry; a mismatch below does
        // not.
        if (tc.code == ResultReadFailed) {
            if (box(m_owner, tc.boxText(), MsgBox::Icon::Critical, MsgBox::Buttons::RetryCancel) == MsgBox::Result::Retry)
                continue;
            return false;
        }
        if (tc.code == ResultTypeUndefined) {
            const QString q = QStringLiteral("Undefined type\n\nAssign the type '%1' to the device named '%2'?")
                                  .arg(onlineType)
                                  .arg(nameOf(device));
            if (box(m_owner, q, MsgBox::Icon::Exclamation, MsgBox::Buttons::OkCancel, MsgBox::Default::Second)
                != MsgBox::Result::Ok)
                return false;
            device.idNumber = onlineType;
            changed();
            continue;
        }
        if (!tc.ok()) {
            box(m_owner, tc.boxText(), MsgBox::Icon::Critical, MsgBox::Buttons::Ok);
            return false;
        }
        break;
    }
    return true;
}

// Restores one saved device to an online device picked by the user. Indices out of range are
// ignored without a message.
void SyncFlows::restoreDeviceCommand(int savedDevice, int onlineDevice)
{
    if (savedDevice < 0 || savedDevice >= static_cast<int>(m_saved.station.devices.size()) || onlineDevice < 0
        || onlineDevice >= static_cast<int>(m_online.size()))
        return;
    Busy busy(m_running);
    clearFailures();
    DeviceImage& device = m_saved.station.devices[static_cast<size_t>(savedDevice)];
    const int onlinePos = m_online[static_cast<size_t>(onlineDevice)].pos;
    if (!confirmTarget(device, onlinePos))
        return;
    forms::Hourglass hourglass;
    m_progress.open(t(onlinePos == 0 ? TxtRestoringCoupler : TxtRestoringTerminal),
                    static_cast<int>(device.tables.size()));
    m_progress.log(t(TxtRestore) + nameOf(device));
    // No selection means all tables, and the online position is used in place of the saved one, so
    // a terminal can be restored to another place.
    const Result r = restoreDevice(savedDevice, nullptr, onlinePos);
    if (r.code == ResultPartly) {
        // restoreDevice has already logged the refusals with their tables, so just the hint and
        // the notes are added. This case is tested before ok() so that the window waits for the
        // user.
        logProtectionHint();
        logNotes();
        m_progress.waitForClose();
    } else if (r.ok() && hasNotes()) {
        logNotes();
        m_progress.waitForClose();
    } else if (r.ok()) {
        // There is nothing more to read, so the window closes by itself after a short while.
        m_progress.linger(750);
    } else {
        m_progress.log(kCrLf + QLatin1Char(' ') + r.text);
        m_progress.waitForClose();
    }
    m_progress.close();
}

// Writes one saved table to an online device. The target may be a table or the device as a whole,
// and the user can repeat the write until it succeeds or is given up.
void SyncFlows::restoreTableCommand(int savedDevice, int savedTable, int onlineDevice, int onlineTable)
{
    if (savedDevice < 0 || savedDevice >= static_cast<int>(m_saved.station.devices.size()) || onlineDevice < 0
        || onlineDevice >= static_cast<int>(m_online.size()))
        return;
    DeviceImage& device = m_saved.station.devices[static_cast<size_t>(savedDevice)];
    if (savedTable < 0 || savedTable >= static_cast<int>(device.tables.size()))
        return;
    Busy busy(m_running);
    clearFailures();
    const OnlineItem& target = m_online[static_cast<size_t>(onlineDevice)];
    const int onlinePos = target.pos;
    if (!confirmTarget(device, onlinePos))
        return;
    const RegisterTable& table = device.tables[static_cast<size_t>(savedTable)];
    const bool onTable = onlineTable >= 0 && onlineTable < static_cast<int>(target.children.size());
    // A target table gives its number: saved table 5 put on table 7 of a terminal is written to 7.
    // Without a target table the saved number is used. For the coupler the two numbers must agree.
    const int number = onTable ? target.children[static_cast<size_t>(onlineTable)].number : table.number;
    if (posOf(device) == 0 && onTable && number != table.number) {
        box(m_owner, QStringLiteral("Coupler table numbers do not match"), MsgBox::Icon::Critical, MsgBox::Buttons::Ok);
        return;
    }
    // The number is still negative when the saved table has none and no online table was picked.
    if (number < 0) {
        box(m_owner, QStringLiteral("Table number undefined"), MsgBox::Icon::Critical, MsgBox::Buttons::Ok);
        return;
    }
    forms::Hourglass hourglass;
    for (;;) {
        // Each try starts with a fresh online table and writes all runs again, including those
        // that were taken before the failure.
        OnlineTable online(onlinePos, number, table.length);
        const Result r = restoreTable(online, table, 0, table.length);
        if (onlineWritten)
            onlineWritten(onlinePos, number);
        if (r.ok()) {
            // Written: what kept its own value and a bracket not closed are said.
            if (hasNotes()) {
                QStringList lines;
                // A single table has no progress window, so the notes are shown in one box,
                // without the headings that logNotes adds.
                for (const QStringList* list : {&m_kept, &m_unanswered, &m_unprotected, &m_mayBeUnprotected})
                    lines += *list;
                box(m_owner, lines.join(u'\n'), MsgBox::Icon::Information, MsgBox::Buttons::Ok);
            }
            break;
        }
        // A denied write gets no Retry, unlike the failures below.
        if (r.code == ResultDenied) {
            box(m_owner, r.boxText(), MsgBox::Icon::Critical, MsgBox::Buttons::Ok);
            break;
        }
        const QString hint = r.couplerProtected ? QStringLiteral("\n\n") + couplerProtectionHint(m_language) : QString();
        if (box(m_owner, r.boxText() + hint, MsgBox::Icon::Exclamation, MsgBox::Buttons::RetryCancel)
            != MsgBox::Result::Retry)
            break;
    }
}

} // namespace tvk::offline::sync
