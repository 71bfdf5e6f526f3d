#pragma once
// A script run or dialog on the in-process simulated station: the demo station or one given as
// text, the registry in a temporary folder, message boxes answered by the test, file choices from
// a list of paths.
#include <deque>
#include <memory>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QString>

#include <gtest/gtest.h>

#include "app/shell/Globals.h"
#include "app/shell/clsCommon.h"
#include "app/tools/scripts/ScriptDialogBase.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/MsgBox.h"
#include "platform/registry/RegAccess.h"
#include "sim/lib/SimDeviceObj.h"
#include "sim/lib/Station.h"
#include "support/TempDir.h"

namespace tvk::test {

class ScriptTest : public testing::Test {
protected:
    void SetUp() override
    {
        LanguageHelper().SetThreadLanguage(7, 1);
        m_previousHook = tools::scripts::ScriptDialogBase::setFileDialogHook(
            [this](const QString& title, const QString& folder, const QString& filter) -> std::optional<QString> {
                m_choices.push_back({title, folder, filter});
                if (m_paths.empty())
                    return std::nullopt;
                const QString p = m_paths.front();
                m_paths.pop_front();
                return p;
            });
        forms::MsgBox::setHook([this](const QString& text, const QString& title, forms::MsgBox::Icon,
                                      forms::MsgBox::Buttons) -> std::optional<forms::MsgBox::Result> {
            m_messages.push_back(title + QStringLiteral(": ") + text);
            return m_answer;
        });
    }

    void TearDown() override
    {
        m_window.reset();
        tools::scripts::ScriptDialogBase::setFileDialogHook(m_previousHook);
        forms::MsgBox::setHook({});
        app::clsCommon::instance().setAccessLevel(2);
        app::globals().gobjService.reset();
        LanguageHelper().SetThreadLanguage(7, 1);
    }

    void demoStation() { m_dev = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_STATIONS_DIR "/demo.xml")); }

    void stationFromXml(const QString& text)
    {
        QString error;
        std::shared_ptr<sim::Station> s(sim::Station::fromXml(text, &error).release());
        ASSERT_TRUE(s) << error.toStdString();
        m_dev = std::make_shared<sim::SimDeviceObj>(s);
    }

    sim::Station& station() { return m_dev->station(); }

    int reg(int position, int table, int r)
    {
        uint16_t v = 0;
        return station().peek(position, table, r, v) ? v : -1;
    }

    // A script file in the temporary folder.
    QString scriptFile(const QString& text, const QString& name = QStringLiteral("script.xml"))
    {
        const QString path = m_dir.path() + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        return path;
    }

    // Creates the dialog and opens it as the shell does, the file choice answering with path.
    template <class W>
    W* open(const std::optional<QString>& path)
    {
        if (path)
            m_paths.push_back(*path);
        auto* w = new W;
        m_window.reset(w);
        xml::Node none;
        DevComPtr dev = m_dev;
        QVariant data;
        w->RefreshData(none, dev, data);
        return w;
    }

    // Presses Start and waits for the run's end.
    bool start(tools::scripts::ScriptDialogBase* w)
    {
        QSignalSpy spy(w, &tools::scripts::ScriptDialogBase::runFinished);
        control<QAbstractButton>(QStringLiteral("cmdScriptStart"))->click();
        if (spy.isEmpty())
            EXPECT_TRUE(spy.wait(10000)) << "the run ends";
        return !spy.isEmpty() && spy.first().first().toBool();
    }

    template <class T = QWidget>
    T* control(const QString& name)
    {
        T* c = m_window->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }

    // The log box's lines as the runs write them (CR LF line ends).
    QString logOf(tools::scripts::ScriptDialogBase* w) const
    {
        QString t = w->logText();
        return t.replace(u'\n', QStringLiteral("\r\n"));
    }

    struct Choice {
        QString title, folder, filter;
    };
    ScopedRegistry m_registry;
    QTemporaryDir m_dir;
    std::shared_ptr<sim::SimDeviceObj> m_dev;
    std::unique_ptr<tools::ToolWindow> m_window;
    std::deque<QString> m_paths;
    std::vector<Choice> m_choices;
    QStringList m_messages;
    forms::MsgBox::Result m_answer = forms::MsgBox::Result::No;
    tools::scripts::ScriptDialogBase::FileDialogHook m_previousHook;
};

} // namespace tvk::test
