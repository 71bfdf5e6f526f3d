#pragma once
// A tool window opened on the in-process simulated station, the way the shell opens it: created,
// shown, then RefreshData with the device node, the device object and the Params text. The reboot
// wait and the mapping step are recorded instead of run.
#include <functional>
#include <memory>
#include <vector>
#include <QAbstractButton>
#include <QLineEdit>
#include <QString>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "app/tools/ToolControls.h"
#include "app/tools/ToolWindow.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/MsgBox.h"
#include "platform/registry/RegAccess.h"
#include "platform/xml/Xml.h"
#include "sim/lib/SimDeviceObj.h"
#include "sim/lib/Station.h"
#include "support/TempDir.h"
#include "viewkit/Params.h"

namespace tvk::test {

inline std::vector<int>& recordedWaits()
{
    static std::vector<int> waits;
    return waits;
}

inline int& mappingCalls()
{
    static int calls = 0;
    return calls;
}

class ToolTest : public testing::Test {
protected:
    void SetUp() override
    {
        LanguageHelper().SetThreadLanguage(7, 1);
        recordedWaits().clear();
        mappingCalls() = 0;
        m_previousWait = tools::ToolWindow::setWaitFunction([](int ms) { recordedWaits().push_back(ms); });
        m_previousMapping = tools::setMappingFunction([] { ++mappingCalls(); });
    }

    void TearDown() override
    {
        m_window.reset();
        tools::ToolWindow::setWaitFunction(m_previousWait);
        tools::setMappingFunction(m_previousMapping);
        LanguageHelper().SetThreadLanguage(7, 1);
    }

    void loadStation(const QString& file)
    {
        m_dev = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_STATIONS_DIR "/") + file);
    }

    void stationFromXml(const QString& text)
    {
        QString error;
        std::shared_ptr<sim::Station> s(sim::Station::fromXml(text, &error).release());
        ASSERT_TRUE(s) << error.toStdString();
        m_dev = std::make_shared<sim::SimDeviceObj>(s);
    }

    sim::Station& station() { return m_dev->station(); }

    uint16_t reg(int position, int table, int r)
    {
        uint16_t v = 0;
        EXPECT_TRUE(station().peek(position, table, r, v)) << "T" << table << " R" << r;
        return v;
    }

    // A coupler's Device node (Name, Pos 0) in a Devices list.
    xml::Node couplerNode(const QString& name = QStringLiteral("HV3880-0000"))
    {
        m_doc = std::make_shared<xml::Document>();
        xml::Node devices = m_doc->createRoot(QStringLiteral("Devices"));
        xml::Node d = devices.appendElement(QStringLiteral("Device"));
        d.setAttribute(QStringLiteral("Name"), name);
        d.setAttribute(QStringLiteral("Pos"), QStringLiteral("0"));
        return d;
    }

    // Creates the window, shows it and calls RefreshData; offline when online is false.
    template <class W>
    W* open(xml::Node node, const QString& userData = QStringLiteral("0"), bool online = true)
    {
        auto* w = new W;
        m_window.reset(w);
        w->show();
        Params p;
        p.LanguageId = LanguageHelper::current();
        p.UserData = userData;
        QVariant params = p.fullText();
        DevComPtr dev = online ? DevComPtr(m_dev) : DevComPtr();
        w->RefreshData(node, dev, params);
        return w;
    }

    template <class T = QWidget>
    T* control(const QString& base, int index = -1)
    {
        T* c = forms::findControl<T>(m_window.get(), base, index);
        EXPECT_NE(c, nullptr) << base.toStdString() << " " << index;
        return c;
    }

    void click(const QString& name) { control<QAbstractButton>(name)->click(); }

    // Types into a field as a user does: the old text selected and replaced (or deleted, for an
    // empty text), then Return, which ends the editing.
    void typeInto(const QString& name, int index, const QString& text)
    {
        auto* field = control<QLineEdit>(name, index);
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Opens the cell's editor in the grid as a user does, types the text (an empty text deletes the
    // old one) and presses Enter, which commits it. The editor is given back before Enter when
    // `beforeEnter` is set, so that a test can let time pass while the user types.
    void typeIntoCell(QTableView* grid, int row, int column, const QString& text,
                      const std::function<void(QLineEdit*)>& beforeEnter = {})
    {
        const QModelIndex index = grid->model()->index(row, column);
        grid->setCurrentIndex(index);
        grid->edit(index);
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(index));
        ASSERT_NE(editor, nullptr) << "no editor for row " << row << " column " << column;
        editor->selectAll();
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Backspace);
        else
            QTest::keyClicks(editor, text);
        if (beforeEnter)
            beforeEnter(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();   // the grid commits the editor's text after the key
    }

    // Calls of a method whose table (or channel) is the given one.
    int callsOf(const QString& method, int table = -1)
    {
        int n = 0;
        for (const auto& c : m_dev->callsOf(method))
            n += (table < 0 || c.tableOrChannel == table) ? 1 : 0;
        return n;
    }

    // The commands written to the command table 99, in order.
    std::vector<int> commands()
    {
        std::vector<int> list;
        for (const auto& c : m_dev->callsOf(QStringLiteral("RegSyncWriteReq")))
            if (c.tableOrChannel == 99 && !c.data.empty())
                list.push_back(c.data[0]);
        return list;
    }

    ScopedRegistry m_registry;
    std::shared_ptr<sim::SimDeviceObj> m_dev;
    std::shared_ptr<xml::Document> m_doc;
    std::unique_ptr<QWidget> m_window;
    tools::ToolWindow::WaitFunction m_previousWait;
    tools::MappingFunction m_previousMapping = nullptr;
};

} // namespace tvk::test
