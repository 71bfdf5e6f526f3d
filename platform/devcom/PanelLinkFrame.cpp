/*
 * Converts the panel's status record and the mailbox header to and from their little-endian bytes.
 * Each encoder and decoder pair must agree on order and offsets, so a change to one side needs the
 * same change on the other. Decoders check the length before they read and return nullopt when it
 * does not fit.
 */
#include "platform/devcom/PanelLinkFrame.h"

#include "platform/devcom/FrameScanner.h"

namespace tvk::devcom::panel {

namespace {

// The sum of 2 flag bytes, 2 + 4 + 2 + 2 + 2 + 2 for the numbers, 6 for the net id, 4 reserved and
// 1 length byte.
constexpr int kStatusFixedSize = 27;   // up to and including the firmware text's length byte

} // namespace

QByteArray encodeStatus(const PanelStatus& s)
{
    // The position in this list is the bit number, so the order is part of the format: yBusErr
    // (bit 2) and displayOff (bit 10) together give 0x0404.
    const bool flags[] = {s.confErr,      s.comErr,        s.yBusErr,     s.pdLenErr,     s.akkuCharged,
                          s.akkuCharging, s.akkuNotPresent, s.akkuVoltageOK, s.akkuWaiting, s.extVoltageOK,
                          s.displayOff,   s.enableUPS,     s.kbdOff,      s.mbxSupport,   s.plcIntfSupport};
    uint16_t word = 0;
    for (size_t i = 0; i < std::size(flags); ++i)
        if (flags[i])
            word = static_cast<uint16_t>(word | (1u << i));
    QByteArray b;
    putLe16(b, word);
    putLe16(b, s.identSwitch);
    putLe32(b, s.address);
    putLe16(b, s.pdCycles);
    putLe16(b, s.inputLength);
    putLe16(b, s.outputLength);
    putLe16(b, s.upsDelay);
    for (uint8_t v : s.pexilNetId)
        b.append(static_cast<char>(v));
    b.append(4, '\0');   // reserved
    // Cut to 64 characters, one byte each in Latin-1, so the length always fits its single byte.
    const QByteArray text = s.firmware.left(kMaxFirmwareText).toLatin1();
    b.append(static_cast<char>(text.size()));
    b.append(text);
    return b;
}

std::optional<PanelStatus> decodeStatus(const QByteArray& b)
{
    if (b.size() < kStatusFixedSize)
        return std::nullopt;
    // The cast keeps a length byte above 127 from turning negative and slipping past the upper
    // limit.
    const int textLength = static_cast<uint8_t>(b[kStatusFixedSize - 1]);
    // The size must match exactly: a text length of 5 needs 32 bytes, and a shorter or longer
    // record is refused.
    if (textLength > kMaxFirmwareText || b.size() != kStatusFixedSize + textLength)
        return std::nullopt;
    PanelStatus s;
    const uint16_t word = getLe16(b, 0);
    // Must list the flags in the same order as encodeStatus.
    bool* flags[] = {&s.confErr,      &s.comErr,         &s.yBusErr,       &s.pdLenErr,     &s.akkuCharged,
                     &s.akkuCharging, &s.akkuNotPresent, &s.akkuVoltageOK, &s.akkuWaiting,  &s.extVoltageOK,
                     &s.displayOff,   &s.enableUPS,      &s.kbdOff,        &s.mbxSupport,   &s.plcIntfSupport};
    for (size_t i = 0; i < std::size(flags); ++i)
        *flags[i] = (word >> i) & 1u;
    s.identSwitch = getLe16(b, 2);
    s.address = getLe32(b, 4);
    s.pdCycles = getLe16(b, 8);
    s.inputLength = getLe16(b, 10);
    s.outputLength = getLe16(b, 12);
    s.upsDelay = getLe16(b, 14);
    // The net id fills bytes 16 to 21; the reserved bytes 22 to 25 are skipped without a check.
    for (int i = 0; i < 6; ++i)
        s.pexilNetId[static_cast<size_t>(i)] = static_cast<uint8_t>(b[16 + i]);
    s.firmware = QString::fromLatin1(b.mid(kStatusFixedSize, textLength));
    return s;
}

QByteArray encodeMailboxHeader(const MailboxHeader& h)
{
    QByteArray b;
    for (uint8_t v : h.netId)
        b.append(static_cast<char>(v));
    putLe16(b, h.port);
    putLe16(b, h.flag);
    return b;
}

std::optional<MailboxHeader> decodeMailboxHeader(const QByteArray& b)
{
    // Only a minimum is required, because a mailbox write carries more data after the header.
    if (b.size() < kMailboxHeaderSize)
        return std::nullopt;
    MailboxHeader h;
    for (int i = 0; i < 6; ++i)
        h.netId[static_cast<size_t>(i)] = static_cast<uint8_t>(b[i]);
    h.port = getLe16(b, 6);
    h.flag = getLe16(b, 8);
    return h;
}

} // namespace tvk::devcom::panel
