#pragma once
// A document over a catalogue built in code, with a device to hang couplers under: the coupler
// families' layouts are checked against terminals whose widths the test chooses.
#include <memory>
#include <gtest/gtest.h>

#include "services/mapping/catalogue/TermDescriptions.h"
#include "services/mapping/model/CouplerDef.h"
#include "services/mapping/model/Devices.h"
#include "services/mapping/model/IoConfigDoc.h"

namespace tvk::test {

// Type words that several coupler tests describe.
inline constexpr uint32_t kWord16 = 3116;   // one channel of 16 input bits
inline constexpr uint32_t kBits20 = 1420;   // 20 input bits

struct TermSpec {
    uint32_t typeWord;
    int group;
    bool bitTerm;
    int channels;
    int sizeIn;    // bits per channel
    int sizeOut;
};

class CouplerModel : public ::testing::Test {
protected:
    void SetUp() override;
    // Enters a description that every fieldbus supports, with one variable per direction that
    // has bits.
    void describe(const TermSpec& spec);
    // Adds a terminal of the type to the coupler (the type must have been described).
    mapping::TermDef* add(mapping::CouplerDef& coupler, uint32_t typeWord, const QString& name = {});

    std::unique_ptr<mapping::IoConfigDoc> m_doc;
    std::unique_ptr<mapping::DevBoxDef> m_device;
};

} // namespace tvk::test
