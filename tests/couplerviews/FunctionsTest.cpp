// The service-functions view: each button sends its request to the coupler of the simulated
// station, the status field shows the request and its outcome in English in both languages.
#include <QLabel>
#include <QPushButton>
#include <QSet>

#include <QTest>

#include "CouplerViewFixture.h"
#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"
#include "interfaces/HResult.h"
#include "platform/forms/MsgBox.h"
#include "platform/devcom/HvService.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "support/BoxPicture.h"
#include "support/SimProcess.h"
#include "support/SimSerial.h"
#include "support/ThreadNotingDevice.h"
#include "support/WindowLateness.h"

namespace tvk::test {

namespace {

class FunctionsTest : public CouplerViewTest {
protected:
    // The view on the in-process station (or offline), or on the device given.
    QWidget* openFunctions(int languageId, const QString& userData = QStringLiteral("0"), bool online = true,
                           DevComPtr device = {})
    {
        QString error;
        QObject* obj = com::ComponentRegistry::instance().create(QStringLiteral("TvkTerm.Functions"), &error);
        EXPECT_NE(obj, nullptr) << error.toStdString();
        m_view.reset(qobject_cast<QWidget*>(obj));
        m_view->show();
        Params p;
        p.LanguageId = languageId;
        QString params = p.shortText();
        params.replace(QStringLiteral("<UserData>0</UserData>"), QStringLiteral("<UserData>%1</UserData>").arg(userData));
        QVariant v(params);
        xml::Node none;
        DevComPtr dev = device ? device : online ? DevComPtr(m_dev) : DevComPtr();
        dynamic_cast<IView*>(m_view.get())->RefreshData(none, dev, v);
        return m_view.get();
    }
    QString status() const { return ctl<QLabel>("Label1")->text(); }
    void press(int index) { click(QStringLiteral("cmdFunctionReq_%1").arg(index)); }
};

} // namespace

TEST_F(FunctionsTest, EachButtonSendsItsRequest)
{
    station(8550);
    openFunctions(7);
    EXPECT_EQ(text("cmdFunctionReq_0"), "&Schreibschutz setzen");
    EXPECT_EQ(text("Frame3"), "Aktionen");

    press(1);
    EXPECT_EQ(status(), "Request for: Abolish Protection...\r\nOK");
    EXPECT_FALSE(m_dev->station().writeProtected());
    press(0);
    EXPECT_EQ(status(), "Request for: Set Protection...\r\nOK");
    EXPECT_TRUE(m_dev->station().writeProtected());

    // Factory settings restore table 100 as the station left the factory.
    m_dev->station().setWriteProtected(false);
    const int32_t changed[1] = {555};
    ASSERT_EQ(m_dev->VbRegSyncWriteReq(0, 100, 0, 1, changed), 0);
    {
        forms::ScopedMsgBoxAnswer yes{forms::MsgBox::Result::Yes};
        press(5);
    }
    EXPECT_EQ(status(), "Request for: Set factory settings...\r\nOK");
    EXPECT_EQ(reg(0), 100);

    press(3);
    EXPECT_EQ(status(), QStringLiteral("Request for: Checksum...\r\nChecksum: %1").arg(m_dev->station().checksum()));

    press(4);
    EXPECT_EQ(status(), "Request for: Reset Terminal-Bus (Y-Bus)...\r\nOK");
    press(2);
    EXPECT_EQ(status(), "Request for: Reboot...\r\nOK");
    EXPECT_TRUE(m_dev->station().writeProtected());
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(ctl("cmdFunctionReq_" + QString::number(i))->isEnabled());
}

TEST_F(FunctionsTest, EnglishCaptionsAndTheSameStatusLines)
{
    station(8550);
    openFunctions(9);
    EXPECT_EQ(text("cmdFunctionReq_1"), "Write protection &abolished");
    EXPECT_EQ(text("cmdFunctionReq_3"), "Get &Checksum");
    EXPECT_EQ(text("Frame2"), "State");
    EXPECT_EQ(text("cmdCancel"), "&OK");
    press(2);
    EXPECT_EQ(status(), "Request for: Reboot...\r\nOK");
}

// The language is taken before the user data: Params without UserData is refused to the host,
// but the captions are already those of the interface's language.
TEST_F(FunctionsTest, ParamsWithoutUserDataRaiseAfterTheLanguageIsSet)
{
    station(8550);
    QString error;
    QObject* obj = com::ComponentRegistry::instance().create(QStringLiteral("TvkTerm.Functions"), &error);
    ASSERT_NE(obj, nullptr) << error.toStdString();
    m_view.reset(qobject_cast<QWidget*>(obj));
    QVariant params(QStringLiteral("<Params><CompanyId>0</CompanyId><LanguageId>9</LanguageId></Params>"));
    xml::Node none;
    DevComPtr dev(m_dev);
    EXPECT_ANY_THROW(dynamic_cast<IView*>(m_view.get())->RefreshData(none, dev, params));
    EXPECT_EQ(text("cmdFunctionReq_2"), "&Reboot");
    EXPECT_EQ(text("Frame3"), "Actions");
    EXPECT_EQ(text("cmdCancel"), "&OK");
}

TEST_F(FunctionsTest, RebootWithUserDataOneAbolishesTheProtection)
{
    for (const char* userData : {"0", "1"}) {
        SCOPED_TRACE(userData);
        station(8550);
        openFunctions(7, QString::fromLatin1(userData));
        press(2);
        EXPECT_EQ(status(), "Request for: Reboot...\r\nOK");
        EXPECT_EQ(m_dev->station().writeProtected(), QLatin1String(userData) == QLatin1String("0"));
    }
}

TEST_F(FunctionsTest, FailuresAreShown)
{
    station(8550);
    openFunctions(7);
    // A result code.
    m_dev->failNext(QStringLiteral("RegSyncWriteReq"), -1);
    press(4);
    EXPECT_EQ(status(), "Request for: Reset Terminal-Bus (Y-Bus)...\r\nResult:  -1");
    // A call that fails as a call is no success either.
    m_dev->throwNext(QStringLiteral("RegSyncWriteReq"), 42);
    {
        forms::ScopedMsgBoxAnswer yes{forms::MsgBox::Result::Yes};
        press(5);
    }
    EXPECT_EQ(status(), "Request for: Set factory settings...\r\nResult:  42");
    // A refused command: the coupler's status.
    m_dev->station().removeTable(family::kCommandTable);
    press(0);
    EXPECT_TRUE(status().startsWith("Request for: Set Protection...\r\nResult:  ")) << status().toStdString();
    // Offline: the service has no device.
    openFunctions(7, QStringLiteral("0"), false);
    press(3);
    EXPECT_EQ(status(), QStringLiteral("Request for: Checksum...\r\nResult:  %1").arg(static_cast<int>(E_POINTER)));
}

// The factory settings throw away every setting of the coupler: the view asks first, in its language,
// naming what is lost; No (also the default) sends nothing and leaves the status field as it was.
TEST_F(FunctionsTest, FactorySettingsAreAskedForFirst)
{
    const struct {
        int languageId;
        forms::MsgBox::Result answer;   // Ok: no answer, the default button
        bool sent;
    } cases[] = {
        {7, forms::MsgBox::Result::No, false},
        {9, forms::MsgBox::Result::No, false},
        {7, forms::MsgBox::Result::Ok, false},
        {7, forms::MsgBox::Result::Yes, true},
        {9, forms::MsgBox::Result::Yes, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.languageId << " answered " << static_cast<int>(c.answer));
        station(8550);
        openFunctions(c.languageId);
        m_dev->station().setWriteProtected(false);
        const int32_t changed[1] = {555};
        ASSERT_EQ(m_dev->VbRegSyncWriteReq(0, 100, 0, 1, changed), 0);
        press(1);   // a request before, whose lines stay when nothing is sent
        const QString before = status();
        m_dev->clearCalls();

        forms::ScopedMsgBoxAnswer answers(
            [&c](const QString&, const QString&, forms::MsgBox::Icon, forms::MsgBox::Buttons)
                -> std::optional<forms::MsgBox::Result> {
                if (c.answer == forms::MsgBox::Result::Ok)
                    return std::nullopt;   // the default button
                return c.answer;
            });
        press(5);
        ASSERT_EQ(answers.messages().size(), 1);
        const forms::MsgBoxMessage& asked = answers.messages()[0];
        const bool english = c.languageId == 9;
        EXPECT_EQ(asked.title, english ? QStringLiteral("Factory settings") : QStringLiteral("Herstellereinstellung"));
        EXPECT_EQ(asked.buttons, forms::MsgBox::Buttons::YesNo);
        EXPECT_EQ(asked.result, c.answer == forms::MsgBox::Result::Ok ? forms::MsgBox::Result::No : c.answer)
            << "No is the default";
        EXPECT_TRUE(asked.text.contains(english ? QStringLiteral("Every setting stored in the coupler is lost")
                                                : QStringLiteral("Alle im Koppler gespeicherten Einstellungen gehen verloren")))
            << asked.text.toStdString();
        EXPECT_TRUE(asked.text.contains(QStringLiteral("100")));
        saveBoxPicture(asked, QStringLiteral("coupler-factory-settings-%1").arg(c.languageId));
        if (c.sent) {
            EXPECT_EQ(status(), "Request for: Set factory settings...\r\nOK");
            EXPECT_EQ(reg(0), 100);
        } else {
            EXPECT_TRUE(m_dev->calls().empty()) << "nothing reached the coupler";
            EXPECT_EQ(reg(0), 555);
            EXPECT_EQ(status(), before);
        }
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(ctl("cmdFunctionReq_" + QString::number(i))->isEnabled());
    }
}

TEST_F(FunctionsTest, OkClosesTheView)
{
    station(8550);
    openFunctions(7);
    QStringList events;
    QObject::connect(static_cast<ViewBase*>(m_view.get()), &ViewBase::ObjectEvent,
                     [&](const QString& name, const QVariantList&) { events << name; });
    click("cmdCancel");
    EXPECT_EQ(events, QStringList{"ReqUnloadMe"});
}

// A request whose answer was lost is told as such, never as a result code: it may have been carried
// out; a checksum whose answer was lost was not read. A request that did not leave is told as not sent.
TEST_F(FunctionsTest, ALostAnswerSaysTheRequestMayHaveBeenCarriedOut)
{
    const QString mayHave =
        QStringLiteral("No usable answer (ComErrTimeout1): the coupler may have carried out the request; its outcome "
                       "was not read.");
    const struct {
        int button;
        const char* lost;   // the call whose answer is lost
        bool notSent;
        QString outcome;
    } cases[] = {
        {0, "RegSyncWriteReq", false, mayHave},
        {0, "RegSyncReadReq", false, mayHave},
        {1, "RegSyncReadReq", false, mayHave},
        {3, "RegSyncReadReq", false, QStringLiteral("No usable answer (ComErrTimeout1): the checksum was not read.")},
        {4, "RegSyncWriteReq", true, QStringLiteral("Not sent (ComErrNotSent): nothing reached the coupler.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " " << c.lost);
        station(8550);
        openFunctions(9);
        if (c.notSent)
            m_dev->failNext(QLatin1String(c.lost), ComErrNotSent);
        else
            m_dev->loseAnswerOfNext(QLatin1String(c.lost));
        press(c.button);
        EXPECT_EQ(status().section(QStringLiteral("\r\n"), 1), c.outcome) << status().toStdString();
    }
}

// Tab walks the buttons as they stand, row by row, then OK; every button has its own access key in
// either language.
TEST_F(FunctionsTest, TabFollowsTheRowsAndEveryButtonHasAnAccessKey)
{
    for (int languageId : {7, 9}) {
        SCOPED_TRACE(languageId);
        station(8550);
        openFunctions(languageId);
        QStringList order;
        QWidget* w = ctl("cmdFunctionReq_0");
        for (int i = 0; i < 7; ++i) {
            order << w->objectName();
            do
                w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(m_view.get()));
        }
        EXPECT_EQ(order, (QStringList{"cmdFunctionReq_0", "cmdFunctionReq_2", "cmdFunctionReq_5", "cmdFunctionReq_1",
                                      "cmdFunctionReq_4", "cmdFunctionReq_3", "cmdCancel"}));
        QSet<QChar> keys;
        for (const QString& name : order) {
            const QString caption = text(name);
            const qsizetype at = caption.indexOf(u'&');
            ASSERT_GE(at, 0) << name.toStdString() << " " << caption.toStdString();
            keys.insert(caption.at(at + 1).toLower());
        }
        EXPECT_EQ(keys.size(), order.size()) << "each key once";
    }
}

// A request to a stalled station runs off the window's thread: the window answers throughout, the
// request tells its own lost answer, and the next one after the stall tells its own outcome.
TEST_F(FunctionsTest, ARequestInAStallHoldsNoWindowAndTellsItsOwnOutcome)
{
    constexpr int kTimeoutMs = 500;
    SimProcess sim(QStringLiteral("coupler-hv5850.xml"));
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    std::shared_ptr<devcom::SerialDeviceObj> serial;
    ASSERT_TRUE(openSerialTo(sim, 7, kTimeoutMs, serial));
    auto noting = std::make_shared<ThreadNotingDevice>(DevComPtr(serial));
    openFunctions(9, QStringLiteral("0"), true, noting);

    const struct {
        int button;
        QString outcome;
    } stalled[] = {
        {3, QStringLiteral("No usable answer (ComErrTimeout1): the checksum was not read.")},
        {1, QStringLiteral("No usable answer (ComErrTimeout1): the coupler may have carried out the request; its "
                           "outcome was not read.")},
    };
    for (const auto& c : stalled) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(sim.command(QStringLiteral("stall 1500")).startsWith(QLatin1String("ok")));
        WindowLateness lateness;
        press(c.button);
        expectWindowAnswered(lateness, "through a request in a stall");
        EXPECT_EQ(status().section(QStringLiteral("\r\n"), 1), c.outcome) << status().toStdString();
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(ctl("cmdFunctionReq_" + QString::number(i))->isEnabled()) << i;
        ASSERT_TRUE(sim.command(QStringLiteral("stall 0")).startsWith(QLatin1String("ok")));
        // The station has answered what its stall held; those late answers reach the line and go.
        ASSERT_TRUE(sim.waitForStallEnd());
        QTest::qWait(kTimeoutMs);
    }
    press(3);
    const int low = sim.peek(0, family::kCommandTable, family::kCmdRegResultLow);
    const int high = sim.peek(0, family::kCommandTable, family::kCmdRegResultHigh);
    ASSERT_GE(std::min(low, high), 0);
    EXPECT_EQ(status(), QStringLiteral("Request for: Checksum...\r\nChecksum: %1").arg(low | (high << 16)));
    EXPECT_EQ(noting->onWindowThreadSince(0), 0) << "no request on the window's thread";
    m_view.reset();
    EXPECT_EQ(serial->PortClose(), ComErrNo);
    qunsetenv("TARVIK_SERIAL_DEVICE_7");
}

// A coupler busy with a command: the view waits for its outcome without holding the window, and
// tells a coupler still busy when the wait is up as such, not as a result code.
TEST_F(FunctionsTest, ABusyCouplerHoldsNoWindowAndIsToldAsBusy)
{
    const struct {
        int button;
        int busyMs;
        QString outcome;
    } cases[] = {
        {4, 300, QStringLiteral("OK")},
        {4, devcom::kServiceBusyWaitMs + 1000,
         QStringLiteral("The coupler was still busy after 2 s: it may still carry out the request; its outcome was "
                        "not read.")},
        {3, devcom::kServiceBusyWaitMs + 1000,
         QStringLiteral("The coupler was still busy after 2 s: the checksum was not read.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " busy " << c.busyMs);
        station(8550, QStringLiteral("commandBusyMs=\"%1\"").arg(c.busyMs));
        auto noting = std::make_shared<ThreadNotingDevice>(DevComPtr(m_dev));
        openFunctions(9, QStringLiteral("0"), true, noting);
        WindowLateness lateness;
        press(c.button);
        expectWindowAnswered(lateness, "while the coupler was busy");
        EXPECT_EQ(status().section(QStringLiteral("\r\n"), 1), c.outcome) << status().toStdString();
        EXPECT_EQ(noting->onWindowThreadSince(0), 0) << "no request on the window's thread";
    }
}

} // namespace tvk::test
