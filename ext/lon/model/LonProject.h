#pragma once
// The LON project as the view holds it: name, program ID and up to 62 network variables, and its
// record form of 1768 little-endian bytes (the project file and the checksum run over it).
#include <array>
#include <cstdint>
#include <span>
#include <QByteArray>
#include <QString>

namespace tvk::lon {

inline constexpr int kMaxNv = 62;
inline constexpr int kNameLength = 16;
inline constexpr int kRecordSize = 28;
inline constexpr int kProjectSize = 1768;
inline constexpr uint16_t kMagicChecked = 0x0815;
inline constexpr uint16_t kMagicOld = 0xAFFE;
// The SNVT index given to a variable whose type is not in the SNVT list.
inline constexpr uint32_t kUnknownSnvt = 0xFFFFFFFFu;

using NameField = std::array<uint8_t, kNameLength>;
using ProgramId = std::array<uint8_t, 8>;

// The fixed first seven bytes of every program ID; the eighth is the model number.
inline constexpr ProgramId kProgramIdPrefix{0x8F, 0xF9, 0xC2, 0x46, 0x00, 0x02, 0x04, 0x00};

// At most 16 characters, zero-filled (a name of 16 characters has no terminator).
NameField TextToName(const QString& text);
// The bytes up to the first zero byte, at most 16.
QString NameToText(const NameField& name);

struct NvRecord {
    uint32_t id = 0;
    NameField name{};
    uint32_t snvtIndex = 0;   // position in the SNVT list, not the SNVT number
    uint8_t direction = 0;    // 0 input, 1 output
    uint8_t polled = 0;
    uint8_t sync = 0;
    uint8_t spare = 0;

    bool isOutput() const { return direction != 0; }
    bool operator==(const NvRecord&) const = default;
};

struct LonProject {
    uint16_t magic = 0;
    uint16_t checksum = 0;
    NameField name{};
    uint16_t count = 0;
    ProgramId programId = kProgramIdPrefix;
    uint16_t reserved = 0;
    std::array<NvRecord, kMaxNv> records{};

    uint8_t model() const { return programId[7]; }
    void setModel(uint8_t model) { programId[7] = model; }
    QString nameText() const { return NameToText(name); }

    std::span<NvRecord> used() { return {records.data(), count}; }
    std::span<const NvRecord> used() const { return {records.data(), count}; }

    // The record form (1768 bytes) and back; fromBytes needs exactly 1768 bytes.
    QByteArray toBytes() const;
    static bool fromBytes(const QByteArray& bytes, LonProject& out);

    // Editing. Both renumber every record by its position. insertAfter(-1) appends. A new
    // variable is an output named "nvoName<position>" of the given type. False when full (or
    // nothing to remove).
    bool insertNew(int afterRow, uint32_t snvtIndex);
    bool remove(int row);

    bool operator==(const LonProject&) const = default;
};

// 16-bit ones'-complement sum with end-around carry of little-endian words, complemented.
uint16_t ProjectChecksum(std::span<const uint8_t> bytes);
uint16_t ProjectChecksum(const QByteArray& bytes);

// The default type of a new variable (list position).
inline constexpr uint32_t kDefaultSnvtIndex = 94;

} // namespace tvk::lon
