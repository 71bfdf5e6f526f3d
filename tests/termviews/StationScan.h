#pragma once
// A station scanned as the program scans it, with the shipped catalogues, and the views of its
// tree opened as the program opens them: in a document window, with the entry's Params text.
#include <memory>
#include <set>
#include <vector>
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/station/RefList.h"
#include "app/station/TerminalResource.h"
#include "app/station/frmDocument.h"
#include "app/station/modDevice.h"
#include "interfaces/DeviceFamily.h"
#include "interfaces/DeviceObj.h"
#include "platform/forms/MsgBox.h"
#include "platform/xml/Xml.h"
#include "sim/lib/SimDeviceObj.h"
#include "sim/lib/Station.h"
#include "viewkit/Params.h"

namespace tvk::test {

class ScannedStation {
public:
    // Scans the station behind dev; the station node is empty when the scan failed.
    explicit ScannedStation(IHvDeviceObj* dev)
        : m_catalogue(QStringLiteral(TVK_SHARE_DIR))
    {
        m_ctx.programFolder = QStringLiteral(TVK_SHARE_DIR);
        m_ctx.resourceFolder = QStringLiteral(TVK_SHARE_DIR);
        m_ctx.deviceCacheFolder = m_dir.filePath(QStringLiteral("cache"));
        m_ctx.writableFolder = m_dir.filePath(QStringLiteral("out"));
        QDir().mkpath(m_ctx.writableFolder);
        m_ctx.terminalResource = &m_catalogue;
        m_refList.fLoadRefList(QStringLiteral(TVK_SHARE_DIR "/RefList.xml"));
        m_ctx.refList = &m_refList;
        station::ModDevice(m_ctx).fScanStation(dev, m_station);
    }

    const xml::Node& stationNode() const { return m_station; }

private:
    QTemporaryDir m_dir;
    station::StationContext m_ctx;
    station::TerminalResource m_catalogue;
    station::RefList m_refList;
    xml::Node m_station;
};

// A shipped station file in the simulated station, scanned; a file that does not load or a scan
// that fails is a test failure.
class ScannedStationFile {
public:
    explicit ScannedStationFile(const QString& stationFile) : m_dev(sim::SimDeviceObj::fromFile(stationFile))
    {
        if (!m_dev) {
            ADD_FAILURE() << "cannot load " << stationFile.toStdString();
            return;
        }
        m_scanned = std::make_unique<ScannedStation>(m_dev.get());
        EXPECT_TRUE(m_scanned->stationNode());
    }

    // Null when the file did not load.
    const std::shared_ptr<sim::SimDeviceObj>& dev() const { return m_dev; }
    // The Device elements of the scan.
    std::vector<xml::Node> devices() const
    {
        return m_scanned ? m_scanned->stationNode().selectNodes(QStringLiteral("Devices/Device")) : std::vector<xml::Node>{};
    }

private:
    std::shared_ptr<sim::SimDeviceObj> m_dev;
    std::unique_ptr<ScannedStation> m_scanned;
};

// The view of a View entry of a device, hosted by a new document window that owns it.
inline std::unique_ptr<app::frmDocument> openTreeView(const xml::Node& device, const xml::Node& entry, const DevComPtr& dev)
{
    Params params;
    params.UserData = entry.attribute(QStringLiteral("UserData"));
    auto doc = std::make_unique<app::frmDocument>();
    doc->setAttribute(Qt::WA_DeleteOnClose, false);
    xml::Node node = device;
    DevComPtr devCom = dev;
    doc->fKonstructor(node, devCom, entry.attribute(QStringLiteral("ProgID")), params.fullText());
    return doc;
}

// A change the user can make in a view: the first feature box that can be clicked, else another
// threshold, else a time or limit field. False when the view offers none of these.
inline bool makeUserChange(QWidget* view)
{
    for (int k = 0; k < 64; ++k) {
        auto* b = view->findChild<QCheckBox*>(QStringLiteral("chkFeature_%1").arg(k));
        if (b && b->isEnabled() && !b->isHidden()) {
            b->click();
            return true;
        }
    }
    if (auto* option = view->findChild<QRadioButton*>(QStringLiteral("optMA_5"))) {
        option->click();
        return true;
    }
    for (const char* name : {"editReg35", "editReg34", "txtChannelNumberValue", "gridUint_0"}) {
        if (auto* field = view->findChild<QLineEdit*>(QLatin1String(name))) {
            field->setText(QStringLiteral("1500"));
            return true;
        }
    }
    // Another option of a choice: a baud rate, the number of connections.
    for (const char* array : {"optBaud", "opt6654"}) {
        for (int k = 0; k < 16; ++k) {
            auto* o = view->findChild<QRadioButton*>(QStringLiteral("%1_%2").arg(QLatin1String(array)).arg(k));
            if (o && o->isEnabled() && !o->isHidden() && !o->isChecked()) {
                o->click();
                return true;
            }
        }
    }
    return false;
}

// Scans a shipped station file in the simulated station and opens every terminal view of its tree
// in turn: each shows its terminal in the header, takes a change of the user without a message,
// and writes it to the station between the code-word writes. Returns the ProgIDs opened.
inline std::set<QString> openEveryTerminalViewAndWrite(const QString& stationFile)
{
    std::set<QString> opened;
    const ScannedStationFile station(stationFile);
    const std::shared_ptr<sim::SimDeviceObj>& dev = station.dev();
    if (!dev)
        return opened;
    // The user registers a view may show: R5..R7 and R16..R63 (not the code word R31).
    auto userRegisters = [&dev](int position, int channel) {
        std::vector<uint16_t> out;
        for (int r = 5; r < 64; ++r) {
            uint16_t v = 0;
            if ((r <= 7 || (r >= 16 && r != family::kRegCodeWord)) && dev->station().peek(position, channel, r, v))
                out.push_back(v);
        }
        return out;
    };
    for (const xml::Node& device : station.devices()) {
        for (const xml::Node& entry : device.selectNodes(QStringLiteral(".//View[starts-with(@ProgID,'TvkTerm.clsQ')]"))) {
            const QString progId = entry.attribute(QStringLiteral("ProgID"));
            const int position = device.attribute(QStringLiteral("Pos")).toInt();
            const int channel = entry.attribute(QStringLiteral("UserData")).toInt();
            SCOPED_TRACE(progId.toStdString() + " at " + std::to_string(position) + "/" + std::to_string(channel));

            const std::unique_ptr<app::frmDocument> doc = openTreeView(device, entry, dev);
            EXPECT_EQ(doc->progId(), progId);
            QWidget* view = doc->oControl();
            if (!view) {
                ADD_FAILURE() << "no view";
                continue;
            }
            opened.insert(progId);

            // The header shows the terminal, read without a problem.
            auto* firmware = view->findChild<QLabel*>(QStringLiteral("lblFirmwareValue"));
            // The radio terminal's view shows the firmware's two characters alone.
            if (progId == QLatin1String("TvkTerm.clsQV6771"))
                EXPECT_TRUE(firmware && firmware->text().size() == 2);
            else
                EXPECT_TRUE(firmware && firmware->text().startsWith(QStringLiteral("Version ")));
            auto* pos = view->findChild<QLabel*>(QStringLiteral("lblValuePos"));
            EXPECT_TRUE(pos && pos->text() == QString::number(position));
            auto* state = view->findChild<QLabel*>(QStringLiteral("lblDeviceState"));
            EXPECT_TRUE(state && state->isHidden()) << (state ? state->text().toStdString() : std::string());

            const std::vector<uint16_t> before = userRegisters(position, channel);
            EXPECT_TRUE(makeUserChange(view));
            forms::ScopedMsgBoxAnswer answers;
            view->findChild<QAbstractButton*>(QStringLiteral("cmdApply"))->click();
            EXPECT_TRUE(answers.messages().isEmpty());
            EXPECT_NE(userRegisters(position, channel), before);
            uint16_t codeWord = 1;
            EXPECT_TRUE(dev->station().peek(position, channel, family::kRegCodeWord, codeWord));
            EXPECT_EQ(codeWord, 0);
        }
    }
    return opened;
}

} // namespace tvk::test
