#pragma once
// A DALI master terminal of the simulated station in the same process, and a link bound to its
// words the way the main view binds it. The link's waits pass at once and are added up.
#include <memory>
#include <QString>
#include <gtest/gtest.h>

#include "sim/lib/DaliMaster.h"
#include "sim/lib/SimDeviceObj.h"
#include "views/dali/protocol/DaliProtocol.h"

namespace tvk::test {

struct DaliPlacement {
    const char* name;
    bool word;       // word placement (data words whole registers) or byte placement
    bool motorola;
};

// A station whose terminal at position 1 is a DALI master with these ballasts ("short:random;...")
// and further options (XML Option elements).
std::shared_ptr<sim::SimDeviceObj> daliStation(const QString& ballasts, const DaliPlacement& placement = {"byte", false, false},
                                               const QString& moreOptions = {}, const QString& firmware = QStringLiteral("1L"));

class DaliLinkTest : public testing::Test {
protected:
    void open(const QString& ballasts, const DaliPlacement& placement = {"byte", false, false},
              const QString& moreOptions = {}, const QString& firmware = QStringLiteral("1L"));
public:
    // Binds a link to the words the placement gives.
    static void bindTo(dali::DaliLink& link, const DaliPlacement& placement) { bind(link, placement); }

protected:
    static void bind(dali::DaliLink& link, const DaliPlacement& placement);
    sim::SimDaliLine& line() { return sim::findDaliMaster(m_sim->station())->line; }
    // A query to a short address: the result and the answer.
    std::pair<int16_t, uint8_t> query(int16_t command, int16_t address);

    std::shared_ptr<sim::SimDeviceObj> m_sim;
    dali::DaliLink m_link;
    int m_sleptMs = 0;
    QStringList m_errors;
};

} // namespace tvk::test
