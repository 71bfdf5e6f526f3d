#pragma once
// A script run or dialog on the in-process simulated station (the tool windows' fixture: the demo
// station or one given as text, the registry in a temporary folder), message boxes answered by the
// test, file choices from a list of paths.
#include <deque>
#include <functional>
#include <memory>
#include <vector>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QString>

#include "app/core/Globals.h"
#include "app/core/clsCommon.h"
#include "app/tools/scripts/ScriptDialogBase.h"
#include "app/tools/scripts/frmScriptInitCoupler.h"
#include "app/tools/scripts/frmScriptInitTerm.h"
#include "tools/ToolFixture.h"

namespace tvk::test {

class ScriptTest : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        m_previousHook = tools::scripts::ScriptDialogBase::setFileDialogHook(
            [this](const QString& title, const QString& folder, const QString& filter,
                   const QStringList& places) -> std::optional<QString> {
                m_choices.push_back({title, folder, filter, places});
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
        ToolTest::TearDown();
        tools::scripts::ScriptDialogBase::setFileDialogHook(m_previousHook);
        forms::MsgBox::setHook({});
        app::clsCommon::instance().setAccessLevel(2);
        app::globals().gobjService.reset();
        LanguageHelper().SetThreadLanguage(7, 1);
    }

    void demoStation() { loadStation(QStringLiteral("demo.xml")); }

    // A script file in the temporary folder.
    QString scriptFile(const QString& text, const QString& name = QStringLiteral("script.xml"))
    {
        const QString path = m_dir.path() + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        return path;
    }

    // The two Script-Init dialogs, named, each opened as the shell opens it (no file chosen yet).
    struct Dialog {
        const char* name;
        std::function<tools::scripts::ScriptDialogBase*()> open;
    };
    std::vector<Dialog> bothDialogs()
    {
        return {{"coupler", [this] { return open<tools::scripts::frmScriptInitCoupler>(std::nullopt); }},
                {"terminal", [this] { return open<tools::scripts::frmScriptInitTerm>(std::nullopt); }}};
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
        loaded(w);
        return w;
    }

    // Waits, a bounded time, until the file chosen last has been read beside the window.
    static void loaded(tools::scripts::ScriptDialogBase* w)
    {
        EXPECT_TRUE(QTest::qWaitFor([w] { return !w->isLoading(); }, 30000)) << "the script is read";
    }

    // Select..., and the file chosen read.
    static void choose(tools::scripts::ScriptDialogBase* w)
    {
        w->cmdBrowse_Click();
        loaded(w);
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

    // The log box's lines as the runs write them (CR LF line ends).
    QString logOf(tools::scripts::ScriptDialogBase* w) const
    {
        QString t = w->logText();
        return t.replace(u'\n', QStringLiteral("\r\n"));
    }

    struct Choice {
        QString title, folder, filter;
        QStringList places;
    };
    QTemporaryDir m_dir;
    std::deque<QString> m_paths;
    std::vector<Choice> m_choices;
    QStringList m_messages;
    forms::MsgBox::Result m_answer = forms::MsgBox::Result::No;
    tools::scripts::ScriptDialogBase::FileDialogHook m_previousHook;
};

} // namespace tvk::test
