// The port configuration of the master terminal QT6004 in its register pages: page 2 holds the
// terminal-bus interface code in R32, page 4 + n the register block of port n (R32 to R41, R47 the
// terminal's cycle-time override).

#include <array>
#include <utility>
#include <vector>
#include <QStringList>

#include "ext/iolink/iodd/DeviceCatalog.h"
#include "ext/iolink/master/GxExtPP.h"
#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"
#include "interfaces/HResult.h"
#include "platform/forms/MsgBox.h"

namespace tvk::iolink {

namespace {

constexpr uint16_t kBusPage = 2;
constexpr int kRegPortMode = 41;
constexpr int kRegCycleOverride = 47;

uint16_t portPage(int n) { return static_cast<uint16_t>(4 + n); }

} // namespace

int neededTerminalBusCode(int inputBytes, bool optimized, bool* exceeds)
{
    const int limits[] = {8, 20, 32, 44};
    const int plain[] = {2, 14, 26, 38};
    const int codes[] = {2, 4, 5, 6};
    const int* bounds = optimized ? limits : plain;
    if (exceeds)
        *exceeds = false;
    for (int i = 0; i < 4; ++i)
        if (inputBytes <= bounds[i])
            return codes[i];
    if (exceeds)
        *exceeds = true;
    return 4;
}

bool CGxExtPP::ReadPortRegisters()
{
    // Every register of the configuration is read before any of it is taken: a value not read is
    // no zero of the terminal's, so a read that fails leaves the ports as they were.
    uint16_t busMode = 0;
    if (writeReg(kRegPage, kBusPage) != ComErrNo || readReg(32, busMode) != ComErrNo) {
        noCommunication();
        return false;
    }
    std::array<std::array<uint16_t, 16>, 4> block{};
    for (int n = 0; n < 4; ++n) {
        if (writeReg(kRegPage, portPage(n)) != ComErrNo) {
            noCommunication();
            return false;
        }
        for (const int reg : {32, 33, 34, 35, 36, 37, 38, 39, kRegPortMode, kRegCycleOverride}) {
            if (readReg(reg, block[static_cast<size_t>(n)][static_cast<size_t>(reg - 32)]) != ComErrNo) {
                noCommunication();
                return false;
            }
        }
    }
    // A port whose registers hold no device or vendor id takes them from the device's direct
    // parameter page. That read is an answer like the registers': lost, the port is not read whole
    // and nothing is taken; refused or short, the device answered and the ids stay as the
    // registers hold them.
    std::array<std::array<uint8_t, 16>, 4> directPage{};
    std::array<bool, 4> directWhole{};
    for (int n = 0; n < 4; ++n) {
        const auto& r = block[static_cast<size_t>(n)];
        if ((r[0] | r[1]) != 0 && (r[2] | r[3]) != 0)
            continue;
        auto& page = directPage[static_cast<size_t>(n)];
        const uint32_t rc = ReadDeviceData(portAddress(n), kGroupParameter, 0, static_cast<uint32_t>(page.size()), page.data());
        if (lastRequestLostItsAnswer()) {
            if (m_ended != Ended::PageSelect)   // a page select not taken was told already
                noCommunication();
            return false;
        }
        directWhole[static_cast<size_t>(n)] = rc == 0 && lastReplyLength() >= 12;
    }
    terminalBusMode = static_cast<int16_t>(busMode);
    m_busModeKnown = true;
    m_portsRead = true;
    // A catalogue of its own, scanned at its first lookup.
    DeviceCatalog catalog;
    catalog.messageOwner = messageOwner;
    for (int n = 0; n < 4; ++n) {
        IOLINKDEVICEDESCRIPTION& d = ports[static_cast<size_t>(n)];
        const auto& r = block[static_cast<size_t>(n)];
        const auto held = [&r](int reg) { return r[static_cast<size_t>(reg - 32)]; };
        int32_t setting = port::checkDeviceId | port::checkVendorId;
        d.deviceId = held(32) | (static_cast<uint32_t>(held(33)) << 16);
        d.vendorId = held(34) | (static_cast<uint32_t>(held(35)) << 16);
        const auto& page = directPage[static_cast<size_t>(n)];
        const bool whole = directWhole[static_cast<size_t>(n)];
        if (d.deviceId == 0) {
            setting = port::checkVendorId;
            if (whole)
                d.deviceId = (static_cast<uint32_t>(page[9]) << 16) | (page[10] << 8) | page[11];
        }
        if (d.vendorId == 0) {
            setting &= ~port::checkVendorId;
            if (whole)
                d.vendorId = (static_cast<uint32_t>(page[7]) << 8) | page[8];
        }
        const uint16_t r36 = held(36);
        d.ioLinkRevision = static_cast<uint8_t>(r36);
        d.isduSupported = static_cast<uint8_t>(r36 >> 8);
        const uint16_t r37 = held(37);
        d.minCycleTimeCode = static_cast<uint8_t>(r37);
        setting |= r37 & 0xFF;
        const uint16_t r47 = held(kRegCycleOverride);
        if (r47 & 0xFF)
            d.minCycleTimeCode = static_cast<uint8_t>(r47);
        const uint16_t r38 = held(38);
        d.pdInLengthCode = static_cast<uint8_t>(r38);
        d.pdOutLengthCode = static_cast<uint8_t>(r38 >> 8);
        d.compatibleId = held(39);

        const uint16_t mode = held(kRegPortMode);
        switch (mode & 0x0F) {
        case 1:
            d.vendorName = QStringLiteral("Std-I/O");
            d.productName = QStringLiteral("dig in");
            break;
        case 2:
            d.vendorName = QStringLiteral("Std-I/O");
            d.productName = QStringLiteral("dig out");
            break;
        case 3: case 5: case 6: case 7: {
            setting |= port::communicationMode;
            const int variant = (mode & 0x0F) == 3 ? 0 : (mode & 0x0F) - 4;
            setting |= variant << port::communicationVariantShift;
            d.productName = QStringLiteral("IO-Link Device");
            break;
        }
        default:
            break;
        }
        if (mode & 0x80)
            setting |= port::inputZeroOnError;
        if (mode & 0x10)
            setting |= port::optimizedMode;
        if (mode & 0x20)
            setting |= port::dataStorage;
        if (!(mode & 0x40))
            setting |= port::dataStorageUpload;

        lastRead[static_cast<size_t>(n)] = PortRegisterBlock::of(d);
        catalog.FindByIds(d);
        d.portSetting = setting;
        m_heldSetting[static_cast<size_t>(n)] = setting;
        m_heldKnown[static_cast<size_t>(n)] = true;
        m_portWrite[static_cast<size_t>(n)] = PortWrite::None;
    }
    return true;
}

std::optional<int32_t> CGxExtPP::heldSetting(int port) const
{
    const auto n = static_cast<size_t>(port & 3);
    if (!m_heldKnown[n])
        return std::nullopt;
    return m_heldSetting[n];
}

QString CGxExtPP::registerWriteFailure(const QString& what, int32_t code)
{
    switch (requestFate(code)) {
    case RequestFate::AnswerLost:
        return what + QStringLiteral(": ") + answerLostText(code, 9);
    case RequestFate::NotSent:
        return what + QStringLiteral(": ") + notSentText(code, 9);
    default:
        return QStringLiteral("the QT6004 did not take %1 (%2)").arg(what, comErrText(code));
    }
}

namespace {

void portWriteError(QWidget* owner, const QString& text)
{
    forms::MsgBox::show(owner, text, QStringLiteral("QT6004 Error"), forms::MsgBox::Icon::Critical);
}

QString pageSelect(int page) { return QStringLiteral("the page select R4 = %1").arg(page); }

// What became of the other ports of a write that stopped at one: those written whole before it,
// and those with a change it did not come to ("Port1, Port2 written whole; Port4 not written.").
QString otherPorts(const QStringList& whole, const QStringList& notWritten)
{
    QStringList parts;
    if (!whole.isEmpty())
        parts << whole.join(QStringLiteral(", ")) + QStringLiteral(" written whole");
    if (!notWritten.isEmpty())
        parts << notWritten.join(QStringLiteral(", ")) + QStringLiteral(" not written");
    return parts.isEmpty() ? QString() : u' ' + parts.join(QStringLiteral("; ")) + u'.';
}

} // namespace

bool CGxExtPP::WritePortRegisters()
{
    // The ports and the interface are written over what was read: without the configuration read
    // whole, the fields hold nothing of the terminal's (a port's device setup would be lost, the
    // interface sized from ports that were never read).
    if (!m_portsRead) {
        portWriteError(messageOwner, QStringLiteral("The port configuration was not read from the QT6004 (its registers did "
                                                    "not all answer): nothing was written."));
        return false;
    }
    int totalBits = 0;
    // Each port's outcome is told: those written whole before a port that stopped the write, and
    // those with a change it did not come to.
    QStringList writtenWhole;
    const auto notReached = [this](int after) {
        QStringList out;
        for (int m = after + 1; m < 4; ++m)
            if (ports[static_cast<size_t>(m)].portSetting & port::portChanged)
                out << QStringLiteral("Port%1").arg(m + 1);
        return out;
    };
    for (int n = 0; n < 4; ++n) {
        IOLINKDEVICEDESCRIPTION& d = ports[static_cast<size_t>(n)];
        if (d.portSetting & port::portChanged) {
            const int32_t s = d.portSetting;
            const int32_t select = writeReg(kRegPage, portPage(n));
            if (select != ComErrNo) {
                portWriteError(messageOwner, QStringLiteral("Port%1 not written: %2.%3 Nothing more was written; the changes "
                                                            "stay to be written.")
                                                 .arg(n + 1)
                                                 .arg(registerWriteFailure(pageSelect(portPage(n)), select),
                                                      otherPorts(writtenWhole, notReached(n))));
                return false;
            }
            const uint32_t deviceId = (s & port::checkDeviceId) ? d.deviceId : 0;
            const uint32_t vendorId = (s & port::checkVendorId) ? d.vendorId : 0;
            std::vector<std::pair<int, uint16_t>> writes = {
                {32, static_cast<uint16_t>(deviceId)}, {33, static_cast<uint16_t>(deviceId >> 16)},
                {34, static_cast<uint16_t>(vendorId)}, {35, static_cast<uint16_t>(vendorId >> 16)}};
            const PortRegisterBlock& last = lastRead[static_cast<size_t>(n)];
            if (d.ioLinkRevision != last.ioLinkRevision || d.isduSupported != last.isduSupported)
                writes.emplace_back(36, static_cast<uint16_t>(d.ioLinkRevision | (d.isduSupported << 8)));
            writes.emplace_back(37, static_cast<uint16_t>(s & port::cycleTimeCode));
            if (d.pdInLengthCode != last.pdInLengthCode || d.pdOutLengthCode != last.pdOutLengthCode)
                writes.emplace_back(38, static_cast<uint16_t>(d.pdInLengthCode | (d.pdOutLengthCode << 8)));
            if (d.compatibleId != last.compatibleId)
                writes.emplace_back(39, d.compatibleId);
            uint16_t mode = 0;
            if (s & port::communicationMode) {
                const int variant = (s & port::communicationVariant) >> port::communicationVariantShift;
                mode = static_cast<uint16_t>(variant == 0 ? 3 : 4 + variant);
            } else if ((d.pdOutLengthCode & 0x9F) == 1) {
                mode = 2;
            } else if ((d.pdInLengthCode & 0x9F) == 1) {
                mode = 1;
            }
            if (s & port::inputZeroOnError)
                mode |= 0x80;
            if (s & port::optimizedMode)
                mode |= 0x10;
            if (s & port::dataStorage) {
                mode |= 0x20;
                if (!(s & port::dataStorageUpload))
                    mode |= 0x40;
            }
            writes.emplace_back(kRegPortMode, mode);
            QStringList written;
            for (const auto& [reg, value] : writes) {
                const int32_t rc = writeReg(reg, value);
                if (rc != ComErrNo) {
                    // The mode register written without an answer: every register went out, and what
                    // the terminal holds of the setting is not known; stopped before it, the setting
                    // is as it was.
                    const bool last = reg == writes.back().first;
                    if (last && comErrAnswerLost(rc))
                        m_heldKnown[static_cast<size_t>(n)] = false;
                    m_portWrite[static_cast<size_t>(n)] = last && comErrAnswerLost(rc) ? PortWrite::AllSentLastUnanswered
                                                          : written.isEmpty() && !comErrAnswerLost(rc) ? PortWrite::None
                                                                                                        : PortWrite::Part;
                    portWriteError(messageOwner,
                                   QStringLiteral("Port%1 not written whole: %2%3.%4 Nothing more was written; the changes "
                                                  "stay to be written.")
                                       .arg(n + 1)
                                       .arg(registerWriteFailure(QStringLiteral("R%1").arg(reg), rc),
                                            written.isEmpty() ? QString()
                                                              : QStringLiteral("; written before: ") + written.join(QStringLiteral(", ")),
                                            otherPorts(writtenWhole, notReached(n))));
                    return false;
                }
                written << QStringLiteral("R%1").arg(reg);
            }
            // Written whole: the change is done, and the registers hold what was written.
            d.portSetting &= ~port::portChanged;
            lastRead[static_cast<size_t>(n)] = PortRegisterBlock::of(d);
            m_heldSetting[static_cast<size_t>(n)] = d.portSetting;
            m_heldKnown[static_cast<size_t>(n)] = true;
            m_portWrite[static_cast<size_t>(n)] = PortWrite::None;
            writtenWhole << QStringLiteral("Port%1").arg(n + 1);
        }
        totalBits += lengthCodeBits(d.pdInLengthCode);
        totalBits = (totalBits + 7) / 8 * 8;
    }
    bool exceeds = false;
    const int needed = neededTerminalBusCode(totalBits / 8, (ports[0].portSetting & port::optimizedMode) != 0, &exceeds);
    if (exceeds) {
        forms::MsgBox::show(messageOwner,
                            QStringLiteral("The input data of the ports (%1 bytes) exceed the largest terminal-bus "
                                           "interface; the interface stays at code 4.").arg(totalBits / 8),
                            QStringLiteral("Warning"), forms::MsgBox::Icon::Exclamation);
    }
    // A code whose last write may have been taken without an answer is no code to decide by: it is
    // read again first, or nothing is changed.
    if (!m_busModeKnown) {
        QString why;
        if (!readTerminalBusMode(&why)) {
            portWriteError(messageOwner, QStringLiteral("YBus Interface not changed: its code is not known (its last write "
                                                        "may have been taken without an answer) and could not be read "
                                                        "again: %1.%2")
                                             .arg(why, otherPorts(writtenWhole, {})));
            return false;
        }
    }
    if (needed != terminalBusMode && terminalBusMode != 3) {
        const int16_t before = terminalBusMode;
        const int32_t result = SetTerminalBusMode(static_cast<int16_t>(needed));
        if (const QString failure = terminalBusModeFailure(result); !failure.isEmpty()) {
            portWriteError(messageOwner, QStringLiteral("%1: %2. %3%4")
                                             .arg(terminalBusModeHead(QStringLiteral("changed"), static_cast<int16_t>(needed), result),
                                                  failure, terminalBusModeAfter(before), otherPorts(writtenWhole, {})));
            return false;
        }
        forms::MsgBox::show(messageOwner, QStringLiteral("YBus Interface changed"), QStringLiteral("Info"),
                            forms::MsgBox::Icon::None, forms::MsgBox::Buttons::Ok);
    }
    return true;
}

int32_t CGxExtPP::SetTerminalBusMode(int16_t code)
{
    if (!deviceObject)
        return E_POINTER;
    m_busWriteRegister = kRegPage;
    const int32_t select = writeReg(kRegPage, kBusPage);
    if (select != ComErrNo)
        return select;   // R32 of another page is no interface code
    m_busWriteRegister = 32;
    const int32_t rc = writeReg(32, static_cast<uint16_t>(code));
    if (rc == ComErrNo) {
        terminalBusMode = code;
        m_busModeKnown = true;
    } else if (comErrAnswerLost(rc)) {
        m_busModeKnown = false;   // the terminal may hold the new code or the old one
    }
    return rc;
}

bool CGxExtPP::readTerminalBusMode(QString* why)
{
    if (!deviceObject) {
        if (why)
            *why = QStringLiteral("no device object");
        return false;
    }
    const int32_t select = writeReg(kRegPage, kBusPage);
    if (select != ComErrNo) {
        if (why)
            *why = registerWriteFailure(pageSelect(kBusPage), select);
        return false;
    }
    uint16_t code = 0;
    const int32_t rc = readReg(32, code);
    if (rc != ComErrNo) {
        if (why)
            *why = QStringLiteral("R32 of page 2 was not read (%1)").arg(comErrText(rc));
        return false;
    }
    terminalBusMode = static_cast<int16_t>(code);
    m_busModeKnown = true;
    return true;
}

QString CGxExtPP::terminalBusModeAfter(int16_t before) const
{
    if (!m_busModeKnown)
        return QStringLiteral("The terminal may hold the new code or code %1: the code is read again before the next "
                              "change.")
            .arg(before);
    return QStringLiteral("It counts as code %1 until it is written.").arg(before);
}

QString CGxExtPP::terminalBusModeHead(const QString& verb, int16_t code, int32_t result) const
{
    // R32 written without an answer: the terminal may hold the new code.
    const bool perhaps = comErrAnswerLost(result) && m_busWriteRegister == 32;
    return QStringLiteral("YBus Interface %1 %2 to code %3").arg(perhaps ? QStringLiteral("perhaps") : QStringLiteral("not"), verb).arg(code);
}

QString CGxExtPP::terminalBusModeFailure(int32_t result) const
{
    if (result == ComErrNo)
        return {};
    if (result == E_POINTER)
        return QStringLiteral("no device object");
    return registerWriteFailure(m_busWriteRegister == kRegPage ? pageSelect(kBusPage) : QStringLiteral("R32 of page 2"), result);
}

} // namespace tvk::iolink
