// The about box: captions, the version line, the system information button by what the PATH offers,
// and the version report it opens.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "MainWindowSupport.h"
#include "app/shell/ProgramVersion.h"
#include "app/shell/frmAbout.h"
#include "app/shell/frmMain.h"
#include "app/shell/frmVersionsNummer.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/MsgBox.h"

using tvk::app::frmAbout;

namespace {

// Sets PATH for the lifetime of the object.
class ScopedPath {
public:
    // The old value is read in the initialiser list, before the body overwrites PATH; the
    // destructor puts it back, so nested objects must end in reverse order.
    explicit ScopedPath(const QString& path) : m_old(qgetenv("PATH")) { qputenv("PATH", path.toLocal8Bit()); }
    ~ScopedPath() { qputenv("PATH", m_old); }

private:
    QByteArray m_old;
};

// T can't be deduced from the arguments, so each caller names the widget type it expects.
template <typename T>
T* control(QWidget& root, const char* name)
{
    return tvk::forms::findControl<T>(&root, QString::fromLatin1(name));
}

// The four numbers all differ, so a swapped part, or the 7 slipping into the line, would show in
// the text.
TEST(AboutBox, VersionLine)
{
    tvk::version::ComponentVersion v;
    v.major = 4;
    v.minor = 3;
    v.build = 7;   // not shown: the line has 0 in its place
    v.revision = 91;
    EXPECT_EQ(tvk::app::versionCaption(v), QStringLiteral("Version:    4.3.0.91"));
}

TEST(AboutBox, CaptionsAndTextsInBothLanguages)
{
    tvk::test::MainWindowEnvironment env;
    // The braces matter: with round brackets this would declare a function, and PATH would stay as
    // it was.
    ScopedPath path{QString()};
    const tvk::version::ComponentVersion program = tvk::app::programVersion();
    for (int language : {7, 9}) {
        // Set before the form is built, so that its texts are made under this language; both
        // passes expect the same captions.
        tvk::LanguageHelper().SetThreadLanguage(language, 1);
        frmAbout about;
        EXPECT_EQ(about.windowTitle(), QStringLiteral("About Tarvik"));
        EXPECT_EQ(control<QPushButton>(about, "cmdOK")->text(), QStringLiteral("&OK"));
        EXPECT_EQ(control<QPushButton>(about, "cmdSysInfo")->text(), QStringLiteral("&System..."));
        EXPECT_EQ(control<QPushButton>(about, "cmdVersion")->text(), QStringLiteral("Resource Report"));
        // Each arg() fills the lowest marker left, so major, minor and revision land in that order
        // around the fixed 0.
        EXPECT_EQ(control<QLabel>(about, "lblVersion")->text(),
                  QStringLiteral("Version:    %1.%2.0.%3").arg(program.major).arg(program.minor).arg(program.revision));
        EXPECT_EQ(control<QLabel>(about, "lblTitle")->text(),
                  QStringLiteral("Tarvik\nConfiguration- and diagnostic software"));
        EXPECT_FALSE(control<QLabel>(about, "lblDescription")->text().isEmpty());
    }
    EXPECT_EQ(program.major, 4) << "the program's version is the project's";
}

TEST(AboutBox, SystemButtonOnlyWithAProgramOnThePath)
{
    tvk::test::MainWindowEnvironment env;
    {
        // The block ends this empty PATH, and the message box helpers, before the second half sets
        // its own.
        ScopedPath path{QString()};
        frmAbout about;
        // A child's isVisible() is false until its window is shown, so without this the next check
        // would pass for any button.
        about.show();
        EXPECT_FALSE(control<QPushButton>(about, "cmdSysInfo")->isVisible());
        // Nothing to start: the message, and nothing runs.
        tvk::forms::ScopedMsgBoxAnswer answers;
        tvk::forms::MsgBoxRecorder recorder;
        about.cmdSysInfo_Click();
        ASSERT_EQ(recorder.messages().size(), 1);
        EXPECT_EQ(recorder.messages().first().text, QStringLiteral("System Information Is Unavailable At This Time"));
    }
    QTemporaryDir bin;
    const QString marker = bin.path() + QStringLiteral("/started");
    QFile program(bin.path() + QStringLiteral("/hardinfo"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    // The script creates the marker by shell redirection alone, so it needs no other program from
    // a PATH that holds just this folder.
    program.write(QStringLiteral("#!/bin/sh\n: > '%1'\n").arg(marker).toUtf8());
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ScopedPath path(bin.path());
    frmAbout about;
    about.show();
    EXPECT_TRUE(control<QPushButton>(about, "cmdSysInfo")->isVisible());
    // The full path is compared, so a program of the same name installed on the machine can't
    // satisfy the check.
    EXPECT_EQ(about.systemInfoProgram(), program.fileName());
    control<QPushButton>(about, "cmdSysInfo")->click();
    QElapsedTimer waited;
    waited.start();
    // The start is asynchronous: events run until the marker appears, for about three seconds at
    // most, and the check below reports a timeout.
    while (!QFile::exists(marker) && waited.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(QFile::exists(marker)) << "the program was started";
}

TEST(AboutBox, OpensFromTheMenuAndOpensTheVersionReport)
{
    tvk::test::MainWindowEnvironment env;
    tvk::app::frmMain window;
    window.MDIForm_Load();

    QStringList opened;
    // The about box opens modal; inside it, the version report opens modal over it.
    QTimer::singleShot(0, [&opened] {
        QWidget* about = QApplication::activeModalWidget();
        ASSERT_TRUE(about);
        opened << about->objectName();
        // The same pattern one level deeper: queued first, because the click on cmdVersion returns
        // only once the report is closed.
        QTimer::singleShot(0, [&opened] {
            QWidget* report = QApplication::activeModalWidget();
            ASSERT_TRUE(report);
            opened << report->objectName();
            report->close();
        });
        tvk::forms::findControl<QPushButton>(about, QStringLiteral("cmdVersion"))->click();
        opened << QApplication::activeModalWidget()->objectName();   // back to the about box
        // Closing the about box lets the toolbar call below return.
        tvk::forms::findControl<QPushButton>(about, QStringLiteral("cmdOK"))->click();
    });
    window.tbToolBar_ButtonClick(QStringLiteral("Info"));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("frmAbout"), QStringLiteral("frmVersionsNummer"),
                                   QStringLiteral("frmAbout")}));
    EXPECT_FALSE(QApplication::activeModalWidget());
}

} // namespace
