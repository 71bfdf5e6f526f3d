#pragma once
// What the main window tests share: the program's state in temporary folders, a device object
// that answers every read with zeros and counts its port calls, and a view that records what it
// was handed.
#include <QVariant>

#include "interfaces/DeviceObj.h"
#include "platform/xml/Xml.h"
#include "support/shell/ProgramEnvironment.h"
#include "viewkit/ViewBase.h"

namespace tvk::app {
class frmMain;
}

namespace tvk::test {

// The program's state in temporary folders (the tests' shared environment).
using MainWindowEnvironment = ProgramEnvironment;

// A station that answers: every read gives zeros and succeeds.
class QuietDevice : public IHvDeviceObj {
public:
    int32_t VbRegSyncReadReq(int32_t, int32_t, int32_t, int32_t count, int32_t* cells) override
    {
        for (int32_t i = 0; i < count; ++i)
            cells[i] = 0;
        return 0;
    }
    int32_t VbRegSyncWriteReq(int32_t, int32_t, int32_t, int32_t, const int32_t*) override { return 0; }
    int32_t PortOpen() override
    {
        ++portOpens;
        return 1;
    }
    int32_t PortClose() override
    {
        ++portCloses;
        return 0;
    }
    ILinkParams* GetDeviceParamObj() override { return nullptr; }
    int32_t RegSyncReadReq(int32_t, int32_t, int32_t, int32_t count, uint16_t* words) override
    {
        for (int32_t i = 0; i < count; ++i)
            words[i] = 0;
        return 0;
    }
    int32_t RegSyncWriteReq(int32_t, int32_t, int32_t, int32_t, const uint16_t*) override { return 0; }
    int32_t PortSyncWriteReq(const uint8_t*, int32_t) override { return 0; }
    int32_t PortSyncReadReq(uint8_t*, int32_t) override { return 0; }

    int portOpens = 0;
    int portCloses = 0;
};

// The station document of the station tests (a coupler and six terminals).
xml::Node loadGoldenStation(const QString& name = QStringLiteral("terminals.xml"));

// Logs the window in with the given station as the scan's result (the delete question answered
// with Cancel). The device object is a QuietDevice.
std::shared_ptr<QuietDevice> goOnline(app::frmMain& window, const xml::Node& station);

// A view that records what RefreshData received and may try to hand back another device object
// and another node.
class RecordingView : public ViewBase {
    Q_OBJECT
public:
    struct Received {
        int calls = 0;
        QString params;
        xml::Node node;
        IHvDeviceObj* devCom = nullptr;
    };
    static Received received;
    static DevComPtr replacementDevCom;   // handed back through objDevCom when set
    static xml::Node replacementNode;     // handed back through objDeviceNode when set
    static void reset();

    using ViewBase::ViewBase;
    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;
};

// Registers RecordingView under a ProgID for the lifetime of the object.
class ScopedRecordingView {
public:
    explicit ScopedRecordingView(const QString& progId);
    ~ScopedRecordingView();

private:
    QString m_progId;
};

} // namespace tvk::test
