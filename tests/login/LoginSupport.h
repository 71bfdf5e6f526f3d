#pragma once
// What the login tests share: a clean program state in temporary folders, a main window that
// records what the shell asks of it, and a service object that records its calls.
#include <map>
#include <memory>
#include <QPair>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTreeWidget>
#include <QWidget>

#include "app/shell/MainWindowOps.h"
#include "interfaces/Service.h"
#include "support/shell/ProgramEnvironment.h"

namespace tvk::test {

// The program's state in temporary folders (the tests' shared environment).
using LoginEnvironment = ProgramEnvironment;

// The report box's lines.
QStringList boxLines(const QPlainTextEdit* box);

class FakeMainWindow;

// The program's start-up with its main window recorded, against a station on serial port 2 (the
// device at linkPath): the shipped catalogue and reference list copied into the program folder,
// no splash, English, then the given settings of the common key. Null when it did not start.
std::unique_ptr<FakeMainWindow> startOnSerialPort2(LoginEnvironment& env, const QString& linkPath,
                                                   const QList<QPair<QString, QString>>& settings = {});

// A main window that records the operations asked of it. Its tree refresh does what the real one
// does with the tree: empties the records and the tree and builds it from the station when online.
class FakeMainWindow : public QWidget, public app::MainWindowOps {
public:
    FakeMainWindow();

    void fSetMenuState() override { log << QStringLiteral("fSetMenuState"); }
    void fCloseDocuments() override { log << QStringLiteral("fCloseDocuments"); }
    void fRefreshTree() override;
    void fReadTextInfos(xml::Node& station) override;
    void fCalculateMapping() override { log << QStringLiteral("fCalculateMapping"); }
    void fShowStationGraph(bool show, int displayMode) override
    {
        log << QStringLiteral("fShowStationGraph(%1,%2)").arg(show ? 1 : 0).arg(displayMode);
    }
    void clearReportBox() override { txtLogBox->clear(); }
    void setOnlineStatusText(const QString& text) override { statusText = text; }
    void setStatusText(const QString& text) override { statusSteps << text; }
    bool optionChecked(int item) const override;
    void setOptionChecked(int item, bool checked) override { checkedOptions[item] = checked; }
    void setOptionEnabled(int item, bool enabled) override { enabledOptions[item] = enabled; }
    bool germanChecked() const override { return german; }

    QPlainTextEdit* txtLogBox;
    QTreeWidget* tvTreeView;
    QStringList log;
    QString statusText;
    QStringList statusSteps;   // every text of the status panel, in order
    std::map<int, bool> checkedOptions;
    std::map<int, bool> enabledOptions;
    bool german = false;
};

// A service object that records its calls ("WriteProtectionReq(-1)") into a shared list.
class RecordingService : public IService {
public:
    explicit RecordingService(QStringList& log) : m_log(log) {}
    int32_t ResetSoftwareReq(IHvDeviceObj*) override { return record(QStringLiteral("ResetSoftwareReq")); }
    int32_t WriteProtectionReq(IHvDeviceObj*, int32_t flag) override
    {
        return record(QStringLiteral("WriteProtectionReq(%1)").arg(flag));
    }
    int32_t FactorySettingsReq(IHvDeviceObj*) override { return record(QStringLiteral("FactorySettingsReq")); }
    int32_t ChecksumReq(IHvDeviceObj*, int32_t&) override { return record(QStringLiteral("ChecksumReq")); }
    int32_t ResetTerminalBusReq(IHvDeviceObj*) override { return record(QStringLiteral("ResetTerminalBusReq")); }
    int32_t ReadStationIdReq(IHvDeviceObj*, int32_t&) override { return record(QStringLiteral("ReadStationIdReq")); }
    int32_t ReadStationId2Req(IHvDeviceObj*, int32_t&) override { return record(QStringLiteral("ReadStationId2Req")); }
    int32_t CycleTimeMeasurementReq(IHvDeviceObj*, int32_t flag) override
    {
        return record(QStringLiteral("CycleTimeMeasurementReq(%1)").arg(flag));
    }
    int32_t CycleTimeMeasurementStateReq(IHvDeviceObj*, bool&) override
    {
        return record(QStringLiteral("CycleTimeMeasurementStateReq"));
    }

private:
    int32_t record(const QString& call)
    {
        m_log << call;
        return 0;
    }
    QStringList& m_log;
};

} // namespace tvk::test
