/*
 * Builds a simulated station with a DALI master terminal from XML and connects a DaliLink to it,
 * so tests run the protocol without hardware. The placement goes into both the terminal's options
 * and the link's image, and the two must agree. A test calls open before anything that uses the
 * line or sends a query.
 */
#include "DaliFixture.h"

namespace tvk::test {

std::shared_ptr<sim::SimDeviceObj> daliStation(const QString& ballasts, const DaliPlacement& p, const QString& more,
                                               const QString& firmware)
{
    const QString places = p.word
        ? QStringLiteral("<Option name=\"status\" value=\"0.8\"/><Option name=\"input\" value=\"1.0\"/>"
                         "<Option name=\"control\" value=\"0.8\"/><Option name=\"output\" value=\"1.0\"/>")
        : QString();
    // The first arg call fills %1, and the second fills %2 to %5 in one pass, so a percent sign
    // inside the ballast or option text is not substituted again.
    const QString xml = QStringLiteral(
        "<Station name=\"dali\"><Coupler type=\"3880\" monitoring=\"true\">"
        "<Table number=\"0\"><Register address=\"3\" value=\"%1\"/></Table></Coupler>"
        "<Terminal type=\"6481\" firmware=\"%2\"><Option name=\"ballasts\" value=\"%3\"/>%4%5</Terminal>"
        "</Station>").arg(p.motorola ? 8 : 0).arg(firmware, ballasts, places, more);
    QString error;
    std::shared_ptr<sim::Station> station = sim::Station::fromXml(xml, &error);
    if (!station) {
        ADD_FAILURE() << error.toStdString();
        return {};
    }
    return std::make_shared<sim::SimDeviceObj>(station);
}

void DaliLinkTest::open(const QString& ballasts, const DaliPlacement& placement, const QString& more, const QString& firmware)
{
    m_sim = daliStation(ballasts, placement, more, firmware);
    // A fatal assertion leaves only this method, so the calling test still runs on.
    ASSERT_TRUE(m_sim);
    m_link.device = m_sim;
    bind(m_link, placement);
    m_link.setSleeper([this](int ms) { m_sleptMs += ms; });
    m_link.setErrorReport([this](const QString& procedure, const QString& description, const QString&, int32_t) {
        m_errors << procedure + QStringLiteral(": ") + description;
    });
}

void DaliLinkTest::bind(dali::DaliLink& link, const DaliPlacement& p)
{
    using namespace dali;
    // These offsets mirror the station's options: "0.8" is {.., 0, 8} and "1.0" is {.., 1, 0}.
    if (p.word) {
        link.image[kStatus] = {114, 0, 8};
        link.image[kInput] = {114, 1, 0};
        link.image[kControl] = {110, 0, 8};
        link.image[kOutput] = {110, 1, 0};
    } else {
        link.image[kStatus] = {114, 0, 0};
        link.image[kInput] = {114, 0, 8};
        link.image[kControl] = {110, 0, 0};
        link.image[kOutput] = {110, 0, 8};
    }
    link.motorola = p.motorola;
}

std::pair<int16_t, uint8_t> DaliLinkTest::query(int16_t command, int16_t address)
{
    uint8_t data = 0;
    const int16_t sent = m_link.SendDALICommand(command, data, dali::kShort, address, nullptr);
    // Without a sent command there is no answer to fetch, so the 0 returned here is only a filler.
    if (sent != dali::kOk)
        return {sent, 0};
    uint8_t answer = 0;
    const int16_t r = m_link.ReceiveDALIData(answer, nullptr);
    return {r, answer};
}

} // namespace tvk::test
