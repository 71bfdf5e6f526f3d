// Hosting views in the document window, headless.
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "TestViews.h"
#include "app/station/clsNotAvailable.h"
#include "app/station/frmDocument.h"
#include "viewkit/ReportLine.h"

using namespace tvk;
using tvk::app::frmDocument;
using tvk::test::ProbeView;

// The component registry's factory creates the view, so a test has no instance to prepare. It
// fills the static script before hosting and reads the static call count and last arguments
// afterwards. Being static, they outlive each view and each test, so SetUp has to reset them.
ProbeView::Script ProbeView::script;
int ProbeView::refreshCalls = 0;
QVariant ProbeView::lastUserData;
DevComPtr ProbeView::lastDevCom;

namespace {

const char kProbe[] = "TvkTest.ProbeView";

// Lets deleteLater() take effect.
void processDeletes()
{
    // processEvents() by itself leaves deferred deletions pending when no event loop is running,
    // so they are sent by type first. The null receiver means objects of every kind are covered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Gives each test a registered probe class, a station with two devices, the node of the device at
// position 5 and a shown, still empty document window. Tests host a view with fKonstructor, then
// look at the control, the static record of the probe and the QPointer to the window.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // What an earlier test scripted, such as a failing refresh or a handed-back node, would
        // otherwise act on the next view created.
        ProbeView::script = {};
        ProbeView::refreshCalls = 0;
        ProbeView::lastUserData = {};
        ProbeView::lastDevCom = {};
        // A failed ASSERT in SetUp returns at once and the test body is not run. doc is then still
        // null, which TearDown copes with.
        ASSERT_TRUE(station.loadXML(QStringLiteral(
            "<Station><Devices><Device Name='QT2752-0000' Pos='5'/><Device Name='QT5851' Pos='6'/></Devices></Station>")));
        device = station.selectSingleNode(QStringLiteral("//Device[@Pos='5']"));
        doc = new frmDocument;
        doc->resize(600, 400);
        doc->show();
    }
    void TearDown() override
    {
        // A test that closed the window leaves the QPointer null, and deleting null does nothing,
        // so both outcomes end here.
        delete doc.data();
        // Flushes deletions still pending from the test, so that they happen while probe is
        // registered and do not run into the next test.
        processDeletes();
    }
    // Builds the same text on each call, so a test can pass one result to the view and compare
    // what arrived with a second one.
    QString params() const
    {
        Params p;
        p.LanguageId = 9;
        p.UserData = QStringLiteral("2");
        return p.fullText();
    }
    template <typename T>
    T* control(const char* name) const
    {
        // Searches all levels below the window and gives null if name or type does not match. The
        // tests use the result unchecked, so a renamed control shows up as a crash rather than a
        // failed comparison.
        return doc->findChild<T*>(QString::fromLatin1(name));
    }

    // Declared first, so it is destroyed last: the probe class stays registered while the other
    // members go away. In the same way station is declared before device, and so outlives the node
    // taken from it.
    test::ScopedClass probe{QString::fromLatin1(kProbe), [] { return new ProbeView; }};
    xml::Document station;
    xml::Node device;
    DevComPtr devCom;
    // Turns null by itself when the window is destroyed, which is how the tests see that a view
    // has closed it.
    QPointer<frmDocument> doc;
};

} // namespace

TEST_F(DocumentTest, UnregisteredProgIdShowsThePlaceholderWithThePosition)
{
    xml::Node node = device;
    // The result is 0 for a placeholder, for an empty ProgID and for a failing view alike, so it
    // does not tell what was hosted. The checks of progId() and oControl() do.
    EXPECT_EQ(doc->fKonstructor(node, devCom, QStringLiteral("TvkTerm.clsNobodyRegistersThis"), params()), 0);
    EXPECT_EQ(doc->progId(), QStringLiteral("clsNotAvailable"));
    ASSERT_TRUE(qobject_cast<app::clsNotAvailable*>(doc->oControl()));
    EXPECT_EQ(doc->oControl()->objectName(), QStringLiteral("oControl"));
    EXPECT_TRUE(doc->oControl()->isVisible());
    EXPECT_EQ(control<QLabel>("lblPos")->text(), QStringLiteral("Pos:"));
    EXPECT_EQ(control<QLabel>("lblValuePos")->text(), QStringLiteral("5"));
    EXPECT_EQ(control<QLabel>("lblValueType")->text(), QStringLiteral("QT2752-0000")) << "the device's type";
    EXPECT_EQ(control<QLabel>("lbl")->text(), QStringLiteral("Nicht verfügbar !"));
    EXPECT_EQ(control<QLabel>("lbl")->parent(), control<QGroupBox>("Frame1"));
    EXPECT_EQ(control<QPushButton>("cmdCancel")->text(), QStringLiteral("&Cancel"));
    // fKonstructor takes the node by reference and a view may replace it; the placeholder has to
    // leave it as it was.
    EXPECT_EQ(node, device);

    // The click runs the whole closing path: button, event of the hosted control, window. Deletion
    // may be deferred, so the pointer is checked only after processDeletes().
    QTest::mouseClick(control<QPushButton>("cmdCancel"), Qt::LeftButton);
    processDeletes();
    EXPECT_TRUE(doc.isNull());
}

// A channel's or a box module's entry below its device names the device it belongs to.
TEST(NotAvailable, TheTypeIsTheNameOfTheDeviceTheEntryBelongsTo)
{
    xml::Document station;
    ASSERT_TRUE(station.loadXML(QStringLiteral(
        "<Station><Devices><Device Name='QT9790' Pos='3'><Modules><Module Pos='1'><Channel Nr='2'/></Module></Modules>"
        "</Device><Device Pos='4'/><Device Name='HV2951' Pos='0'><SubDevices><Device Name='' Pos='1'/></SubDevices></Device>"
        "</Devices></Station>")));
    // The Channel sits three levels below its device: Module, Modules, then the Device named
    // QT9790. The Module one step up has to give the same name.
    EXPECT_EQ(app::clsNotAvailable::deviceName(station.selectSingleNode(QStringLiteral("//Channel"))), QStringLiteral("QT9790"));
    EXPECT_EQ(app::clsNotAvailable::deviceName(station.selectSingleNode(QStringLiteral("//Module"))), QStringLiteral("QT9790"));
    EXPECT_EQ(app::clsNotAvailable::deviceName(station.selectSingleNode(QStringLiteral("//Device[@Pos='4']"))), QString())
        << "a device without a name leaves the type empty";
    // The nearest Device has an empty Name, so the expected result comes from the Device around
    // SubDevices. The entry at position 4 lacks a name too, but no other device encloses it, so it
    // stays empty.
    EXPECT_EQ(app::clsNotAvailable::deviceName(station.selectSingleNode(QStringLiteral("//SubDevices/Device"))),
              QStringLiteral("HV2951"))
        << "a box's built-in module is the box's";
    EXPECT_EQ(app::clsNotAvailable::deviceName(xml::Node()), QString());
}

TEST_F(DocumentTest, PlaceholderForAMenuViewWithoutNode)
{
    // A named variable is needed because the node goes in by reference. With a null node the
    // position reads 0 and the type is empty; the UserData here is a plain short, not a parameter
    // text.
    xml::Node none;
    doc->fKonstructor(none, devCom, QStringLiteral("ImageSendCtrl.View"), QVariant::fromValue<short>(0));
    EXPECT_EQ(control<QLabel>("lblValuePos")->text(), QStringLiteral("0"));
    EXPECT_EQ(control<QLabel>("lblValueType")->text(), QString());
}

TEST_F(DocumentTest, PlaceholderKeepsTheDesignTextsForANodeWithoutPosition)
{
    // Unlike a null node, an existing node without Pos leaves both labels untouched. The type
    // stays at its design text even though Name is X, so the two values are filled together or not
    // at all.
    xml::Document d;
    ASSERT_TRUE(d.loadXML(QStringLiteral("<Device Name='X'/>")));
    xml::Node node = d.documentElement();
    doc->fKonstructor(node, devCom, QStringLiteral("Nothing.Here"), params());
    EXPECT_EQ(control<QLabel>("lblValuePos")->text(), QStringLiteral("ValuePos"));
    EXPECT_EQ(control<QLabel>("lblValueType")->text(), QStringLiteral("ValueType"));
}

// The window must close whatever the event is called and whatever arguments it carries, so the
// table has two names without arguments and one with two.
TEST_F(DocumentTest, AnyEventOfTheHostedViewClosesTheWindow)
{
    struct Case {
        const char* name;
        QVariantList args;
    };
    const Case cases[] = {
        {"ReqUnload", {}},
        {"ReqUnloadMe", {}},
        {"SettingsChanged", {QVariant(3), QVariant(QStringLiteral("x"))}},
    };
    for (const Case& c : cases) {
        ProbeView::script.eventName = QString::fromLatin1(c.name);
        ProbeView::script.eventArgs = c.args;
        // Closing destroys the window, so each case needs its own. The fixture's doc stays unused
        // here and is deleted in TearDown.
        QPointer<frmDocument> window = new frmDocument;
        window->show();
        xml::Node node = device;
        window->fKonstructor(node, devCom, QString::fromLatin1(kProbe), params());
        ASSERT_TRUE(window->oControl());
        // Proves that hosting alone does not close the window. Without this step a deletion
        // already pending would make the check after the click pass for the wrong reason.
        processDeletes();
        ASSERT_FALSE(window.isNull()) << c.name;
        QTest::mouseClick(window->oControl()->findChild<QPushButton*>(QStringLiteral("cmdRaise")), Qt::LeftButton);
        processDeletes();
        EXPECT_TRUE(window.isNull()) << c.name;
    }
}

TEST_F(DocumentTest, EventClosesTheSubWindowInTheFrame)
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto* window = new frmDocument;
    // addSubWindow wraps the window in a QMdiSubWindow that the area owns. The QPointer watches
    // this wrapper, since it is the part that has to disappear.
    QPointer<QMdiSubWindow> sub = area.addSubWindow(window);
    sub->show();
    xml::Node node = device;
    window->fKonstructor(node, devCom, QString::fromLatin1(kProbe), params());
    // The control fills the sub-window less its frame: outer size less 120 x 420 twips.
    EXPECT_EQ(window->oControl()->size(), QSize(sub->width() - 8, sub->height() - 28));
    QTest::mouseClick(window->oControl()->findChild<QPushButton*>(QStringLiteral("cmdRaise")), Qt::LeftButton);
    processDeletes();
    // Destroying just the document would leave an empty sub-window behind in the area, so both the
    // wrapper and the area's list are checked.
    EXPECT_TRUE(sub.isNull());
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_F(DocumentTest, ViewReceivesTheArgumentsAndMayHandBackAnotherNode)
{
    const xml::Node other = station.selectSingleNode(QStringLiteral("//Device[@Pos='6']"));
    // Returns the device at position 6 whatever node comes in, so the change can be told from the
    // node at position 5 that was passed. The lambda captures its own copy of the node handle.
    ProbeView::script.handBack = [other](const xml::Node&) { return other; };
    // A real object is needed here: with the fixture's null pointer, the comparison with
    // lastDevCom would hold even if nothing had been passed on.
    devCom = std::make_shared<test::NullDevice>();
    xml::Node node = device;
    const QVariant userData = params();
    doc->fKonstructor(node, devCom, QString::fromLatin1(kProbe), userData);
    EXPECT_EQ(ProbeView::refreshCalls, 1);
    EXPECT_EQ(ProbeView::lastUserData, QVariant(params()));
    EXPECT_EQ(ProbeView::lastDevCom, devCom);
    EXPECT_EQ(node, other);                 // the node the view left reaches the caller
    EXPECT_EQ(userData, QVariant(params()));  // the caller's UserData is a copy
    EXPECT_EQ(doc->progId(), QString::fromLatin1(kProbe));
    EXPECT_EQ(doc->entryName(), QStringLiteral("RefreshData"));
}

// An exception from a view must not leave fKonstructor. One case each stands for the program's own
// error type, a standard exception and a thrown value that is neither.
TEST_F(DocumentTest, FailingRefreshDataKeepsTheWindowOpenAndIsReported)
{
    struct Case {
        const char* what;
        std::function<void()> fail;
        const char* expected;
    };
    const Case cases[] = {
        {"ComError", [] { throw ComError(91, "Object variable not set"); }, "Object variable not set (Number: 91)"},
        {"std::exception", [] { throw std::runtime_error("no LanguageId in Params"); }, "no LanguageId in Params"},
        {"anything else", [] { throw 42; }, "unknown error"},
    };
    for (const Case& c : cases) {
        const xml::Node other = station.selectSingleNode(QStringLiteral("//Device[@Pos='6']"));
        // Scripted together with the failure, so that the node check below shows a change made
        // before the exception still reaches the caller.
        ProbeView::script.handBack = [other](const xml::Node&) { return other; };
        ProbeView::script.fail = c.fail;
        // Created anew in each pass, so the count of one line applies to this case alone.
        ScopedReportCapture capture;
        QPointer<frmDocument> window = new frmDocument;
        xml::Node node = device;
        EXPECT_EQ(window->fKonstructor(node, devCom, QString::fromLatin1(kProbe), params()), 0) << c.what;
        processDeletes();
        ASSERT_FALSE(window.isNull()) << c.what;
        EXPECT_TRUE(window->oControl()) << c.what;
        EXPECT_EQ(node, other) << c.what;   // what the view did before it failed stays done
        ASSERT_EQ(capture.lines().size(), 1) << c.what;
        EXPECT_TRUE(capture.lines().first().contains(QString::fromLatin1(kProbe))) << c.what;
        // Only the end of the line is compared, because the ProgID comes earlier in it. For the
        // ComError the ending joins text and number: "Object variable not set (Number: 91)".
        EXPECT_TRUE(capture.lines().first().endsWith(QString::fromLatin1(c.expected))) << capture.lines().first().toStdString();
        // Nothing closed this window and it has no parent, so the test has to delete it.
        delete window.data();
    }
}

// An empty ProgID is not treated like an unknown one: no placeholder appears and oControl() stays
// null.
TEST_F(DocumentTest, EmptyProgIdLeavesTheWindowEmpty)
{
    xml::Node node = device;
    EXPECT_EQ(doc->fKonstructor(node, devCom, QString(), params()), 0);
    EXPECT_EQ(doc->oControl(), nullptr);
    EXPECT_EQ(ProbeView::refreshCalls, 0);
}

TEST_F(DocumentTest, SecondHostingReplacesTheControl)
{
    xml::Node node = device;
    doc->fKonstructor(node, devCom, QString::fromLatin1(kProbe), params());
    QPointer<QWidget> first = doc->oControl();
    doc->fKonstructor(node, devCom, QStringLiteral("Not.Registered"), params());
    // The replaced control may be waiting for its deferred deletion and would still be found by
    // name, so the queue is emptied before counting.
    processDeletes();
    EXPECT_TRUE(first.isNull());
    // Hosted controls share the object name oControl, so a leftover from the first hosting would
    // make this 2.
    EXPECT_EQ(doc->findChildren<QWidget*>(QStringLiteral("oControl"), Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_EQ(doc->progId(), QStringLiteral("clsNotAvailable"));
}

TEST_F(DocumentTest, ControlOfNoViewClassIsHostedAndClosesOnItsEvent)
{
    // The control is an ordinary widget with an ObjectEvent signal and no RefreshData. Hosting
    // must rest on the signal being there, not on a common view class.
    test::ScopedClass plain(QStringLiteral("TvkTest.SignalOnly"), [] { return new test::SignalOnlyWidget; });
    ScopedReportCapture capture;
    xml::Node node = device;
    doc->fKonstructor(node, devCom, QStringLiteral("TvkTest.SignalOnly"), params());
    auto* w = qobject_cast<test::SignalOnlyWidget*>(doc->oControl());
    ASSERT_TRUE(w);
    EXPECT_EQ(capture.lines().size(), 1);   // it offers no RefreshData
    // Destroys the window and with it the control once deletions run, so w must not be used after
    // this.
    emit w->ObjectEvent(QStringLiteral("Anything"), {});
    processDeletes();
    EXPECT_TRUE(doc.isNull());
}

TEST_F(DocumentTest, RegisteredObjectThatIsNoControlGivesThePlaceholder)
{
    // Creation succeeds here, but the object is no QWidget and cannot be shown, so the result has
    // to be the same as for an unregistered ProgID.
    test::ScopedClass notAWidget(QStringLiteral("TvkTest.NoWidget"), [] { return new QObject; });
    xml::Node node = device;
    doc->fKonstructor(node, devCom, QStringLiteral("TvkTest.NoWidget"), params());
    EXPECT_EQ(doc->progId(), QStringLiteral("clsNotAvailable"));
    EXPECT_TRUE(qobject_cast<app::clsNotAvailable*>(doc->oControl()));
}

// The check creates the control without showing it or calling RefreshData. An unknown ProgID gives
// false and no placeholder, and the control of the preceding check is gone as well.
TEST_F(DocumentTest, ValidateSpecificMenuItems)
{
    EXPECT_TRUE(doc->fValidateSpecificMenuItems(QString::fromLatin1(kProbe)));
    ASSERT_TRUE(doc->oControl());
    EXPECT_FALSE(doc->oControl()->isVisible());
    EXPECT_EQ(ProbeView::refreshCalls, 0);
    EXPECT_FALSE(doc->fValidateSpecificMenuItems(QStringLiteral("ImageSendCtrl.View")));
    EXPECT_EQ(doc->oControl(), nullptr);
}

TEST(DocumentResize, ControlFitsTheWindowLessTheFrameAndNeverNegative)
{
    QWidget frame;   // the window as a child, so that its outer size is its size
    // Owned by the frame on the stack, so it needs no delete and must not outlive the test.
    auto* doc = new frmDocument(&frame);
    frame.show();
    xml::Node node;
    DevComPtr dev;
    doc->fKonstructor(node, dev, QStringLiteral("Not.Registered"), QVariant());
    struct Case {
        QSize window;
        QSize control;
    };
    // Width loses 8 and height 28: 300 x 200 leaves 292 x 172. Each side stops at 0 on its own: 7
    // - 8 would be -1 and gives width 0 with the height still 172, and 20 - 28 gives height 0 with
    // the width still 292.
    for (const Case& c : {Case{{300, 200}, {292, 172}}, Case{{7, 200}, {0, 172}}, Case{{300, 20}, {292, 0}}}) {
        doc->resize(c.window);
        EXPECT_EQ(doc->oControl()->geometry(), QRect(QPoint(0, 0), c.control)) << c.window.width() << "x" << c.window.height();
    }
}
