#pragma once
// The device pages and the commands page of the DALI main view, each hosted against the simulated
// DALI master: their events are served through a link to the terminal the way the main view serves
// them, so every check looks at what reached the line and its ballasts.
#include <memory>
#include <ostream>
#include <set>
#include <vector>
#include <QTreeWidget>

#include "DaliFixture.h"
#include "platform/forms/MsgBox.h"
#include "views/dali/subviews/DaliSubView.h"

namespace tvk::test {

using namespace tvk::dali;

struct Event {
    QString name;
    int id = 0, data = 0, type = 0, addr = 0, ret = 0;
    bool operator==(const Event&) const = default;
};

inline Event sent(int id, int data, int type, int addr, int ret = 0)
{
    return {QStringLiteral("SendDALICommand"), id, data, type, addr, ret};
}

inline std::ostream& operator<<(std::ostream& os, const Event& e)
{
    return os << e.name.toStdString() << '(' << e.id << ',' << e.data << ',' << e.type << ',' << e.addr << ")=" << e.ret;
}

class DaliPages : public DaliLinkTest {
protected:
    void SetUp() override { setEnglish(true); }
    void TearDown() override { setEnglish(false); }

    // Hosts a page: its events go through the link (a command listed in m_fail comes back 258
    // without reaching the line) and are recorded.
    template <class P>
    std::unique_ptr<P> host(int addr = -1)
    {
        auto page = std::make_unique<P>();
        page->setEventSink([this](const QString& name, QVariantMap& args) { serve(name, args); });
        page->setModeSource([this] { return m_mode; });
        page->resize(361, 401);
        page->show();
        page->setDALIAddrType(kShort);
        page->setDALIAddr(addr);
        return page;
    }
    void serve(const QString& name, QVariantMap& args)
    {
        Event e{name};
        e.id = args.value(QStringLiteral("nCommandId")).toInt();
        e.data = args.value(QStringLiteral("nData")).toInt();
        e.type = args.value(QStringLiteral("nAddrType")).toInt();
        e.addr = args.value(QStringLiteral("nAddr")).toInt();
        uint8_t data = static_cast<uint8_t>(e.data);
        if (name == QLatin1String("SendDALICommand")) {
            const bool failed = m_fail.count({e.id, e.data}) > 0;
            e.ret = failed ? kNoAnswer
                           : m_link.SendDALICommand(static_cast<int16_t>(e.id), data, static_cast<int16_t>(e.type),
                                                    static_cast<int16_t>(e.addr), nullptr);
            // As the main view tells it; a command failed here never reached the terminal.
            args[QStringLiteral("bHandedOver")] = !failed && m_link.frameHandedOver();
        } else if (name == QLatin1String("ReceiveDALIData")) {
            e.ret = m_link.ReceiveDALIData(data, nullptr);
            args[QStringLiteral("nData")] = data;
        } else if (name == QLatin1String("SendDSICommand")) {
            e.ret = m_link.SendDSICommand(data);
            args[QStringLiteral("bHandedOver")] = m_link.frameHandedOver();
        }
        args[QStringLiteral("nRet")] = e.ret;
        m_events.push_back(e);
    }
    // The commands the page raised, without the receives.
    std::vector<Event> commands() const
    {
        std::vector<Event> out;
        for (const Event& e : m_events)
            if (e.name == QLatin1String("SendDALICommand"))
                out.push_back(e);
        return out;
    }
    template <class T>
    static T* ctl(QWidget* page, const char* name)
    {
        T* w = page->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static QStringList column(QWidget* page, const char* list, int c)
    {
        QStringList out;
        auto* tree = ctl<QTreeWidget>(page, list);
        for (int r = 0; r < tree->topLevelItemCount(); ++r)
            out << tree->topLevelItem(r)->text(c);
        return out;
    }
    static void clickRow(QWidget* page, const char* list, int row)
    {
        auto* tree = ctl<QTreeWidget>(page, list);
        tree->setCurrentItem(tree->topLevelItem(row));
        emit tree->itemClicked(tree->topLevelItem(row), 0);
    }

    std::vector<Event> m_events;
    std::set<std::pair<int, int>> m_fail;   // (command id, data)
    int m_mode = 0;
    forms::ScopedMsgBoxAnswer m_answers;
};

} // namespace tvk::test
