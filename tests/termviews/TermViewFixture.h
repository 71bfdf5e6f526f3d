#pragma once
// A terminal view created by its ProgID from the view library, on a station of the in-process
// simulated device, and the controls it is driven by (found by objectName).
#include <memory>
#include <vector>
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include "interfaces/DeviceFamily.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/forms/MsgBox.h"
#include "platform/registry/RegAccess.h"
#include "platform/xml/Xml.h"
#include "sim/lib/SimDeviceObj.h"
#include "sim/lib/Station.h"
#include "support/TempDir.h"
#include "viewkit/Params.h"
#include "viewkit/ViewBase.h"

namespace tvk::test {

// What the view is opened for.
struct Opening {
    QString progId;
    int position = 1;
    int channel = 0;
    int languageId = 7;
    QString deviceName;                 // NameCompID1; empty: "QT" + the ProgID's type + "-0000"
    bool online = true;
    bool withPos = true;
    QString params;                     // empty: the full Params text
};

class TermViewTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QString error;
        ASSERT_TRUE(com::ComponentRegistry::instance().loadLibrary(QStringLiteral(TVK_TERMVIEWS_LIBRARY), &error))
            << error.toStdString();
    }

    void TearDown() override { m_view.reset(); }

    // A station of one coupler and the given terminals (Terminal elements).
    void station(const QString& terminals)
    {
        const QString text = QStringLiteral("<Station name=\"test\"><Coupler type=\"3880\"/>") + terminals
            + QStringLiteral("</Station>");
        QString error;
        std::shared_ptr<sim::Station> s(sim::Station::fromXml(text, &error).release());
        ASSERT_TRUE(s) << error.toStdString();
        m_dev = std::make_shared<sim::SimDeviceObj>(s);
    }

    // A terminal's Device node as the station builder writes it.
    xml::Node deviceNode(const Opening& o)
    {
        m_doc = std::make_shared<xml::Document>();
        xml::Node d = m_doc->createRoot(QStringLiteral("Device"));
        const QString name = o.deviceName.isEmpty() ? QStringLiteral("QT") + o.progId.right(4) + QStringLiteral("-0000")
                                                    : o.deviceName;
        d.setAttribute(QStringLiteral("Name"), name);
        if (o.withPos)
            d.setAttribute(QStringLiteral("Pos"), QString::number(o.position));
        d.appendElement(QStringLiteral("NameCompID1"), name);
        d.appendElement(QStringLiteral("NameCompID2"), QStringLiteral("Orvenne: ") + name);
        d.appendElement(QStringLiteral("NameCompID3"), QStringLiteral("I/O-Velkator: ") + name);
        d.appendElement(QStringLiteral("SelCompID"), QStringLiteral("0"));
        d.appendElement(QStringLiteral("Desc1031"), QStringLiteral("Klemme"));
        d.appendElement(QStringLiteral("Desc1033"), QStringLiteral("Terminal"));
        return d;
    }

    // Creates the view by ProgID and calls RefreshData.
    QWidget* open(const Opening& o)
    {
        QString error;
        QObject* obj = com::ComponentRegistry::instance().create(o.progId, &error);
        EXPECT_NE(obj, nullptr) << error.toStdString();
        m_view.reset(qobject_cast<QWidget*>(obj));
        m_view->resize(900, 600);
        m_view->show();
        auto* view = dynamic_cast<IView*>(m_view.get());
        EXPECT_NE(view, nullptr);
        xml::Node node = deviceNode(o);
        DevComPtr dev = o.online ? DevComPtr(m_dev) : DevComPtr();
        Params p;
        p.LanguageId = o.languageId;
        p.UserData = QString::number(o.channel);
        QVariant userData = o.params.isEmpty() ? QVariant(p.fullText()) : QVariant(o.params);
        view->RefreshData(node, dev, userData);
        return m_view.get();
    }

    template <class T = QWidget>
    T* ctl(const QString& name) const
    {
        T* w = m_view->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << "no control " << name.toStdString();
        return w;
    }
    QString text(const QString& name) const
    {
        QWidget* w = ctl(name);
        if (auto* l = qobject_cast<QLabel*>(w))
            return l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            return b->text();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->text();
        return {};
    }
    bool ticked(const QString& name) const { return ctl<QAbstractButton>(name)->isChecked(); }
    void setText(const QString& name, const QString& value) { ctl<QLineEdit>(name)->setText(value); }
    void click(const QString& name) { ctl<QAbstractButton>(name)->click(); }
    void apply() { click(QStringLiteral("cmdApply")); }

    uint16_t reg(int position, int channel, int r) const
    {
        uint16_t v = 0;
        EXPECT_TRUE(m_dev->station().peek(position, channel, r, v));
        return v;
    }
    void poke(int position, int channel, int r, uint16_t v) { ASSERT_TRUE(m_dev->station().poke(position, channel, r, v)); }

    std::vector<sim::SimDeviceObj::Call> writes() const { return m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")); }
    std::vector<sim::SimDeviceObj::Call> reads() const { return m_dev->callsOf(QStringLiteral("VbRegSyncReadReq")); }
    // The values of the last write of the register window that begins at first.
    std::vector<int32_t> lastWindowWrite(int first) const
    {
        const auto w = writes();
        for (auto it = w.rbegin(); it != w.rend(); ++it) {
            if (it->first == first)
                return it->data;
        }
        return {};
    }

    ScopedRegistry m_registry;
    std::shared_ptr<sim::SimDeviceObj> m_dev;
    std::shared_ptr<xml::Document> m_doc;
    std::unique_ptr<QWidget> m_view;
};

} // namespace tvk::test
