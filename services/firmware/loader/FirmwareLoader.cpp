/*
 * Takes a coupler into its boot loader and runs the firmware transfer, by two ways in.
 * UpdateThroughDevice writes a register block to the running coupler and waits for the boot
 * loader's greeting; LoadThroughDevice sends the boot programs itself and may put a serial number
 * into the image. Both read the image before they send anything and end in downloadAndReadBack. On
 * the way m_reached records how far the coupler was taken; a cancel or failure derives from it the
 * state in m_left, and a known state there makes a later update refuse to start.
 */
#include "services/firmware/loader/FirmwareLoader.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include "interfaces/DeviceFamily.h"
#include "platform/files/WholeFile.h"
#include "platform/paths/AppPaths.h"
#include "platform/registry/RegAccess.h"
#include "interfaces/FirmwareCodes.h"
#include "interfaces/Language.h"
#include "services/firmware/image/FlashLayout.h"
#include "services/firmware/image/SerialNumberFile.h"
#include "services/firmware/loader/BootTelegram.h"

namespace tvk::firmware {

namespace {

// Why a serial-number file that is there is not used, naming it; the load then sends nothing.
QString serialFileRefusal(const QString& file, SerialFileFault fault, const QString& systemReason)
{
    const auto say = [](const char* german, const char* english) { return FirmwareLoader::inLanguage(german, english); };
    switch (fault) {
    case SerialFileFault::Unreadable:
        return say("%1 kann nicht gelesen werden (%2): die zuletzt vergebene Seriennummer ist nicht bekannt; es "
                   "wurde nichts gesendet.",
                   "%1 cannot be read (%2): the last serial number given is not known; nothing was sent.")
            .arg(file, systemReason);
    case SerialFileFault::NoLine:
        return say("%1 enthält keine Zeile „SerialNumber=“: die zuletzt vergebene Seriennummer ist nicht bekannt; "
                   "es wurde nichts gesendet. (Nur eine fehlende Datei beginnt bei 1.)",
                   "%1 holds no line \"SerialNumber=\": the last serial number given is not known; nothing was "
                   "sent. (Only a missing file starts at 1.)")
            .arg(file);
    case SerialFileFault::TwoLines:
        return say("%1 enthält mehr als eine Zeile „SerialNumber=“: die zuletzt vergebene Seriennummer ist nicht "
                   "bekannt; es wurde nichts gesendet.",
                   "%1 holds more than one line \"SerialNumber=\": the last serial number given is not known; "
                   "nothing was sent.")
            .arg(file);
    case SerialFileFault::NotRegular:
        return say("%1 ist keine Datei von höchstens 64 KB: die zuletzt vergebene Seriennummer ist nicht bekannt; "
                   "es wurde nichts gesendet.",
                   "%1 is no file of at most 64 KB: the last serial number given is not known; nothing was sent.")
            .arg(file);
    // NoNumber takes the general text below. None shares it only so that the switch covers each
    // fault; the caller comes here after a failed read.
    case SerialFileFault::NoNumber:
    case SerialFileFault::None:
        break;
    }
    return say("%1 enthält keine reine Seriennummer; es wurde nichts gesendet.",
               "%1 holds no plain serial number; nothing was sent.")
        .arg(file);
}

} // namespace

// Where sleep is set it replaces the real pause, and the polling loops then run as fast as it
// returns. Their limits count attempts, not time, so they still end.
void LoaderTiming::wait(int milliseconds) const
{
    if (sleep)
        sleep(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

FirmwareLoader::FirmwareLoader(FlashImage& image, LoaderPort& port)
    : m_image(image), m_port(port), m_guardWord(family::kEraseGuardWord)
{
}

QString FirmwareLoader::logPath(const QString& name) const
{
    // An empty log folder means the user data folder. LoadThroughDevice applies the same rule to
    // the serial-number file, so logs and that file share one folder.
    const QString folder = m_logFolder.isEmpty() ? paths::userDataFolder() : m_logFolder;
    return QDir(folder).filePath(name);
}

std::optional<FirmwareLoader::SectorLayout> FirmwareLoader::sectorLayout() const
{
    // Asked with atRunTime set, because the boot-loader exchange may have turned type 3 or 4 into
    // 6 or 7, which have no sizes otherwise. Type 6 gives 0x80000 / 128 = 4096 sectors where type
    // 3 had 2048 of 256 bytes. A type without sizes gives no layout, which also keeps the division
    // away from a sector size of 0.
    const auto geometry = flashGeometry(m_image.flashType, true);
    if (!geometry)
        return std::nullopt;
    return SectorLayout{geometry->flashSize, geometry->sectorSize, geometry->flashSize / geometry->sectorSize,
                        m_image.baseAddress};
}

bool FirmwareLoader::sectorMarked(uint32_t sector) const
{
    // The map was marked in 256-byte sectors before the type changed to 6 or 7, so two 128-byte
    // sectors share one entry: sectors 10 and 11 both read entry 5.
    return m_image.marked(halvesSectorMap(m_image.flashType) ? sector / 2 : sector);
}

void FirmwareLoader::addSilence(int64_t milliseconds)
{
    m_silentMs += milliseconds;
    const int seconds = static_cast<int>(m_silentMs / 1000);
    // Told only when the count of whole seconds grows. With 990 ms gathered, another 30 ms makes
    // 1020 and tells 1; nothing more is told before 2000. A single long step from 900 to 3100 ms
    // tells 3 once and skips 1 and 2.
    if (seconds > m_silenceTold) {
        m_silenceTold = seconds;
        m_port.onSilence(seconds);
    }
}

int32_t FirmwareLoader::pollOnce(uint8_t& b)
{
    // Measured because a failing receive takes time of its own before it gives up; counting only
    // the 10 ms pause would make the silence look shorter than it was.
    QElapsedTimer attempt;
    attempt.start();
    const int32_t err = receiveBytes(&b, 1);
    if (err == 0) {
        resetSilence();
        return 0;
    }
    // The receive attempt as it took, the wait after it as asked (a clock of a test's own may
    // take none).
    const int64_t spent = attempt.elapsed();
    m_timing.wait(10);
    addSilence(spent + 10);
    return err;
}

// Polls up to limit times for one byte. False has two meanings: cancelCode is set on a cancel and
// left as it was when the limit runs out, so the caller has to start it at 0. With a limit of 500
// the pauses alone come to five seconds. A received byte returns at once, without the pause.
bool FirmwareLoader::pollByte(uint8_t& b, int limit, int32_t& cancelCode, bool keepAliveEvery10)
{
    for (int i = 0; i < limit; ++i) {
        // Asked before each attempt, so a cancel takes effect after at most one receive and one
        // pause, and no byte is taken from the line after it.
        if (m_timing.cancelled()) {
            cancelCode = code::kCancelled;
            return false;
        }
        if (pollOnce(b) == 0)
            return true;
        if (keepAliveEvery10 && (i + 1) % 10 == 0)
            m_port.keepAlive();
    }
    return false;
}

QString FirmwareLoader::inLanguage(const char* german, const char* english)
{
    return QString::fromUtf8(lang::isEnglish(LanguageHelper::current()) ? english : german);
}

QString FirmwareLoader::restartAdvice()
{
    return say("schalte den Koppler aus und wieder ein und lade danach eine Firmware (ein Update; antwortet er "
               "nicht, ein Laden im Boot-Strap-Modus), bevor er wieder arbeitet.",
               "switch the coupler off and on and then download a firmware (an update; should it not answer, a "
               "load in boot-strap mode) before it works again.");
}

int32_t FirmwareLoader::cancelledDownload(uint32_t sectorsDone)
{
    // The numbers are filled in before the advice is joined on, so arg works on the first sentence
    // only.
    m_detail = say("Vom Benutzer nach %1 von %2 Sektoren abgebrochen: der Flash enthält ein unvollständiges Image und "
                   "der Koppler wartet in seinem Boot-Loader; ",
                   "Cancelled by the user after %1 of %2 sectors: the flash holds an incomplete image and the coupler "
                   "waits in its boot loader; ")
                   .arg(sectorsDone)
                   .arg(m_sectorsToWrite)
        + restartAdvice();
    return code::kCancelledDownload;
}

// Moves the run to a new stage. m_reached is set in every case, since cancelledBeforeWriting and
// keepWhatAFailureLeft choose by it; the port is told only while m_keepSteps is set. Nothing
// returns without a call, so the reset at the start of a run does not replace a state the port was
// given earlier.
void FirmwareLoader::reach(Reached reached)
{
    m_reached = reached;
    if (!m_keepSteps)
        return;
    switch (reached) {
    case Reached::Nothing:
        return;
    case Reached::CommandSent:
        m_port.keepProgress({LeftState::Kind::CommandSent, 0, 0});
        return;
    case Reached::BootLoader:
        m_port.keepProgress({LeftState::Kind::Greeted, 0, 0});
        return;
    case Reached::EraseAsked:
        m_port.keepProgress({LeftState::Kind::EraseAsked, 0, 0});
        return;
    }
}

// Turns a cancel into text, left state and code according to m_reached, so reach has to be called
// before the next point where a cancel can be noticed. Called with an outdated stage it would, for
// example, describe the flash as untouched after the erase was asked for.
int32_t FirmwareLoader::cancelledBeforeWriting()
{
    switch (m_reached) {
    case Reached::Nothing:
        // m_left stays as it is here: nothing was sent, so nothing new is known about the coupler.
        m_detail = say("Vom Benutzer abgebrochen, bevor etwas zum Koppler gesendet wurde.",
                       "Cancelled by the user before anything was sent to the coupler.");
        return code::kCancelled;
    case Reached::CommandSent:
        // The station may hold the command back and carry it out later: until the coupler is known
        // to have been switched off and on, the next update must not meet its boot loader unasked.
        m_left = {LeftState::Kind::CommandSent, 0, 0};
        m_detail = say("Vom Benutzer abgebrochen, bevor der Koppler geantwortet hat: der Befehl, der ihn in seinen "
                       "Boot-Loader schickt, wurde gesendet und kann ihn noch erreichen, der Koppler kann also in "
                       "seinen Boot-Loader gehen und dort warten. Antwortet er danach nicht, schalte ihn vor dem "
                       "nächsten Download aus und wieder ein.",
                       "Cancelled by the user before the coupler answered: the command that sends it into its boot "
                       "loader was sent and may still reach it, so the coupler may enter its boot loader and wait "
                       "there. Should it not answer afterwards, switch its power off and on before the next download.");
        return code::kCancelled;
    case Reached::BootLoader:
        m_left = {LeftState::Kind::Greeted, 0, 0};
        m_detail = say("Vom Benutzer abgebrochen: der Koppler wartet in seinem Boot-Loader, sein Flash ist unberührt. "
                       "Schalte ihn vor dem nächsten Download aus und wieder ein.",
                       "Cancelled by the user: the coupler waits in its boot loader, its flash untouched. Switch its "
                       "power off and on before the next download.");
        return code::kCancelled;
    case Reached::EraseAsked:
        break;
    }
    // Only EraseAsked comes to this point. It has a code of its own, kCancelledErase, because the
    // old firmware may be gone, while the earlier stages return kCancelled.
    m_detail = say("Vom Benutzer abgebrochen, nachdem das Löschen des Flashs angestoßen war: der Flash ist vielleicht "
                   "gelöscht und der Koppler wartet in seinem Boot-Loader; ",
                   "Cancelled by the user after the erase of the flash was asked for: the flash may be erased and the "
                   "coupler waits in its boot loader; ")
        + restartAdvice();
    m_left = {LeftState::Kind::EraseAsked, 0, 0};
    return code::kCancelledErase;
}

// The counterpart of cancelledBeforeWriting for a run that failed: it derives m_left from the
// stage reached and leaves text and code alone.
void FirmwareLoader::keepWhatAFailureLeft()
{
    // A state already set, such as the one from a cancel, is kept; the stage alone would give a
    // coarser or different one.
    if (m_left.known())
        return;
    switch (m_reached) {
    case Reached::Nothing:
        return;
    case Reached::CommandSent:
        // Unanswered, where a cancel at the same stage leaves CommandSent: here the answer was
        // waited for and did not come, there the wait was broken off.
        m_left = {LeftState::Kind::Unanswered, 0, 0};
        return;
    case Reached::BootLoader:
        m_left = {LeftState::Kind::Greeted, 0, 0};
        return;
    case Reached::EraseAsked:
        m_left = {LeftState::Kind::EraseAsked, 0, 0};
        return;
    }
}

// The gate of UpdateThroughDevice, passed after the image was read and before the line is touched.
// LoadThroughDevice does not ask it, because it clears m_left at its start.
int32_t FirmwareLoader::refuseWhileLeftInBootLoader()
{
    if (!m_left.known())
        return code::kOk;
    // The coupler was left in its boot loader (waiting for sectors, or erasing), or may have been:
    // the command of an update goes to its firmware and would be swallowed there, and the boot
    // loader would be waited for in vain, or be met with sectors unasked. Said at once, with what is
    // known, until the caller learns that the coupler was switched off and on (or a load started it
    // anew).
    m_detail = say("Der Koppler wartet vielleicht noch in seinem Boot-Loader: %1. Ein Update geht über die Firmware "
                   "des Kopplers und erreicht den Boot-Loader nicht: ",
                   "The coupler may still wait in its boot loader: %1. An update goes through the coupler's firmware "
                   "and cannot reach the boot loader: ")
                   .arg(m_left.text())
        + restartAdvice() + say(" Es wurde nichts gesendet.", " Nothing was sent.");
    return code::kBootLoaderWaits;
}

void FirmwareLoader::tellStoppedDownload()
{
    // A text set earlier, for instance by a cancel, names the cause more closely and is kept.
    if (!m_detail.isEmpty())
        return;
    const uint32_t done = sectorsConfirmed();
    const QString rest = say("der Koppler wartet in seinem Boot-Loader; ", "the coupler waits in its boot loader; ")
        + restartAdvice();
    // The test for more than 0 keeps a run that had not yet counted its sectors from being told as
    // complete, since 0 of 0 would pass the comparison. With no sector confirmed, the erasing
    // family still goes to the last text: its flash is erased before the first sector arrives, so
    // the image is incomplete even at 0.
    if (m_sectorsToWrite > 0 && done >= m_sectorsToWrite)
        m_detail = say("Der Download blieb an seinem Ende stehen, nach allen %1 Sektoren: ",
                       "The download stopped at its end, after all %1 sectors: ")
                       .arg(m_sectorsToWrite)
            + rest;
    else if (done == 0 && !isErasingFamily(m_image.flashType))
        m_detail = say("Der Download blieb stehen, bevor der Koppler einen Sektor bestätigt hat: ",
                       "The download stopped before the coupler confirmed a sector: ")
            + rest;
    else
        m_detail = say("Der Download blieb nach %1 von %2 Sektoren stehen: der Flash enthält ein unvollständiges Image "
                       "und ",
                       "The download stopped after %1 of %2 sectors: the flash holds an incomplete image and ")
                       .arg(done)
                       .arg(m_sectorsToWrite)
            + rest;
}

// ---- register telegrams ----------------------------------------------------------------------

int32_t FirmwareLoader::writeRegisterBlockHook(int position, int table, int firstRegister, int count, int multiPoint,
                                               const uint16_t* values)
{
    // Decided once for the whole block, before it is split. The boot-loader block has four
    // registers and so fits one telegram. Were a reply awaited for it, the write would fail with
    // kReplyHead although the command went out.
    const bool noReply = isBootLoaderControlBlock(position, table, firstRegister, values, count, m_guardWord);
    for (int done = 0; done < count;) {
        // At most 18 registers go into one telegram: 40 are sent as 18, 18 and 4, each with its
        // own first register. An error ends the loop, and the telegrams before it have already
        // been carried out or at least sent. A count of 0 sends nothing and returns kOk.
        const int n = std::min(kMaxTelegramRegisters, count - done);
        const std::vector<uint8_t> t =
            registerWriteTelegram(position, table, firstRegister + done, values + done, n, multiPoint);
        if (const int32_t e = sendBytes(t.data(), static_cast<int>(t.size())))
            return e;
        if (!noReply) {
            std::vector<uint8_t> reply;
            if (const int32_t e = ReceiveReplyFrame(reply))
                return e;
        }
        done += n;
    }
    return code::kOk;
}

int32_t FirmwareLoader::WriteRegisterBlock(int position, int table, int firstRegister, int count, int multiPoint,
                                           const uint16_t* values)
{
    return writeRegisterBlockHook(position, table, firstRegister, count, multiPoint, values);
}

int32_t FirmwareLoader::ReadRegisterBlock(int position, int table, int firstRegister, int count, int multiPoint,
                                          uint16_t* values)
{
    // Split like the write, one request and one reply at a time. When a later part fails, values
    // already holds the registers of the earlier parts, so the caller may use it only after kOk.
    for (int done = 0; done < count;) {
        const int n = std::min(kMaxTelegramRegisters, count - done);
        const std::vector<uint8_t> t = registerReadTelegram(position, table, firstRegister + done, n, multiPoint);
        if (const int32_t e = sendBytes(t.data(), static_cast<int>(t.size())))
            return e;
        std::vector<uint8_t> reply;
        if (const int32_t e = ReceiveReplyFrame(reply))
            return e;
        // Byte 8 stands where the request carries its table; bit 0x80 in it means the request was
        // refused. The size is tested first, because a telegram with a correct sum may be as short
        // as 5 bytes.
        if (reply.size() < 9 || (reply[8] & 0x80))
            return code::kReplyRefused;
        // Ten bytes of head, two per register and two of sum: 18 registers need 48 bytes. The test
        // keeps the loop below inside the reply.
        if (reply.size() < static_cast<size_t>(10 + 2 * n + 2))
            return code::kReplyRest;
        for (int i = 0; i < n; ++i)
            values[done + i] = static_cast<uint16_t>(reply[10 + 2 * i] | reply[11 + 2 * i] << 8);
        done += n;
    }
    return code::kOk;
}

// Reads one reply in two receives, because its length stands only in the third byte. A length of
// 48 leaves 45 bytes for the second receive. That single byte also bounds the buffer at 255. The
// sum is tested over the complete telegram, so a caller that gets kOk may read reply up to its
// size.
int32_t FirmwareLoader::ReceiveReplyFrame(std::vector<uint8_t>& reply)
{
    reply.assign(3, 0);
    if (receiveBytes(reply.data(), 3) != 0)
        return code::kReplyHead;
    int remaining = 0;
    if (const int32_t e = ReplyCheck::head(reply.data(), remaining))
        return e;
    reply.resize(3 + static_cast<size_t>(remaining));
    if (receiveBytes(reply.data() + 3, remaining) != 0)
        return code::kReplyRest;
    return ReplyCheck::sum(reply.data(), static_cast<int>(reply.size()));
}

// ---- boot loader -----------------------------------------------------------------------------

int32_t FirmwareLoader::WaitForBootLoader()
{
    // The erasing family first sends '#', a manufacturer byte and a device byte, and is answered
    // with 0; the other types start directly with the loop below. In both cases the loop echoes
    // each 'w' and ends on '5', the sign that sectors may follow.
    int32_t cancel = 0;
    uint8_t b = 0;
    // Ten polls do for the types that skip the greeting. The erasing family raises this to 500,
    // since its erase runs before the '5' comes.
    int limit = 10;
    resetSilence();
    if (isErasingFamily(m_image.flashType)) {
        if (!pollByte(b, 500, cancel))
            return cancel ? cancelledBeforeWriting() : code::kBootNoAnswer;
        if (b == 'w') {
            // The boot loader was waiting already (a command held by a silent station sent it
            // there after an earlier update was cancelled) and its greeting went with what was
            // dropped from the line: it took the command as its answer and erases. The flash is
            // being erased either way, so the update echoes the 'w' as below and writes the image.
            reach(Reached::EraseAsked);
            if (sendByte('w') != 0)
                return code::kBootEchoW;
        } else if (b != '#') {
            return code::kBootNoHash;
        } else {
            // Set before the ids are awaited, so that a cancel in between reports a coupler
            // waiting in its boot loader with its flash untouched.
            reach(Reached::BootLoader);
            if (!pollByte(m_manuId, 500, cancel))
                return cancel ? cancelledBeforeWriting() : code::kBootNoManufacturer;
            // A device byte that does not come is no error: the id stays 0 and the exchange goes
            // on. Only a cancel leaves here, which is why cancel is tested beside the result.
            m_devId = 0;
            if (!pollByte(m_devId, 500, cancel) && cancel)
                return cancelledBeforeWriting();
            m_flashIdsKnown = true;
            if (sendByte(0) != 0)
                return code::kBootAck;
            // The boot loader erases its flash on this answer.
            reach(Reached::EraseAsked);
            m_port.onFlashIdentified(m_manuId, m_devId);
        }
        limit = 500;
    }
    // Each pass takes one poll, and an echoed 'w' uses up a pass as well, so a boot loader that
    // repeats 'w' without end still runs into kBootTimeout.
    for (int i = 0; i < limit; ++i) {
        if (m_timing.cancelled())
            return cancelledBeforeWriting();
        if (pollOnce(b) != 0) {
            if ((i + 1) % 10 == 0)
                m_port.keepAlive();
            continue;
        }
        // Raises the stage only. After an erase was asked for, a further byte must not set it back
        // to BootLoader, or a cancel would call the flash untouched. The comparison needs the
        // values of Reached declared in order of progress.
        if (m_reached < Reached::BootLoader)
            reach(Reached::BootLoader);
        if (b == 'w') {
            // Set before the echo goes out, so a failing send already counts as a possible erase.
            reach(Reached::EraseAsked);
            if (sendByte('w') != 0)
                return code::kBootEchoW;
            continue;
        }
        if (b == '5')
            return code::kOk;
        // '&' also means ready, but with half the sector size: type 3 becomes 6 and type 4 becomes
        // 7, both with 128-byte sectors. The change is made in the image itself, so sectorLayout
        // and sectorMarked follow it from here on. For other types '&' is an unexpected byte.
        if (b == '&' && (m_image.flashType == 3 || m_image.flashType == 4)) {
            m_image.flashType = static_cast<uint8_t>(m_image.flashType + 3);
            return code::kOk;
        }
        return code::kBootUnexpected;
    }
    return code::kBootTimeout;
}

void FirmwareLoader::saveFile(const QString& name, const QByteArray& text)
{
    const QString path = logPath(name);
    QString error;
    // A file that cannot be written is told to the port and nothing more; it does not stop the
    // transfer.
    if (!files::writeWholeFile(path, text, &error, files::Durability::Cache))
        m_port.onFileNotWritten(path, error);
}

// Checks a boot program or sends it, depending on failure: 0 only checks, any other value sends
// and is returned when a byte cannot be sent. A real send therefore needs a code other than 0.
int32_t FirmwareLoader::sendProgram(const QString& name, int size, int32_t failure)
{
    const QString folder = m_programFolder.isEmpty() ? paths::programFolder() + QStringLiteral("/Firmware/loader")
                                                     : m_programFolder;
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return code::kLoaderProgramMissing;
    // One byte more than expected is asked for, so a file that is too long shows as well: for 32
    // bytes, 33 are requested and exactly 32 must come.
    const QByteArray program = file.read(size + 1);
    if (program.size() != size)
        return code::kLoaderProgramMissing;
    if (failure == 0)
        return code::kOk;   // only checked
    for (char c : program) {
        if (sendByte(static_cast<uint8_t>(c)) != 0)
            return failure;
    }
    return code::kOk;
}

// Loads the boot programs into the processor and brings its loader to the point where sectors can
// go out. Each step waits for the answer to the one before, and each has its own error code, so
// the code names the step that failed. The order of sends and receives is the protocol and cannot
// be changed on one side alone.
int32_t FirmwareLoader::BootStrap(uint8_t segment, bool download)
{
    // A copy, because m_image.flashType may change further down; the later tests mean the type the
    // image came with.
    const int type = m_image.flashType;
    // The programs this chip takes, with the code of a failing send.
    struct Program {
        const char* name;
        int size;
        int32_t failure;
    };
    // Sent in the order they are added: the 32-byte stage first, then the 704-byte loader. Type 3
    // gets stage2.bin and loaderC.bin, type 9 gets stage1.bin and loaderE.bin.
    std::vector<Program> programs;
    if (type == 0 || type == 1 || type == 2 || type == 5 || (type >= 9 && type <= 14))
        programs.push_back({"stage1.bin", 32, code::kStrapFirstStage});
    else if (type == 3 || type == 4 || type == 8)
        programs.push_back({"stage2.bin", 32, code::kStrapFirstStage});
    if (type == 0)
        programs.push_back({"loaderA.bin", 704, code::kStrapLoaderA});
    else if (type == 2 || type == 5)
        programs.push_back({"loaderB.bin", 704, code::kStrapLoaderBEF});
    else if (type == 3 || type == 4)
        programs.push_back({"loaderC.bin", 704, code::kStrapLoaderC});
    else if (type == 8)
        programs.push_back({"loaderD.bin", 704, code::kStrapLoaderD});
    else if (type == 9 || type == 10)
        programs.push_back({"loaderE.bin", 704, code::kStrapLoaderBEF});
    else if (type >= 11 && type <= 14)
        programs.push_back({"loaderF.bin", 704, code::kStrapLoaderBEF});
    // A missing program is found before the processor is addressed.
    for (const Program& p : programs) {
        if (const int32_t e = sendProgram(QLatin1String(p.name), p.size, 0))
            return e;
    }

    if (sendByte(0) != 0)
        return code::kStrapSend0;
    uint8_t b = 0;
    if (receiveBytes(&b, 1) != 0)
        return code::kStrapReceiveId;
    if (b != 0xB5 && b != 0xD5)
        return code::kStrapBadId;
    m_bootLoaderId = b;
    // The second pass over the same list, now with the real failure codes, so the bytes go out.
    for (const Program& p : programs) {
        if (const int32_t e = sendProgram(QLatin1String(p.name), p.size, p.failure))
            return e;
    }

    m_timing.wait(100);
    if (receiveBytes(&b, 1) != 0)
        return code::kStrapReceive12;
    if (b != 0x12)
        return code::kStrapNot12;
    // The four bytes are taken off the line and not used. Left there, the first of them would be
    // read as the '#' expected after the segment. Type 8 sends none, and waiting for them would
    // fail.
    if (type != 8) {
        uint8_t four[4];
        if (receiveBytes(four, 4) != 0)
            return code::kStrapReceive4;
    }
    if (sendByte(segment) != 0)
        return code::kStrapSendSegment;
    if (receiveBytes(&b, 1) != 0)
        return code::kStrapReceiveHash;
    if (b != '#')
        return code::kStrapNotHash;
    if (receiveBytes(&m_manuId, 1) != 0)
        return code::kStrapManufacturer;
    if (receiveBytes(&m_devId, 1) != 0)
        return code::kStrapDevice;
    m_flashIdsKnown = true;

    // 0 for a download and 1 without one, but types 3 and 4 do not go by download: they send 2, or
    // 1 when the ids are 0xBF and 0x10. That chip also becomes type 6 or 7, with sectors of half
    // the size.
    uint8_t eraseMode = download ? 0 : 1;
    if (type == 3 || type == 4) {
        eraseMode = 2;
        if (m_manuId == 0xBF && m_devId == 0x10) {
            m_image.flashType = static_cast<uint8_t>(type + 3);
            eraseMode = 1;
        }
    }
    if (sendByte(eraseMode) != 0)
        return code::kStrapEraseMode;
    // Mode 1 is the one counted as leaving the flash alone; after 0 or 2 a cancel has to say that
    // it may be erased.
    reach(eraseMode == 1 ? Reached::BootLoader : Reached::EraseAsked);

    // The erase of these types can take long, so the '5' is polled for up to 1000 times with 10 ms
    // between, at least ten seconds, and a cancel is possible meanwhile. The other cases make do
    // with the single receive below.
    if (isErasingFamily(type) && download) {
        m_port.onFlashIdentified(m_manuId, m_devId);
        for (int i = 0; i < 1000; ++i) {
            if (m_timing.cancelled())
                return cancelledBeforeWriting();
            if (receiveBytes(&b, 1) == 0) {
                if (b == '5')
                    return code::kOk;
                // Another byte: the last receive below decides.
                break;
            }
            m_timing.wait(10);
        }
    }
    if (receiveBytes(&b, 1) != 0)
        return code::kStrapReceiveReady;
    return b == '5' ? code::kOk : code::kStrapNotReady;
}

// ---- sequences -------------------------------------------------------------------------------

int32_t FirmwareLoader::downloadAndReadBack(bool loadMode, bool readback, bool download, bool erase)
{
    // The download comes first, and its error skips the readback. Each step is told whether the
    // other one runs too. With neither asked for, the result is kOk.
    if (download) {
        if (const int32_t e = DownloadSectors(loadMode, readback, erase))
            return e;
    }
    if (readback) {
        if (const int32_t e = ReadBackSectors(download, erase))
            return e;
    }
    return code::kOk;
}

int32_t FirmwareLoader::UpdateThroughDevice(const QString& path, bool readback, bool download, int multiPoint,
                                            bool erase)
{
    // What an earlier run told or sent is cleared, but not m_left: refuseWhileLeftInBootLoader
    // still needs what that run left behind.
    m_detail.clear();
    m_sent.clear();
    keepStepsAsTheyCome(true);
    reach(Reached::Nothing);
    if (!imageFileReadable(path))
        return code::kFileMissing;
    // The image is read and checked before the coupler leaves its firmware: a bad file must not
    // leave it waiting in its boot loader.
    if (const int32_t e = m_image.readHexFile(path, code::kFileMissing))
        return e;
    if (const int32_t e = refuseWhileLeftInBootLoader())
        return e;
    if (m_timing.cancelled())
        return cancelledBeforeWriting();
    // What waits on the line now (late answers of requests the station held back, what a boot
    // loader said after an earlier cancel) is no answer of the boot loader to come.
    m_port.discardInput();
    const std::vector<uint16_t> block = bootLoaderControlBlock(m_guardWord);
    keepCommandGoingOut();
    if (const int32_t e = WriteRegisterBlock(0, family::kCommandTable, 0, 4, multiPoint, block.data()))
        return e;
    // Set once the block is out. From here a cancel can no longer say that nothing was sent.
    reach(Reached::CommandSent);
    if (const int32_t e = WaitForBootLoader()) {
        // The command went out and no boot loader answered as it should: the coupler may wait in it
        // all the same, and the next update's command would be swallowed there.
        if (!m_left.known())
            m_left = {LeftState::Kind::Unanswered, 0, 0};
        return e;
    }
    m_timing.wait(10);
    return downloadAndReadBack(false, readback, download, erase);
}

// Tells whether the sector holding this image offset went out in the present run;
// LoadThroughDevice asks it about the serial number.
bool FirmwareLoader::sentAt(uint32_t offset) const
{
    if (m_sent.empty() || m_sentSectors.empty())
        return false;
    // The sector size is derived from the two buffers: 0x80000 bytes with 4096 flags give 128, and
    // offset 0xFF6C falls into sector 510. With fewer bytes than flags the quotient is 0; the
    // sector is then set past the end, so the answer is false and nothing is divided by 0.
    const size_t perSector = m_sent.size() / m_sentSectors.size();
    const size_t sector = perSector ? offset / perSector : m_sentSectors.size();
    return sector < m_sentSectors.size() && m_sentSectors[sector];
}

int32_t FirmwareLoader::LoadThroughDevice(const QString& path, bool erase, bool readback, bool download)
{
    // A boot-strap load starts the coupler's boot loader anew, whatever it was left in.
    m_left = {};
    m_detail.clear();
    m_sent.clear();
    // Emptied together with m_sent, so that sentAt answers false for a load that ends before its
    // transfer starts.
    m_sentSectors.clear();
    m_serialNumber = 0;
    keepStepsAsTheyCome(false);
    reach(Reached::Nothing);
    if (!imageFileReadable(path))
        return code::kFileMissing;
    // The last four characters decide, in either case: IMAGE.TXT is read as a text dump, every
    // other name as Intel HEX.
    const bool dump = path.right(4).compare(QLatin1String(".txt"), Qt::CaseInsensitive) == 0;
    const int32_t read = dump ? m_image.readDumpFile(path, code::kFileMissing)
                              : m_image.readHexFile(path, code::kFileMissing);
    if (read)
        return read;

    const QString folder = m_logFolder.isEmpty() ? paths::userDataFolder() : m_logFolder;
    const uint32_t descriptor = m_image.descriptorPosition();
    // A number is used up only for an image that has a descriptor with the serial signature. Other
    // images leave m_serialNumber at 0, and no serial-number file is read or written for them.
    if (m_image.deviceCode != 0xFFFF && m_image.descriptorSignature == kSerialSignature) {
        const QString file = QDir::toNativeSeparators(serialNumberFilePath(folder, m_image.deviceCode));
        uint32_t last = 0;
        QString unreadable;
        SerialFileFault fault = SerialFileFault::None;
        if (!readLastSerialNumber(folder, m_image.deviceCode, last, &unreadable, &fault)) {
            m_detail = serialFileRefusal(file, fault, unreadable);
            return code::kSerialNumberFile;
        }
        // The number is recorded before the coupler gets it: a number given but not recorded would
        // be given to the next coupler too. (A load that stops after this leaves the number unused.)
        const uint32_t number = last + 1;
        QString error;
        if (!writeSerialNumber(folder, m_image.deviceCode, number, &error)) {
            m_detail = say("Die Seriennummer %1 kann nicht in %2 festgehalten werden (%3); es wurde nichts gesendet, "
                           "damit nicht zwei Koppler dieselbe Nummer bekommen.",
                           "The serial number %1 cannot be recorded in %2 (%3); nothing was sent, so that no two "
                           "couplers get the same number.")
                           .arg(number)
                           .arg(file, error);
            return code::kSerialNumberNotRecorded;
        }
        // 0 can stand for no number given: a missing file reads as 0 and gives 1, and the highest
        // number the reader accepts, 4294967294, gives 4294967295.
        m_serialNumber = number;
        // Goes into the copy in memory, after the file was read and before BootStrap, so the
        // transfer carries it. The image file itself is not changed.
        m_image.setDword(descriptor + 108, m_serialNumber);
    }

    // Asked once and kept, so the branch below and the sentence about the serial number rest on
    // the same answer even if a cancel comes in between.
    const bool cancelled = m_timing.cancelled();
    int32_t result = 0;
    if (cancelled) {
        result = cancelledBeforeWriting();
    } else {
        m_port.discardInput();
        // The segment is bits 16 to 23 of the base address: 0x120000 gives 0x12.
        result = BootStrap(static_cast<uint8_t>((m_image.baseAddress >> 16) & 0xFF), download);
        if (result == 0)
            result = downloadAndReadBack(true, readback, download, erase);
    }
    // The number given is told whatever came of the load: the file keeps it as given either way.
    if (m_serialNumber != 0) {
        const QString file = QDir::toNativeSeparators(serialNumberFilePath(folder, m_image.deviceCode));
        // The number stands in the descriptor's sector, which the transfer sends last: a load stopped
        // before that sector went out never sent it.
        const bool numberSent = !cancelled && sentAt(descriptor + 108);
        const QString given = result == 0
            ? say("Seriennummer %1 an den Koppler vergeben (festgehalten in %2).",
                  "Serial number %1 given to the coupler (recorded in %2).")
            : !numberSent
            ? say("Seriennummer %1 ist in %2 festgehalten, wurde aber nicht gesendet: sie bleibt unbenutzt.",
                  "Serial number %1 is recorded in %2 but was not sent: it stays unused.")
            : say("Seriennummer %1 war für diesen Ladevorgang vergeben (festgehalten in %2); ob der Koppler sie hat, "
                  "ist nicht bekannt.",
                  "Serial number %1 was given for this load (recorded in %2); whether the coupler has it is not known.");
        const QString line = given.arg(m_serialNumber).arg(file);
        // Added after the reason already in m_detail, so an error or a cancel keeps its own text
        // in front. The result is returned unchanged.
        m_detail = m_detail.isEmpty() ? line : m_detail + QStringLiteral("\r") + line;
    }
    return result;
}

} // namespace tvk::firmware
