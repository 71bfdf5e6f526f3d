// The file dialogs as the program's own windows open them, in German and in English: each offers its
// own places in the side bar under names that tell them apart, Tab reaches the side bar, a save is
// proposed in the data folder and never in the installation, and nothing of a dialog is written
// into the settings Qt keeps for every program of the user (QtProject.conf) or shown by the next.
#include <functional>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include "ProgramSession.h"
#include "app/tools/RegisterTools.h"
#include "support/SimProcess.h"

namespace tvk::test {

namespace {

// What a file dialog showed.
struct SeenDialog {
    bool shown = false;
    QString folder;
    QString fileName;                        // the name proposed in its file field
    QList<QPair<QString, QString>> places;   // the side bar: name, folder
    bool tabReachesSideBar = false;
    bool sideBarFramed = false;   // in the highlight colour while it has the focus
    QString markedPlace;          // the side bar's selected row as the dialog opens
    QString currentPlace;         // the side bar's current row once Tab reached it
    QString folderAfterTab;
    QString folderAfterDown;      // after Down in the side bar
    QString title;                // the window's title
    QStringList filters;          // its file type names
    QString cancelText;           // its own button's text

    QString placeNamed(const QString& name) const
    {
        for (const auto& [n, folder] : places) {
            if (n == name)
                return folder;
        }
        return {};
    }
    bool offers(const QString& folder) const
    {
        for (const auto& place : places) {
            if (place.second == folder)
                return true;
        }
        return false;
    }
    QStringList names() const
    {
        QStringList list;
        for (const auto& place : places)
            list << place.first;
        return list;
    }
};

// Runs `open`, which shows a file dialog; looks at the dialog once its folder is read, presses Tab
// through it from its file field, and answers it with `choose` (a file: accepted; empty: cancelled).
SeenDialog whenDialog(const std::function<void()>& open, const QString& choose = QString())
{
    SeenDialog seen;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || seen.shown)
            return;
        poll.stop();
        seen.shown = true;
        QApplication::setActiveWindow(dialog);
        QTest::qWait(300);   // the folder read and its places named
        seen.folder = QDir(dialog->directory()).absolutePath();
        seen.title = dialog->windowTitle();
        seen.filters = dialog->nameFilters();
        if (auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
            if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel))
                seen.cancelText = cancel->text();
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            seen.fileName = name->text();
        if (auto* bar = dialog->findChild<QListView*>(QStringLiteral("sidebar"))) {
            for (int row = 0; row < bar->model()->rowCount(); ++row) {
                const QModelIndex index = bar->model()->index(row, 0);
                seen.places.append({index.data().toString(), index.data(Qt::UserRole + 1).toUrl().toLocalFile()});
            }
            const QModelIndexList marked = bar->selectionModel()->selectedIndexes();
            seen.markedPlace = marked.size() == 1 ? marked.first().data().toString() : QString();
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                name->setFocus(Qt::OtherFocusReason);
                for (int i = 0; i < 20 && !seen.tabReachesSideBar; ++i) {
                    QWidget* focus = QApplication::focusWidget();
                    QTest::keyClick(focus ? focus : dialog, Qt::Key_Tab);
                    seen.tabReachesSideBar = QApplication::focusWidget() == bar;
                }
                if (seen.tabReachesSideBar) {
                    QTest::qWait(50);
                    const QImage shown = bar->grab().toImage();
                    const QColor highlight = bar->palette().color(QPalette::Highlight);
                    seen.sideBarFramed = shown.pixelColor(0, shown.height() / 2) == highlight
                                         && shown.pixelColor(1, shown.height() / 2) == highlight;
                    seen.currentPlace = bar->currentIndex().data().toString();
                    seen.folderAfterTab = QDir(dialog->directory()).absolutePath();
                    QTest::keyClick(bar, Qt::Key_Down);
                    QTest::qWait(50);
                    seen.folderAfterDown = QDir(dialog->directory()).absolutePath();
                }
            }
        }
        if (choose.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(choose);
            QMetaObject::invokeMethod(dialog, "accept");
        }
    });
    poll.start();
    open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.shown && !qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); },
                                10000))
        << "no file dialog came up and closed again within 10 s";
    return seen;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

class FileDialogs : public testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() { ProgramSession::loadComponentLibraries(); }

    void SetUp() override
    {
        // The user's own Qt settings, with a place of another program's dialog in them.
        QDir().mkpath(m_elsewhere);
        m_userQtSettings = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/QtProject.conf");
        QFile f(m_userQtSettings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("[FileDialog]\nshortcuts=file:, " + QUrl::fromLocalFile(m_elsewhere).toString() + "\nviewMode=Detail\n").toUtf8());
        f.close();
        m_before = fileBytes(m_userQtSettings);
        tools::registerToolWindows();
    }
    void TearDown() override
    {
        EXPECT_EQ(fileBytes(m_userQtSettings), m_before) << "the user's Qt settings are left as they were";
        tools::unregisterToolWindows();
        QFile::remove(m_userQtSettings);
    }

    bool german() const { return QLatin1String(GetParam()) == QLatin1String("0"); }
    QString pick(const char* german, const char* english) const { return QLatin1String(this->german() ? german : english); }

    void start(ProgramSession& session)
    {
        session.environment().setMachineValue(QStringLiteral("Language"), QLatin1String(GetParam()));
        ASSERT_NO_FATAL_FAILURE(session.start());
        session.window()->resize(1280, 800);
    }
    void trigger(ProgramSession& session, const char* action)
    {
        auto* item = session.window()->findChild<QAction*>(QLatin1String(action));
        ASSERT_TRUE(item) << action;
        ASSERT_TRUE(item->isEnabled()) << action;
        item->trigger();
    }

    QString m_elsewhere = QDir::tempPath() + QStringLiteral("/tarvik-elsewhere");
    QString m_userQtSettings;
    QByteArray m_before;
};

TEST_P(FileDialogs, TheTerminalScriptChoiceNamesTheUsersAndTheShippedScriptsApart)
{
    SimProcess sim(QStringLiteral("demo.xml"));
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    ProgramSession session(serialChannelTo(sim));
    ASSERT_NO_FATAL_FAILURE(start(session));
    ASSERT_NO_FATAL_FAILURE(session.login());

    const SeenDialog seen = whenDialog([&] { trigger(session, "mnuOnlineTerminalItem_0"); });
    ASSERT_TRUE(seen.shown);
    const QString mine = session.dataFolder() + QStringLiteral("/Scripts/Terminal");
    EXPECT_EQ(seen.folder, mine);
    EXPECT_EQ(seen.placeNamed(pick("Terminal (eigene)", "Terminal (mine)")), mine) << seen.names().join(u'|').toStdString();
    EXPECT_EQ(seen.placeNamed(pick("Terminal (Beispiele)", "Terminal (samples)")),
              QDir(session.programFolder() + QStringLiteral("/Scripts/Terminal")).absolutePath())
        << seen.names().join(u'|').toStdString();
    EXPECT_EQ(seen.names().count(QStringLiteral("Terminal")), 0) << seen.names().join(u'|').toStdString();
    // The title and the type name are the string table's, which holds them in English only; the
    // dialog's own texts follow the interface's language.
    EXPECT_EQ(seen.title, QStringLiteral("Select a script-file"));
    EXPECT_EQ(seen.filters, QStringList{QStringLiteral("Terminal XML Script (*.xml *.XML)")});
    EXPECT_EQ(QString(seen.cancelText).remove(u'&'), pick("Abbrechen", "Cancel"));
    EXPECT_TRUE(seen.offers(session.dataFolder()));
    EXPECT_EQ(seen.places.size(), 5) << seen.names().join(u'|').toStdString();
    EXPECT_TRUE(seen.tabReachesSideBar);

    EXPECT_FALSE(seen.offers(m_elsewhere)) << "another program's place";
}

// "Conversion of script files": the choice of an old script opens in the data folder with the
// shipped sample of its kind beside it, and after a shipped script was opened the save proposes
// the data folder, not the installation's folder of the sample. No dialog shows another's places.
TEST_P(FileDialogs, TheConversionOffersTheSamplesAndSavesIntoTheDataFolder)
{
    ProgramSession session;
    ASSERT_NO_FATAL_FAILURE(start(session));
    trigger(session, "mnuOnlineItem_16");
    QWidget* conversion = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("frmScript") && w->isVisible())
                conversion = w;
        }
        return conversion != nullptr;
    }, 5000)) << "the conversion of script files (frmScript) did not show within 5 s";
    ASSERT_TRUE(conversion);
    const auto click = [conversion](const char* name) {
        return [conversion, name] {
            auto* button = conversion->findChild<QAbstractButton*>(QLatin1String(name));
            ASSERT_TRUE(button) << name;
            button->click();
        };
    };
    const QString shipped = QDir(session.programFolder() + QStringLiteral("/Scripts")).absolutePath();

    const SeenDialog coupler = whenDialog(click("cmdCSIOeffnen"));
    ASSERT_TRUE(coupler.shown);
    // What is German in a German interface: the dialog's own texts, the side bar's names and the
    // titles the conversion gives; the type names stay as the scripts' own ("Coupler Script Ini").
    EXPECT_EQ(coupler.title, german() ? QString::fromUtf8("Koppler-Skriptdatei öffnen") : QStringLiteral("Open Coupler Script File"));
    EXPECT_EQ(QString(coupler.cancelText).remove(u'&'), pick("Abbrechen", "Cancel"));
    EXPECT_EQ(coupler.filters, QStringList{QStringLiteral("Coupler Script Ini(*.csi)")});
    EXPECT_EQ(coupler.folder, session.dataFolder());
    EXPECT_EQ(coupler.placeNamed(pick("Koppler (Beispiele)", "Coupler (samples)")), shipped + QStringLiteral("/Coupler"))
        << coupler.names().join(u'|').toStdString();
    EXPECT_FALSE(coupler.offers(m_elsewhere)) << "another program's place";
    EXPECT_TRUE(coupler.offers(session.dataFolder()));
    EXPECT_TRUE(coupler.tabReachesSideBar);

    const SeenDialog terminal =
        whenDialog(click("cmdTSIOeffnen"), shipped + QStringLiteral("/Terminal/DemoQT2752.tsi"));
    ASSERT_TRUE(terminal.shown);
    EXPECT_EQ(terminal.placeNamed(pick("Terminal (Beispiele)", "Terminal (samples)")), shipped + QStringLiteral("/Terminal"));
    auto* text = conversion->findChild<QPlainTextEdit*>(QStringLiteral("richtxtInit"));
    ASSERT_TRUE(text);
    ASSERT_TRUE(QTest::qWaitFor([text] { return text->toPlainText().contains(QStringLiteral("DemoQT2752")); }, 5000))
        << "the shipped script was opened";
    EXPECT_TRUE(terminal.placeNamed(pick("Koppler (Beispiele)", "Coupler (samples)")).isEmpty())
        << "the coupler choice's place is its own";

    const SeenDialog save = whenDialog(click("cmdTSISpeichern"));
    ASSERT_TRUE(save.shown);
    EXPECT_EQ(save.folder, session.dataFolder()) << "never the installation's Scripts/Terminal";
    EXPECT_TRUE(save.placeNamed(pick("Terminal (Beispiele)", "Terminal (samples)")).isEmpty());
    conversion->close();
}

INSTANTIATE_TEST_SUITE_P(Languages, FileDialogs, testing::Values("0", "1"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(QLatin1String(info.param) == QLatin1String("0") ? "German" : "English");
                         });

} // namespace

} // namespace tvk::test
