// The live views against the simulated station program on its serial line, in real time: the
// requests the line carries while a view is open (counted in the station's request log), and what
// the views show while the station is held silent by its `stall` command and when it answers again.
// The transfers run in the station's queue on a thread of their own, as in the program.
#include <algorithm>
#include <QAbstractItemView>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "NativeFixture.h"
#include "interfaces/HResult.h"
#include "native/cfgterm/HvCfgData.h"
#include "native/chan/ChanModule.h"
#include "native/chan/IoChView.h"
#include "native/chan/TraceView.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "platform/forms/MsgBox.h"
#include "support/Growth.h"
#include "support/SimProcess.h"
#include "support/SimSerial.h"
#include "viewkit/Params.h"

using namespace tvk;
using namespace tvk::native;

namespace {

class LiveStation : public test::NativeTest {
protected:
    void SetUp() override { DYN_CStation::setInline(false); }
    void TearDown() override
    {
        // What the queue still does for the views closed (zeros, the lease given back) ends first.
        QTest::qWait(200);
        if (m_serial)
            EXPECT_EQ(m_serial->PortClose(), ComErrNo);
        qunsetenv("TARVIK_SERIAL_DEVICE_7");
        DYN_CStation::setInline(true);
    }

    // demo.xml in the station program, reached on its serial line, scanned and mapped.
    void start(const QStringList& simArgs = {})
    {
        setChanDisplayFormat(kHex);
        m_sim = std::make_unique<test::SimProcess>(QStringLiteral("demo.xml"), simArgs);
        ASSERT_TRUE(m_sim->ok()) << m_sim->error().toStdString();
        ASSERT_TRUE(openSerialTo(*m_sim, 7, 300, m_serial));
        m_dev = m_serial;
        m_scan = std::make_unique<test::StationScan>(QStringLiteral(TVK_SHARE_DIR));
        m_station = m_scan->scan(m_serial.get());
        ASSERT_FALSE(m_station.isNull());
        forms::ScopedMsgBoxAnswer quiet;
        CHvCfgData data;
        ASSERT_EQ(data.refresh(m_station, m_dev).status, S_OK);
    }

    std::unique_ptr<CIoChView> openChannel(int pos, const QString& channel, int languageId)
    {
        Params p;
        p.LanguageId = languageId;
        p.UserData = channel;
        QVariant userData(p.fullText());
        auto view = std::make_unique<CIoChView>();
        xml::Node node = m_station.ownerDocument().selectSingleNode(QStringLiteral("//Device[@Pos='%1']").arg(pos));
        EXPECT_EQ(view->RefreshData(node, m_dev, userData).toInt(), S_OK);
        view->resize(700, 520);
        view->show();
        return view;
    }

    std::unique_ptr<CTraceView> openTrace()
    {
        auto view = std::make_unique<CTraceView>();
        xml::Node node = m_station;
        QVariant none;
        EXPECT_EQ(view->RefreshData(node, m_dev, none).toInt(), S_OK);
        view->resize(700, 700);
        view->show();
        return view;
    }

    std::unique_ptr<test::SimProcess> m_sim;
    std::shared_ptr<devcom::SerialDeviceObj> m_serial;
};

// One request of the station's request log: its time of day (ms) and what was asked.
struct Request {
    int ms = 0;
    QString what;
};

std::vector<Request> requestsOf(const QByteArray& log)
{
    // "12:34:56.789 serial: read pos 0 table 114 R0 count 4 -> ComErrNo"
    static const QRegularExpression line(QStringLiteral("^(\\d\\d):(\\d\\d):(\\d\\d)\\.(\\d\\d\\d) serial: (.*)$"));
    std::vector<Request> out;
    for (const QString& l : QString::fromUtf8(log).split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = line.match(l);
        if (!m.hasMatch())
            continue;
        int ms = ((m.captured(1).toInt() * 60 + m.captured(2).toInt()) * 60 + m.captured(3).toInt()) * 1000
                 + m.captured(4).toInt();
        if (!out.empty() && ms < out.back().ms)
            ms += 24 * 3600 * 1000;   // past midnight
        out.push_back({ms, m.captured(5)});
    }
    return out;
}

} // namespace

// A channel view open for some seconds on a coupler with online monitoring: the line carries the
// polls of the process images and, every 2.5 s, one lease command (its three requests: R1..R2, R0,
// the answer read), and nothing of the lease in between, because the station grants it. The engine
// runs on its own clock: the test waits the seconds it needs.
TEST_F(LiveStation, WithAViewOpenTheLineCarriesALeaseRenewalEveryTwoAndAHalfSecondsBetweenThePolls)
{
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("requests.log"));
    ASSERT_NO_FATAL_FAILURE(start({QStringLiteral("--log"), logPath}));
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    log.readAll();   // the scan's and the mapping's requests

    constexpr int kRunMs = 6500;   // the lease taken and renewed twice
    auto view = openChannel(2, QStringLiteral("2"), 9);
    ASSERT_TRUE(view->online());
    QTest::qWait(kRunMs);
    EXPECT_TRUE(m_sim->command(QStringLiteral("status")).contains(QRegularExpression(QStringLiteral("lease=[1-9]"))))
        << "the station holds the lease";
    const std::vector<Request> requests = requestsOf(log.readAll());
    view.reset();

    std::vector<int> leases;         // the time of each lease command
    std::vector<int> pollsBetween;   // polls between two lease commands
    QStringList others;              // requests of neither kind, or not answered
    int polls = 0, pollsSinceLease = 0;
    const QString leaseSteps[3] = {QStringLiteral("write pos 0 table 99 R1 count 2 -> ComErrNo"),
                                   QStringLiteral("write pos 0 table 99 R0 count 1 -> ComErrNo"),
                                   QStringLiteral("read pos 0 table 99 R0 count 3 -> ComErrNo")};
    for (size_t i = 0; i < requests.size(); ++i) {
        const QString& what = requests[i].what;
        if (what.contains(QLatin1String("table 99"))) {
            // A lease command is its three requests one after the other.
            ASSERT_LE(i + 3, requests.size()) << what.toStdString();
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(requests[i + size_t(k)].what, leaseSteps[k]) << "request " << i + size_t(k);
            if (!leases.empty())
                pollsBetween.push_back(pollsSinceLease);
            leases.push_back(requests[i].ms);
            pollsSinceLease = 0;
            i += 2;
            continue;
        }
        // The channel's outputs lie in table 110.
        const bool poll = what.startsWith(QLatin1String("read pos 0 table 110 ")) && what.endsWith(QLatin1String("-> ComErrNo"));
        polls += poll;
        pollsSinceLease += poll;
        const bool couplerTest = leases.empty() && what == QLatin1String("read pos 0 table 0 R244 count 1 -> ComErrNo");
        if (!poll && !couplerTest)
            others << what;
    }
    EXPECT_TRUE(others.isEmpty()) << "nothing else on the line: " << others.mid(0, 5).join(QLatin1String(" | ")).toStdString();
    ASSERT_GE(leases.size(), 3u) << "taken when the view opened, renewed every 2.5 s";
    EXPECT_LE(leases.size(), 4u) << "no lease request between renewals";
    // Renewed 2.5 s after the last one was granted, before the 3 s lease lapses.
    QStringList gaps;
    bool inTime = true;
    for (size_t k = 1; k < leases.size(); ++k) {
        const int gap = leases[k] - leases[k - 1];
        gaps << QString::number(gap);
        inTime = inTime && gap >= 2450 && gap <= 3200;
    }
    EXPECT_TRUE(inTime) << "ms between lease commands: " << gaps.mid(0, 10).join(u' ').toStdString();
    EXPECT_GT(*std::min_element(pollsBetween.begin(), pollsBetween.end()), 20)
        << "the process image is polled between two lease commands";
    EXPECT_GT(polls, 100);
}

// The station held silent by `stall`: the views keep the values last read in grey (the channel
// view's value box shows none), say once why, and each history ends where the reads stopped; when
// the station answers again the values are current again and the chart goes on after a gap.
TEST_F(LiveStation, ValuesNotReadDuringAStallAreShownAsSuchAndComeBackWhenTheStationAnswers)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const struct {
        const char* name;
        bool trace;
        int languageId;
        const char* notice;
    } cases[] = {
        {"channel view", false, 9, "Process data could not be read (ComErrTimeout1); grey: the values last read."},
        {"channel view, German", false, 7,
         "Prozessdaten konnten nicht gelesen werden (ComErrTimeout1); grau: zuletzt gelesene Werte."},
        {"trace view", true, 9, "Process data could not be read (ComErrTimeout1); grey: the values last read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // QT2752 channel 1: its moving input, in the channel view's value box or traced in the
        // trace view's list.
        std::unique_ptr<ViewBase> view;
        COnlineValueListModel* model = nullptr;
        IO_CHistoryChart* chart = nullptr;
        const HistoryTrace* trace = nullptr;
        QLineEdit* decimal = nullptr;
        int row = -1;
        int column = COnlineValueListModel::kInValue;
        if (c.trace) {
            auto t = openTrace();
            model = t->listModel();
            chart = t->chart();
            for (int r = 0; r < model->rowCount() && row < 0; ++r)
                if (model->data(model->index(r, 0), Qt::DisplayRole).toString().trimmed() == QLatin1String("InVar 1"))
                    row = r;
            ASSERT_GE(row, 0);
            t->toggleTrace(row);
            trace = t->recordOfRow(row);
            view = std::move(t);
        } else {
            auto v = openChannel(4, QStringLiteral("0"), c.languageId);
            model = v->listModel();
            chart = v->chart();
            trace = v->selected();
            row = v->selected()->row;
            decimal = v->findChild<QLineEdit*>(QStringLiteral("edtDecimal"));
            view = std::move(v);
        }
        ASSERT_TRUE(trace && chart);
        auto* notice = chart->findChild<QLabel*>(QStringLiteral("lblNotRead"));
        ASSERT_TRUE(notice);
        auto cellText = [&] { return model->data(model->index(row, column), Qt::DisplayRole).toString(); };
        auto grey = [&] { return model->data(model->index(row, column), Qt::ForegroundRole).isValid(); };
        auto lines = [&] {
            return his_ComputePoints(trace->history, trace->traceType, 0, chart->geometry(), chanMeasure().now()).size();
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return !cellText().isEmpty() && trace->history.current(); }, static_cast<int>(3000 * tvk::test::kTimeAllowance)));
        EXPECT_FALSE(notice->isVisible());
        EXPECT_FALSE(grey());
        if (decimal)
            EXPECT_FALSE(decimal->text().isEmpty());

        ASSERT_TRUE(m_sim->command(QStringLiteral("stall 2000")).startsWith(QLatin1String("ok")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return notice->isVisible(); }, 1500)) << "the reads fail within the time-out";
        const QString last = cellText();
        EXPECT_FALSE(last.isEmpty()) << "the value last read stays";
        EXPECT_TRUE(grey()) << "in grey";
        EXPECT_EQ(notice->text(), QString::fromUtf8(c.notice));
        EXPECT_EQ(view->findChildren<QLabel*>(QStringLiteral("lblNotRead")).size(), 1) << "said once";
        if (decimal) {
            EXPECT_TRUE(decimal->text().isEmpty()) << "the value box shows no value as current";
            EXPECT_TRUE(view->findChild<QLineEdit*>(QStringLiteral("edtHexadecimal"))->text().isEmpty());
        }
        EXPECT_FALSE(trace->history.current());
        QTest::qWait(400);
        EXPECT_EQ(lines(), 1u);
        EXPECT_LT(his_ComputePoints(trace->history, trace->traceType, 0, chart->geometry(), chanMeasure().now())
                      .back()
                      .back()
                      .x(),
                  chart->geometry().right - 5)
            << "the trace ends where the reads stopped, not flat up to now";

        ASSERT_TRUE(QTest::qWaitFor([&] { return !notice->isVisible(); }, 5000)) << "back when the station answers";
        EXPECT_FALSE(grey());
        EXPECT_TRUE(trace->history.current());
        if (decimal) {
            EXPECT_FALSE(decimal->text().isEmpty());
            EXPECT_EQ(cellText(), QString::asprintf("0x%02X", decimal->text().toUInt()))
                << "the value box shows the value of the list";
        }
        EXPECT_EQ(lines(), 2u) << "the chart goes on after a gap";
        view.reset();
    }
}
