#pragma once
// Small views that the hosting tests register under ProgIDs of their own.
#include <functional>
#include <QPushButton>
#include <QUuid>

#include "interfaces/ComError.h"
#include "platform/com/ComponentRegistry.h"
#include "viewkit/ViewBase.h"

namespace tvk::test {

// A view that records what RefreshData received, can hand back another node, can throw, and
// raises the event it is given when its button is clicked.
class ProbeView : public ViewBase {
    Q_OBJECT
public:
    struct Script {
        QString eventName = QStringLiteral("ReqUnload");
        QVariantList eventArgs;
        std::function<xml::Node(const xml::Node&)> handBack;   // the node to leave in the argument
        std::function<void()> fail;                            // throws from RefreshData
    };
    static Script script;              // taken by every new instance
    static int refreshCalls;
    static QVariant lastUserData;
    static DevComPtr lastDevCom;

    ProbeView()
    {
        m_script = script;
        auto* button = new QPushButton(QStringLiteral("Raise"), this);
        button->setObjectName(QStringLiteral("cmdRaise"));
        connect(button, &QPushButton::clicked, this, [this] { raiseEvent(m_script.eventName, m_script.eventArgs); });
    }

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override
    {
        ++refreshCalls;
        lastUserData = UserData;
        lastDevCom = objDevCom;
        keepRefreshArguments(objDeviceNode, objDevCom);
        UserData = QStringLiteral("changed by the view");
        if (m_script.handBack)
            objDeviceNode = m_script.handBack(objDeviceNode);
        if (m_script.fail)
            m_script.fail();
        return QStringLiteral("not a number");
    }

private:
    Script m_script;
};

// A control of no view class that still declares the event signal.
class SignalOnlyWidget : public QWidget {
    Q_OBJECT
public:
signals:
    void ObjectEvent(const QString& name, const QVariantList& args);
};

// A device object that answers every call with success and touches nothing.
class NullDevice : public IHvDeviceObj {
public:
    int32_t VbRegSyncReadReq(int32_t, int32_t, int32_t, int32_t, int32_t*) override { return 0; }
    int32_t VbRegSyncWriteReq(int32_t, int32_t, int32_t, int32_t, const int32_t*) override { return 0; }
    int32_t PortOpen() override { return 1; }
    int32_t PortClose() override { return 0; }
    ILinkParams* GetDeviceParamObj() override { return nullptr; }
    int32_t RegSyncReadReq(int32_t, int32_t, int32_t, int32_t, uint16_t*) override { return 0; }
    int32_t RegSyncWriteReq(int32_t, int32_t, int32_t, int32_t, const uint16_t*) override { return 0; }
    int32_t PortSyncWriteReq(const uint8_t*, int32_t) override { return 0; }
    int32_t PortSyncReadReq(uint8_t*, int32_t) override { return 0; }
};

// Registers a class for the lifetime of the object.
class ScopedClass {
public:
    ScopedClass(const QString& progId, com::Factory factory) : m_progId(progId)
    {
        com::ComponentRegistry::instance().registerClass(progId, QUuid::createUuid(), std::move(factory));
    }
    ~ScopedClass() { com::ComponentRegistry::instance().unregisterClass(m_progId); }

private:
    QString m_progId;
};

} // namespace tvk::test
