// The declaration generator from the running program: log in to the simulated demo station, open
// the generator from the online menu, and save the declaration of the station's mapped process
// data, compared with its golden file (TARVIK_UPDATE_GOLDEN=1 writes it anew).
#include <QAbstractButton>
#include <QFile>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTemporaryDir>

#include "PlcVarsFixture.h"
#include "ProgramSession.h"
#include "app/station/frmDocument.h"
#include "platform/forms/MsgBox.h"
#include "support/SimProcess.h"

namespace tvk::test {

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(GeneratorSession, DemoStationDeclarationAfterLogin)
{
    ProgramSession::loadComponentLibraries();
    SimProcess sim(QStringLiteral("demo.xml"));
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    ProgramSession session(serialChannelTo(sim));
    ASSERT_NO_FATAL_FAILURE(session.start());
    ASSERT_NO_FATAL_FAILURE(session.login());

    // The online menu offers the generator; it opens in a document window and reads "test2b.xml".
    QAction* item = session.window()->menuItem(QStringLiteral("mnuOnlineItem"), 17);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(item->text(), QStringLiteral("P&LC Declaration-Generator..."));
    {
        forms::ScopedMsgBoxAnswer answers;
        ASSERT_TRUE(session.clickOnlineItem(17));
        EXPECT_TRUE(answers.messages().isEmpty()) << answers.texts().join(QLatin1Char('\n')).toStdString();
    }
    const QList<app::frmDocument*> docs = session.viewDocuments();
    ASSERT_EQ(docs.size(), 1);
    app::frmDocument* doc = docs.first();
    auto* grid = doc->findChild<QTableWidget*>(QStringLiteral("gridChannels"));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->rowCount(), 16) << "the digital bits of positions 1 to 3";
    for (const QString& line : session.reportLines())
        EXPECT_FALSE(line.contains(QStringLiteral("frmDocument"))) << line.toStdString();

    // Generate, then save as ".exp".
    doc->findChild<QTabWidget*>(QStringLiteral("SSTab1"))->setCurrentIndex(2);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.exp"));
    whenModalOpens([path](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        chooseFile(dialog, path);
    });
    QTest::mouseClick(doc->findChild<QAbstractButton*>(QStringLiteral("cmdEXP")), Qt::LeftButton);
    const QByteArray saved = readAll(path);
    ASSERT_FALSE(saved.isEmpty());

    const QString golden = QStringLiteral(TVK_PLCVARS_GOLDEN_DIR "/demo.exp");
    if (qEnvironmentVariableIntValue("TARVIK_UPDATE_GOLDEN") == 1) {
        QFile out(golden);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(saved);
    }
    EXPECT_EQ(saved, readAll(golden));

    // Cancel closes the document window.
    QTest::mouseClick(doc->findChild<QAbstractButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(session.viewDocuments().isEmpty());
    qunsetenv("TARVIK_SERIAL_DEVICE_1");
}

} // namespace

} // namespace tvk::test
