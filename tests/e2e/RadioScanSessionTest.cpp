// The radio master's scan tried on the shipped serial station as the README offers it: the login
// maps the process image (the coupler answers the online-monitoring word), so the view finds the
// terminal's control byte and the scan runs on the station and shows the slaves it found.
#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "ProgramSession.h"
#include "app/station/frmDocument.h"
#include "platform/forms/MsgBox.h"
#include "support/SimProcess.h"

namespace tvk::test {

TEST(RadioScanSession, TheRadioMasterOfTheSerialStationScansItsSlaves)
{
    ProgramSession::loadComponentLibraries();
    SimProcess sim(QStringLiteral("serial.xml"));
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    ProgramSession session(serialChannelTo(sim));
    ASSERT_NO_FATAL_FAILURE(session.start());
    ASSERT_NO_FATAL_FAILURE(session.login());
    QTreeWidgetItem* node = session.viewNode(QStringLiteral("TvkTerm.clsQV6771"), QStringLiteral("0"), 10);
    ASSERT_TRUE(node);
    session.doubleClick(node);
    const auto docs = session.viewDocuments();
    ASSERT_EQ(docs.size(), 1);
    QWidget* view = docs[0]->oControl();
    ASSERT_TRUE(view);

    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
    auto* scan = view->findChild<QAbstractButton*>(QStringLiteral("cmdScan"));
    ASSERT_TRUE(scan);
    scan->click();
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join(QLatin1Char(0x0a)).toStdString();
    // The scan waits for the terminal, then reads what it found: slaves 1, 3 and 5.
    auto* slaves = view->findChild<QLabel*>(QStringLiteral("lblNumberOfSlavesValue"));
    ASSERT_TRUE(slaves);
    EXPECT_TRUE(QTest::qWaitFor([scan] { return scan->isEnabled(); }, 15000));
    EXPECT_EQ(slaves->text(), QStringLiteral("3"));
    EXPECT_EQ(sim.peek(10, 0, 40), 0x0015) << "the station ran the scan";
}

} // namespace tvk::test
