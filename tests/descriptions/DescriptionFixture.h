#pragma once
// A simulated station in the test process, with the scan storage filled from it the way a scan
// leaves it, for building descriptions without running a scan.
#include <functional>
#include <memory>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/station/DeviceXmlBuilder.h"
#include "app/station/RefList.h"
#include "app/station/StationContext.h"
#include "app/station/TerminalResource.h"
#include "app/station/modDevice.h"
#include "platform/xml/Xml.h"
#include "sim/lib/SimDeviceObj.h"
#include "sim/lib/Station.h"

namespace tvk::test {

// A small catalogue: two rows for 3852 of every extension, one for extension 27 only.
inline const char* const kTestCatalogue = R"(<?xml version="1.0"?>
<TerminalResource>
  <TermTyp Terminal="3852" Extension="0" Desc1031="Einstellungen" Desc1033="Settings" Icon="36" ProgID="TvkTerm.clsQT3852" UserData="7"/>
  <TermTyp Terminal="3852" Extension="27" Desc1031="Sonder" Desc1033="Special" Icon="36" ProgID="TvkTerm.clsQT38520027" UserData="0"/>
  <TermTyp Terminal="3852" Extension="" Desc1031="Kalibrierung" Desc1033="Calibration" Icon="44" ProgID="TvkTermHw.Calibration" UserData="0"/>
  <TermTyp Terminal="2752" Extension="0" Desc1031="Einstellungen" Desc1033="Settings" Icon="36" ProgID="TvkTerm.clsQT2752" UserData="0"/>
</TerminalResource>
)";

class DescriptionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QFile cat(m_dir.filePath("TerminalResource.xml"));
        ASSERT_TRUE(cat.open(QIODevice::WriteOnly));
        cat.write(kTestCatalogue);
        cat.close();
        m_catalogue.setProgramFolder(m_dir.path());
        m_ctx.programFolder = m_dir.path();
        m_ctx.resourceFolder = m_dir.filePath("res");
        m_ctx.deviceCacheFolder = m_dir.filePath("cache/Devices");
        m_ctx.writableFolder = m_dir.filePath("out");
        m_ctx.terminalResource = &m_catalogue;
        m_ctx.refList = &m_refs;
        m_ctx.writeLog = [this](const QString& line) { m_log << line; };
    }

    // A station from the text of a station file; fills the storage as a scan would.
    void loadStation(const QString& xml)
    {
        QString error;
        std::unique_ptr<sim::Station> st = sim::Station::fromXml(xml, &error);
        ASSERT_TRUE(st) << error.toStdString();
        m_dev = std::make_shared<sim::SimDeviceObj>(std::shared_ptr<sim::Station>(std::move(st)));
        refreshStorage();
    }

    // The scan storage from the station's tables 0 and 9 (cell 255 of the type list is not read).
    void refreshStorage()
    {
        station::ScanStorage& s = m_ctx.storage;
        s.clear();
        const sim::RegisterTable* t0 = m_dev->station().table(0);
        const sim::RegisterTable* t9 = m_dev->station().table(9);
        for (int r = 0; r < 256 && t0 && r < t0->length(); ++r)
            s.glngCouplerRegs[static_cast<size_t>(r)] = t0->values[static_cast<size_t>(r)];
        for (int n = 0; n < 255 && t9 && n < t9->length(); ++n)
            s.glngTypeList[static_cast<size_t>(n)] = t9->values[static_cast<size_t>(n)];
        if (t0 && t0->length() > 255)
            s.glngCouplerR255 = t0->values[255];
        // The scan reads R200..R254 in one request: it answers when the table holds them.
        s.couplerFeaturesRead = t0 && t0->length() >= 255;
    }

    // R29 of the terminal at `position`, as the scan reads it before the description is built.
    void scanTerminal(int position)
    {
        uint16_t r29 = 0;
        m_ctx.storage.glngTermRegs[29] = m_dev->station().peek(position, 0, 29, r29) ? r29 : 0;
    }

    // Scans a station file into a fresh simulated station with the program's scan; the Station
    // element (null when the file does not load). `before` may set the device object's failures.
    xml::Node scanStationFile(const QString& path, const std::function<void(sim::SimDeviceObj&)>& before = {})
    {
        QString error;
        std::unique_ptr<sim::Station> st = sim::Station::loadFile(path, &error);
        EXPECT_TRUE(st) << error.toStdString();
        if (!st)
            return {};
        m_dev = std::make_shared<sim::SimDeviceObj>(std::shared_ptr<sim::Station>(std::move(st)));
        if (before)
            before(*m_dev);
        m_ctx.storage.clear();
        station::ModDevice mod(m_ctx);
        xml::Node stationNode;
        mod.fScanStation(m_dev.get(), stationNode);
        return stationNode;
    }

    QString cachePath(const QString& name) const { return m_dir.filePath("cache/Devices/" + name + ".xml"); }

    // Builds and writes the description of a device; the written file, loaded.
    xml::Document buildCached(const QString& name, int position, bool couplerBox = false)
    {
        scanTerminal(position);
        station::DeviceXmlBuilder builder(m_ctx);
        const bool written = builder.fCreateDeviceXml(m_dev.get(), name, position, false, couplerBox, cachePath(name));
        EXPECT_TRUE(written) << name.toStdString();
        xml::Document doc;
        EXPECT_TRUE(doc.load(cachePath(name))) << name.toStdString();
        return doc;
    }

    QTemporaryDir m_dir;
    station::StationContext m_ctx;
    station::TerminalResource m_catalogue;
    station::RefList m_refs;
    std::shared_ptr<sim::SimDeviceObj> m_dev;
    QStringList m_log;
};

// Views of a list node (Views or a folder) as "Desc1033|Icon|ProgID|UserData", in order.
inline QStringList viewRows(const xml::Node& list)
{
    QStringList rows;
    for (const xml::Node& v : list.childElements("View"))
        rows << QStringLiteral("%1|%2|%3|%4").arg(v.attribute("Desc1033"), v.attribute("Icon"), v.attribute("ProgID"),
                                                  v.attribute("UserData"));
    return rows;
}

} // namespace tvk::test
