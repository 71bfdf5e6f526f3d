// The process data window against the simulated demo station: live inputs, output edits, formats,
// process-image selection, failed reads and the exit button.
#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QTest>

#include "ToolFixture.h"
#include "app/tools/ProcessImageModel.h"
#include "app/tools/frmProcData.h"
#include "app/tools/rules/ProcessDataFormats.h"
#include "sim/lib/LiveProcessImages.h"

using namespace tvk;
using namespace tvk::test;
using tvk::forms::ScopedMsgBoxAnswer;
using tvk::tools::frmProcData;

namespace {

class ProcData : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        loadStation(QStringLiteral("demo.xml"));
    }

    frmProcData* openView(bool online = true)
    {
        auto* w = open<frmProcData>(couplerNode(), QStringLiteral("0"), online);
        w->timer()->stop();   // the test drives the refresh
        return w;
    }

    bool edit(frmProcData* w, int row, const QString& text)
    {
        auto* model = w->outputModel();
        return model->setData(model->index(row, 1), text, Qt::EditRole);
    }
};

} // namespace

TEST_F(ProcData, InputGridFollowsTheStationsChangingInputs)
{
    auto* w = openView();
    station().advance(300);
    w->UploadProcData();
    auto* in = w->inputModel();
    const int32_t first = in->value(0);
    EXPECT_EQ(first, reg(0, 114, 0));
    EXPECT_NE(first, 0) << "the first channel word ramps";
    station().advance(200);
    w->UploadProcData();
    EXPECT_EQ(in->value(0), reg(0, 114, 0));
    EXPECT_NE(in->value(0), first);
    EXPECT_EQ(in->text(0), tools::ProcessDataFormats::format(0, reg(0, 114, 0)));
    // Only the rows that show are read.
    const auto reads = m_dev->callsOf(QStringLiteral("VbRegSyncReadReq"));
    ASSERT_FALSE(reads.empty());
    EXPECT_LT(reads.back().count, 256);
    EXPECT_GT(reads.back().count, 0);
    EXPECT_FALSE(in->isRead(255));
}

TEST_F(ProcData, TheTimerRefreshesEveryHundredMilliseconds)
{
    auto* w = open<frmProcData>(couplerNode());
    EXPECT_TRUE(w->timer()->isActive());
    EXPECT_EQ(w->timer()->interval(), frmProcData::kFirstTickMs);
    station().advance(500);
    EXPECT_TRUE(QTest::qWaitFor([w] { return w->timer()->interval() == frmProcData::kRefreshMs; }, 3000));
    EXPECT_EQ(w->inputModel()->value(0), reg(0, 114, 0));
}

TEST_F(ProcData, OutputEditReachesTableOneHundredTen)
{
    auto* w = openView();
    w->UploadProcData();
    ScopedMsgBoxAnswer answers;
    EXPECT_TRUE(edit(w, 0, QStringLiteral("1F4")));
    EXPECT_EQ(reg(0, 110, 0), 500);
    // The simulated station puts image 1 on its terminals as the mapping lays them out: row 0
    // holds the PWM's two channels of a byte each.
    auto* images = station().extension<sim::LiveProcessImages>();
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->outputs(4), (std::vector<uint16_t>{0xF4, 0x01}));

    auto* format = control<QComboBox>(QStringLiteral("comboDataTyp1"));
    format->setCurrentIndex(tools::ProcessDataFormats::Integer16);
    EXPECT_TRUE(edit(w, 3, QStringLiteral("-1")));
    EXPECT_EQ(reg(0, 110, 3), 65535);
    format->setCurrentIndex(tools::ProcessDataFormats::Unsigned16);
    EXPECT_TRUE(edit(w, 3, QStringLiteral("70000")));
    EXPECT_EQ(reg(0, 110, 3), 4464);
    EXPECT_TRUE(answers.messages().isEmpty());
}

TEST_F(ProcData, RefusedEditKeepsTheValueAndWritesNothing)
{
    auto* w = openView();
    control<QComboBox>(QStringLiteral("comboDataTyp1"))->setCurrentIndex(tools::ProcessDataFormats::Binary);
    ScopedMsgBoxAnswer answers;
    m_dev->clearCalls();
    EXPECT_FALSE(edit(w, 0, QStringLiteral("12")));
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(answers.messages()[0].text, frmProcData::refusedText());
    EXPECT_EQ(callsOf(QStringLiteral("VbRegSyncWriteReq")), 0);

    // A failed write is reported and the cell keeps its value.
    control<QComboBox>(QStringLiteral("comboDataTyp1"))->setCurrentIndex(tools::ProcessDataFormats::Unsigned16);
    m_dev->failNext(QStringLiteral("VbRegSyncWriteReq"), ComErrTimeout1);
    EXPECT_FALSE(edit(w, 0, QStringLiteral("5")));
    EXPECT_FALSE(control<QLabel>(QStringLiteral("lblState"))->text().isEmpty());
    EXPECT_EQ(reg(0, 110, 0), 0);
}

TEST_F(ProcData, AnEditWithoutValueIsToldOnlyWhenItFailsItsFormatsTest)
{
    using F = tools::ProcessDataFormats;
    const struct {
        int format;
        const char* text;
        bool told;   // the German message; otherwise the cell only gets its value back
    } cases[] = {
        {F::Integer16, "-", false},  {F::Integer16, "40000", false}, {F::Integer16, "", false},
        {F::Integer16, "1-", true},  {F::Unsigned16, "-5", true},    {F::Hexadecimal, "12G", true},
        {F::Binary, "12", true},
    };
    auto* w = openView();
    w->UploadProcData();
    const QString before = w->outputModel()->text(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in format " + std::to_string(c.format));
        control<QComboBox>(QStringLiteral("comboDataTyp1"))->setCurrentIndex(c.format);
        ScopedMsgBoxAnswer answers;
        m_dev->clearCalls();
        EXPECT_FALSE(edit(w, 2, QString::fromLatin1(c.text)));
        EXPECT_EQ(answers.messages().size(), c.told ? 1 : 0);
        EXPECT_EQ(callsOf(QStringLiteral("VbRegSyncWriteReq")), 0);
        control<QComboBox>(QStringLiteral("comboDataTyp1"))->setCurrentIndex(F::Hexadecimal);
        EXPECT_EQ(w->outputModel()->text(2), before);
    }
}

TEST_F(ProcData, ThirdProcessImageReadsTablesOneHundredSixteenAndTwelve)
{
    auto* w = openView();
    control<QComboBox>(QStringLiteral("cboProcImage"))->setCurrentIndex(2);
    m_dev->clearCalls();
    w->UploadProcData();
    const auto reads = m_dev->callsOf(QStringLiteral("VbRegSyncReadReq"));
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].tableOrChannel, 116);
    EXPECT_EQ(reads[1].tableOrChannel, 112);
    EXPECT_EQ(control<QComboBox>(QStringLiteral("cboProcImage"))->itemText(3), QStringLiteral("Process image 4"));
}

TEST_F(ProcData, FailedReadGreysTheRowsAndSaysSo)
{
    auto* w = openView();
    station().advance(300);
    w->UploadProcData();
    const int32_t shown = w->inputModel()->value(0);
    station().advance(300);
    m_dev->failNext(QStringLiteral("VbRegSyncReadReq"), ComErrTimeout1);
    w->UploadProcData();
    EXPECT_EQ(w->inputModel()->value(0), shown);
    EXPECT_EQ(w->inputModel()->data(w->inputModel()->index(0, 1), Qt::ForegroundRole).isValid(), true);
    EXPECT_FALSE(control<QLabel>(QStringLiteral("lblState"))->text().isEmpty());
    w->UploadProcData();
    EXPECT_TRUE(control<QLabel>(QStringLiteral("lblState"))->text().isEmpty());
    EXPECT_EQ(w->inputModel()->value(0), reg(0, 114, 0));
}

TEST_F(ProcData, OfflineNothingIsReadOrWritten)
{
    auto* w = openView(false);
    w->UploadProcData();
    EXPECT_FALSE(edit(w, 0, QStringLiteral("1")));
    EXPECT_TRUE(m_dev->calls().empty());
    EXPECT_EQ(w->inputModel()->text(0), QString());
}

TEST_F(ProcData, ExitClosesAtTheNextTick)
{
    auto* w = open<frmProcData>(couplerNode());
    ASSERT_TRUE(w->isVisible());
    click(QStringLiteral("cmdExit"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([w] { return !w->isVisible(); }, 3000));
}
