// The I/O channel view and the trace view against a mapped demo station of the simulated station:
// inputs that move appear in the list, outputs set in the value box reach the output image and are
// zeroed when the view goes, traces switched on and off by clicks. One view polls at a time.
#include <QApplication>
#include <optional>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "NativeFixture.h"
#include "interfaces/HResult.h"
#include "native/cfgterm/HvCfgData.h"
#include "native/chan/ChanModule.h"
#include "native/chan/IoChView.h"
#include "native/chan/SettingsDialog.h"
#include "native/chan/TraceView.h"
#include "native/chan/ValueBox.h"
#include "native/support/log/LogDialog.h"
#include "native/support/log/ModuleLog.h"
#include "native/support/pd/MissingMapping.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "platform/forms/MsgBox.h"
#include "support/SimProcess.h"
#include "support/SimSerial.h"
#include "viewkit/Params.h"

using namespace tvk;
using namespace tvk::native;

namespace {

QVariant params(int languageId, const QString& userData)
{
    Params p;
    p.LanguageId = languageId;
    p.UserData = userData;
    return QVariant(p.fullText());
}

class ChanViews : public test::NativeTest {
protected:
    void SetUp() override
    {
        setChanDisplayFormat(kHex);
        openStation(QStringLiteral("demo.xml"));
        forms::ScopedMsgBoxAnswer quiet;
        CHvCfgData data;
        ASSERT_EQ(data.refresh(m_station, m_dev).status, S_OK);
    }

    xml::Node device(int pos) const
    {
        return m_station.ownerDocument().selectSingleNode(QStringLiteral("//Device[@Pos='%1']").arg(pos));
    }

    std::unique_ptr<CIoChView> openChannel(int pos, const QString& channel, int languageId = 9)
    {
        auto view = std::make_unique<CIoChView>();
        QObject::connect(view.get(), &ViewBase::ObjectEvent, [this](const QString& name, const QVariantList&) { events << name; });
        xml::Node node = device(pos);
        QVariant userData = params(languageId, channel);
        result = view->RefreshData(node, m_dev, userData).toInt();
        view->resize(700, 520);
        view->show();
        return view;
    }

    // Station time passes and the engine reads once.
    void poll(int ms)
    {
        m_sim->station().advance(ms);
        chanMeasure().Tick();
    }

    uint16_t outputRegister(int reg) const
    {
        uint16_t v = 0xDEAD;
        m_sim->station().peek(0, 110, reg, v);
        return v;
    }

    QString cell(const COnlineValueListModel* model, int row, int column) const
    {
        return model->data(model->index(row, column), Qt::DisplayRole).toString();
    }

    static void press(QLineEdit* edit, const QString& text)
    {
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    static void clickRow(QAbstractItemView* list, int row)
    {
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }

    int result = 0;
    QStringList events;
};

} // namespace

TEST_F(ChanViews, AMovingInputAppearsInTheListTheValueBoxAndTheHistory)
{
    // QT2752 channel 1: its main variable is the input (the first process variable).
    auto view = openChannel(4, QStringLiteral("0"));
    ASSERT_EQ(result, S_OK);
    ASSERT_TRUE(view->online());
    const IO_CVarRecord* input = view->selected();
    ASSERT_NE(input, nullptr);
    EXPECT_FALSE(input->output);
    EXPECT_EQ(input->row, 2);
    const COnlineValueListModel* model = view->listModel();
    EXPECT_EQ(cell(model, 1, COnlineValueListModel::kType).trimmed(), QStringLiteral("Channel 1"));
    EXPECT_EQ(model->data(model->index(2, COnlineValueListModel::kInValue), COnlineValueListModel::kIconRole).toInt(), 118)
        << "the selected row is marked";

    QLineEdit* dec = view->findChild<QLineEdit*>(QStringLiteral("edtDecimal"));
    EXPECT_FALSE(dec->isEnabled()) << "an input cannot be set";
    EXPECT_FALSE(view->findChild<QSlider*>(QStringLiteral("sldValue"))->isVisible());

    const QString before = cell(model, 2, COnlineValueListModel::kInValue);
    poll(100);
    uint16_t word = 0;
    ASSERT_TRUE(m_sim->station().peek(0, 114, 0, word));
    ASSERT_NE(word & 0xFF, 0) << "the station's input moved";
    const QString after = cell(model, 2, COnlineValueListModel::kInValue);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, QString::asprintf("0x%02X", word & 0xFF));
    EXPECT_EQ(dec->text(), QString::number(word & 0xFF));
    EXPECT_EQ(input->history.latestValue(), static_cast<uint32_t>(word & 0xFF));
    EXPECT_EQ(view->chart()->traceSlots().slotOf(input), 5) << "the selected variable is traced";
}

TEST_F(ChanViews, AnOutputSetInTheValueBoxReachesTheStationAndIsZeroedWhenTheViewCloses)
{
    // QT2xx4 channel 3: a bit output at 4.10 of table 110.
    auto view = openChannel(2, QStringLiteral("2"));
    ASSERT_EQ(result, S_OK);
    ASSERT_TRUE(view->selected() && view->selected()->output);
    QLineEdit* dec = view->findChild<QLineEdit*>(QStringLiteral("edtDecimal"));
    ASSERT_TRUE(dec->isEnabled());
    QSlider* slider = view->findChild<QSlider*>(QStringLiteral("sldValue"));
    EXPECT_TRUE(slider->isVisible());

    // Boxes that take a value look like any edit, in display state as while typed in: grey text on
    // the window colour would tell the user that they take nothing.
    QLineEdit* bin = view->findChild<QLineEdit*>(QStringLiteral("edtBinary"));
    auto grey = [](const QLineEdit* e) {
        return e->palette().color(QPalette::Text) == e->palette().color(QPalette::Disabled, QPalette::WindowText)
               || e->palette().color(QPalette::Base) == e->palette().color(QPalette::Window);
    };
    EXPECT_FALSE(grey(dec) || grey(bin));
    dec->clear();
    QTest::keyClicks(dec, QStringLiteral("1"));
    EXPECT_FALSE(grey(dec) || grey(bin));
    QTest::keyClick(dec, Qt::Key_Return);
    EXPECT_EQ(outputRegister(4), 1u << 10);
    poll(10);
    EXPECT_EQ(view->findChild<QLineEdit*>(QStringLiteral("edtBinary"))->text(), QStringLiteral("1"));

    // Slider to the bottom: 0.
    slider->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(outputRegister(4), 0u);
    slider->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(outputRegister(4), 1u << 10) << "the top of the slider sets the bit";

    // A bit of the same register that is no output of this terminal, set at the station: leaving zeroes
    // the terminal's outputs and writes that bit back as the station holds it.
    ASSERT_TRUE(m_sim->station().poke(0, 110, 4, (1u << 10) | 1u));
    view.reset();
    EXPECT_EQ(outputRegister(4), 1u) << "leaving the view zeroes the outputs it watched, and nothing else";
}

// The slider always stands somewhere, so it is grey while no value is read: before the first value
// came (it stood at 0 whatever the station held), and while the line is down.
TEST_F(ChanViews, TheSliderIsGreyWhileNoValueIsRead)
{
    // QT2xx4 channel 3: a bit output at 4.10 of table 110, set at the station.
    ASSERT_TRUE(m_sim->station().poke(0, 110, 4, 1u << 10));
    auto view = openChannel(2, QStringLiteral("2"));
    ASSERT_TRUE(view->selected() && view->selected()->output);
    QSlider* slider = view->findChild<QSlider*>(QStringLiteral("sldValue"));
    poll(10);
    ASSERT_TRUE(slider->isEnabled()) << "the value read";
    EXPECT_EQ(slider->value(), slider->minimum()) << "the bit set: the top";

    m_sim->addFailure({QString(), -1, -1, -1, -1, false, ComErrTimeout1});
    poll(10);
    EXPECT_FALSE(slider->isEnabled()) << "the value could not be read";
    m_sim->clearFailures();
    for (int i = 0; i < 100 && !slider->isEnabled(); ++i)
        poll(100);
    EXPECT_TRUE(slider->isEnabled()) << "the value read again";

    // A box given the variable shows its slider grey until the first value arrives.
    IO_CValueBox box;
    box.setVariable(view->selected()->traceType, true, {});
    EXPECT_TRUE(box.slider()->isVisibleTo(&box));
    EXPECT_FALSE(box.slider()->isEnabled());
    box.refresh(1, false);
    EXPECT_TRUE(box.slider()->isEnabled());
    EXPECT_EQ(box.slider()->value(), box.slider()->minimum());
}

// A value typed into the value box is taken by a button pressed by its access key or a click, as
// Enter takes it; Tab only moves the focus and drops it; a value the box refuses stops the button.
TEST_F(ChanViews, AnActionTakesTheValueBeingTypedAndTabDropsIt)
{
    const struct {
        const char* name;
        const char* typed;
        std::function<void(CIoChView*)> leave;
        uint32_t written;   // the output register's value afterwards
        bool settingsOpen;
    } cases[] = {
        {"Alt+S", "1", [](CIoChView*) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
             QTest::qWait(200);
         }, 1u << 10, true},
        {"click", "1", [](CIoChView* v) { QTest::mouseClick(v->findChild<QPushButton*>(QStringLiteral("cmdSettings")), Qt::LeftButton); },
         1u << 10, true},
        {"Tab", "1", [](CIoChView*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }, 0u, false},
        {"Alt+S refused", "7", [](CIoChView*) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
             QTest::qWait(200);
         }, 0u, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = openChannel(2, QStringLiteral("2"));
        ASSERT_EQ(result, S_OK);
        ASSERT_EQ(outputRegister(4), 0u);
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        auto* dec = view->findChild<QLineEdit*>(QStringLiteral("edtDecimal"));
        dec->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        dec->selectAll();
        QTest::keyClicks(dec, QLatin1String(c.typed));
        int settings = 0;
        IO_CSettingsDialog::setHook([&settings](IO_CSettingsDialog&) {
            ++settings;
            return int(QDialog::Rejected);
        });
        forms::ScopedMsgBoxAnswer boxes;
        c.leave(view.get());
        QCoreApplication::processEvents();
        IO_CSettingsDialog::setHook({});
        EXPECT_EQ(outputRegister(4), c.written);
        EXPECT_EQ(settings, c.settingsOpen ? 1 : 0);
        if (QLatin1String(c.name) == QLatin1String("Alt+S refused")) {
            EXPECT_EQ(boxes.messages().size(), 1);
            EXPECT_EQ(dec->text(), QLatin1String(c.typed)) << "the refused value stays";
        }
        view.reset();
    }
}

// One rule for what became of a write: one whose answer was lost may have landed (the station holds
// the value) and is not called failed; one never sent says so; only the station's refusal failed.
TEST_F(ChanViews, AWriteWithoutAnAnswerIsNotCalledFailedOnlyARefusalIs)
{
    const struct {
        const char* name;
        int languageId;
        std::function<void(sim::SimDeviceObj&)> arrange;
        const char* text;
        forms::MsgBox::Icon icon;
        uint16_t held;   // R4 of table 110 after the write
    } cases[] = {
        {"lost", 9, [](sim::SimDeviceObj& d) { d.loseAnswerOfNext(QStringLiteral("RegSyncWriteReq")); },
         "Write value: no usable answer (ComErrTimeout1); the station may have taken the write.",
         forms::MsgBox::Icon::Exclamation, 1u << 10},
        {"lost, German", 7, [](sim::SimDeviceObj& d) { d.loseAnswerOfNext(QStringLiteral("RegSyncWriteReq")); },
         "Wert schreiben: keine verwertbare Antwort (ComErrTimeout1); die Station hat das Geschriebene vielleicht "
         "übernommen.",
         forms::MsgBox::Icon::Exclamation, 1u << 10},
        {"refused", 9, [](sim::SimDeviceObj& d) { d.failNext(QStringLiteral("RegSyncWriteReq"), ComErrRegResponse); },
         "Write value failed (ComErrRegResponse)", forms::MsgBox::Icon::Critical, 0},
        {"not sent", 9, [](sim::SimDeviceObj& d) { d.failNext(QStringLiteral("RegSyncWriteReq"), ComErrNotSent); },
         "Write value: not sent (ComErrNotSent); nothing reached the station.", forms::MsgBox::Icon::Critical, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // QT2xx4 channel 3: a bit output at 4.10 of table 110.
        auto view = openChannel(2, QStringLiteral("2"), c.languageId);
        ASSERT_TRUE(view->selected() && view->selected()->output);
        m_sim->station().poke(0, 110, 4, 0);
        poll(10);
        c.arrange(*m_sim);
        forms::ScopedMsgBoxAnswer answers;
        press(view->findChild<QLineEdit*>(QStringLiteral("edtDecimal")), QStringLiteral("1"));
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_EQ(answers.messages()[0].text.toStdString(), std::string(c.text));
        EXPECT_EQ(answers.messages()[0].icon, c.icon);
        EXPECT_EQ(outputRegister(4), c.held);
        view.reset();
    }
}

// The station on its serial line, held silent by `stall` while a value is written in the value box:
// the bit goes out in its register with the other bits as the station holds them, read first; that
// read gets no answer, so nothing is written, the box says that it was not sent (not that it failed),
// and once the stall ends the station still does not hold the value.
TEST_F(ChanViews, AWriteDuringAStallIsToldAsNotSentAndNothingLandsWhenTheStationGoesOn)
{
    test::SimProcess sim(QStringLiteral("demo.xml"));
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    std::shared_ptr<devcom::SerialDeviceObj> serial;
    ASSERT_TRUE(openSerialTo(sim, 7, 300, serial));
    m_dev = serial;
    m_station = m_scan->scan(serial.get());
    ASSERT_FALSE(m_station.isNull());
    {
        forms::ScopedMsgBoxAnswer quiet;
        CHvCfgData data;
        ASSERT_EQ(data.refresh(m_station, m_dev).status, S_OK);
    }
    // QT2xx4 channel 3: a bit output at 4.10 of table 110.
    auto view = openChannel(2, QStringLiteral("2"));
    ASSERT_TRUE(view->selected() && view->selected()->output);
    ASSERT_EQ(sim.peek(0, 110, 4) & (1 << 10), 0);
    ASSERT_TRUE(sim.command(QStringLiteral("stall 1500")).startsWith(QLatin1String("ok")));
    forms::ScopedMsgBoxAnswer answers;
    press(view->findChild<QLineEdit*>(QStringLiteral("edtDecimal")), QStringLiteral("1"));
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(answers.messages()[0].text.toStdString(),
              "Write value: not sent (ComErrNotSent); nothing reached the station.");
    ASSERT_TRUE(sim.waitForStallEnd());
    QTest::qWait(500);
    EXPECT_EQ(sim.peek(0, 110, 4) & (1 << 10), 0) << "a write landed once the station went on";
    view.reset();
    EXPECT_EQ(serial->PortClose(), ComErrNo);
    qunsetenv("TARVIK_SERIAL_DEVICE_7");
}

// A value typed and not written stays in its edit, marked as typed (a colour of its own and a tip
// that says so), when the focus leaves the view for the tree and while the line is down and back: the
// other two edits show the value read beside it. Enter writes it and the mark goes.
TEST_F(ChanViews, AValueTypedStaysMarkedWhenTheFocusLeavesTheViewAndTheLineComesBack)
{
    QWidget window;   // the view beside a tree, as in the main window
    auto* layout = new QHBoxLayout(&window);
    auto* tree = new QTreeWidget(&window);
    tree->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("Pos 1")}));
    layout->addWidget(tree);
    auto view = openChannel(2, QStringLiteral("2"));
    ASSERT_EQ(result, S_OK);
    view->setParent(&window);
    layout->addWidget(view.get());
    window.resize(1000, 560);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* dec = view->findChild<QLineEdit*>(QStringLiteral("edtDecimal"));
    auto* hex = view->findChild<QLineEdit*>(QStringLiteral("edtHexadecimal"));
    const auto marked = [hex](const QLineEdit* e) {
        return !e->toolTip().isEmpty() && e->palette().color(QPalette::Base) != hex->palette().color(QPalette::Base);
    };
    poll(10);
    const QString read = hex->text();
    ASSERT_FALSE(read.isEmpty());
    dec->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    dec->selectAll();
    QTest::keyClicks(dec, QStringLiteral("1"));
    EXPECT_TRUE(marked(dec)) << "a value typed and not written is told as such";

    const QRect row = tree->visualItemRect(tree->topLevelItem(0));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_TRUE(tree->hasFocus());
    EXPECT_EQ(dec->text(), QStringLiteral("1")) << "leaving the view drops nothing";
    EXPECT_TRUE(marked(dec));
    EXPECT_EQ(outputRegister(4), 0u) << "and takes nothing";

    // The line down and back: the value read comes back beside the one typed, which stays marked.
    m_sim->addFailure({QString(), -1, -1, -1, -1, false, ComErrTimeout1});
    poll(10);
    EXPECT_EQ(hex->text(), QString());
    m_sim->clearFailures();
    for (int i = 0; i < 100 && hex->text().isEmpty(); ++i)
        poll(100);
    EXPECT_EQ(hex->text(), read);
    EXPECT_EQ(dec->text(), QStringLiteral("1"));
    EXPECT_TRUE(marked(dec));

    dec->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(dec, Qt::Key_Return);
    EXPECT_EQ(outputRegister(4), 1u << 10);
    EXPECT_FALSE(marked(dec)) << "written, the value is no longer a typed one";
    view->setParent(nullptr);
}

TEST_F(ChanViews, ValueBoxTextsInTheThreeFormats)
{
    // QT2752, last channel (UserData beyond the channel count); its UINT8 output is chosen in the list.
    auto view = openChannel(4, QStringLiteral("5"));
    ASSERT_EQ(result, S_OK);
    EXPECT_EQ(view->selectedChannel(), 1);
    EXPECT_EQ(view->selected()->channel, 1);
    auto* list = view->findChild<QAbstractItemView*>(QStringLiteral("PDList"));
    clickRow(list, 6);   // OutVar 1 of channel 2 at 0.8 of table 110
    ASSERT_TRUE(view->selected() && view->selected()->output);
    EXPECT_EQ(view->selected()->channel, 1);

    const struct {
        const char* edit;
        const char* text;
        int written;           // the high byte of register 0; -1 when refused, -2 when emptied
        const char* message;
    } cases[] = {
        {"edtDecimal", "200", 200, ""},
        {"edtHexadecimal", "  0x1F", 0x1F, ""},
        {"edtBinary", "1010 0101", 0xA5, ""},
        {"edtDecimal", "300", -1, "Dec.: \"300\": Invalid input value (Out of range 0..255)"},
        {"edtDecimal", "-1", -1, "Dec.: \"-1\": Invalid input value (Invalid character)"},
        {"edtHexadecimal", "0x1G", -1, "Hex.: \"0x1G\": Invalid input value (Invalid character)"},
        {"edtBinary", "102", -1, "Bin.: \"102\": Invalid input value (Invalid character)"},
        {"edtDecimal", "", -1, "Dec.: Input line exceeded"},   // 300 digits
        // No number at all: refused, never written as 0.
        {"edtHexadecimal", "0x", -1, "Hex.: \"0x\": Invalid input value (Invalid character)"},
        // An emptied edit shows the value again and writes nothing.
        {"edtDecimal", " ", -2, ""},
        {"edtBinary", "  ", -2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        forms::ScopedMsgBoxAnswer answers;
        const uint16_t before = outputRegister(0);
        const QString text = *c.text ? QString::fromLatin1(c.text) : QString(300, QLatin1Char('1'));
        QLineEdit* edit = view->findChild<QLineEdit*>(QLatin1String(c.edit));
        press(edit, text);
        if (c.written >= 0) {
            EXPECT_TRUE(answers.texts().isEmpty());
            EXPECT_EQ(outputRegister(0) >> 8, c.written);
        } else if (c.written == -2) {
            EXPECT_TRUE(answers.texts().isEmpty());
            EXPECT_EQ(outputRegister(0), before) << "an emptied edit writes nothing";
            EXPECT_FALSE(edit->text().trimmed().isEmpty()) << "the value is shown again";
        } else {
            EXPECT_EQ(answers.texts(), QStringList{QString::fromLatin1(c.message)});
            ASSERT_FALSE(answers.messages().isEmpty());
            EXPECT_EQ(answers.messages()[0].title, QStringLiteral("Process Data"));
            EXPECT_EQ(outputRegister(0), before) << "a refused text writes nothing";
        }
    }
}

// A value refused by Enter stays in its field while the box is open and after it (the box as a window
// of its own takes the activation), and the next reads do not overwrite it; Esc shows the value again.
TEST_F(ChanViews, ARefusedValueStaysInItsFieldPastTheBox)
{
    auto view = openChannel(4, QStringLiteral("5"));
    ASSERT_EQ(result, S_OK);
    clickRow(view->findChild<QAbstractItemView*>(QStringLiteral("PDList")), 6);   // a UINT8 output
    ASSERT_TRUE(view->selected() && view->selected()->output);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QLineEdit* edit = view->findChild<QLineEdit*>(QStringLiteral("edtDecimal"));
    edit->setFocus(Qt::MouseFocusReason);
    const uint16_t before = outputRegister(0);
    QString shownInBox;
    forms::ScopedMsgBoxAnswer answers([&](const QString&, const QString&, forms::MsgBox::Icon, forms::MsgBox::Buttons)
                                          -> std::optional<forms::MsgBox::Result> {
        QDialog box(view.get());
        box.setModal(true);
        box.show();
        box.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
        poll(10);
        shownInBox = edit->text();
        box.hide();
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        return forms::MsgBox::Result::Ok;
    });
    press(edit, QStringLiteral("300"));
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.messages()[0].text.startsWith(QStringLiteral("Dec.: \"300\""))) << answers.messages()[0].text.toStdString();
    EXPECT_EQ(shownInBox, QStringLiteral("300"));
    poll(10);
    EXPECT_EQ(edit->text(), QStringLiteral("300"));
    EXPECT_EQ(outputRegister(0), before);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_NE(edit->text(), QStringLiteral("300"));
}

// Getting the focus selects a value box's whole text, by the mouse as by Tab: a click and the keys
// typed replace the value, never join it.
TEST_F(ChanViews, AClickIntoAValueBoxSelectsItsText)
{
    auto view = openChannel(4, QStringLiteral("5"));
    ASSERT_EQ(result, S_OK);
    clickRow(view->findChild<QAbstractItemView*>(QStringLiteral("PDList")), 6);   // a UINT8 output
    ASSERT_TRUE(view->selected() && view->selected()->output);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    for (const char* name : {"edtDecimal", "edtHexadecimal", "edtBinary"}) {
        SCOPED_TRACE(name);
        QLineEdit* edit = view->findChild<QLineEdit*>(QLatin1String(name));
        press(view->findChild<QLineEdit*>(QStringLiteral("edtDecimal")), QStringLiteral("2"));
        ASSERT_EQ(outputRegister(0) >> 8, 2);
        poll(10);
        view->findChild<QAbstractItemView*>(QStringLiteral("PDList"))->setFocus();
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
        QCoreApplication::processEvents();
        ASSERT_TRUE(edit->hasFocus());
        EXPECT_EQ(edit->selectedText(), edit->text());
        QTest::keyClicks(edit, QLatin1String(name) == QLatin1String("edtHexadecimal") ? QStringLiteral("5") : QStringLiteral("1"));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(outputRegister(0) >> 8, QLatin1String(name) == QLatin1String("edtHexadecimal") ? 5 : 1);
        // The focus stays in the box after Enter: the value taken is selected, the next one replaces it.
        QCoreApplication::processEvents();
        const bool binary = QLatin1String(name) == QLatin1String("edtBinary");
        QTest::keyClicks(edit, binary ? QStringLiteral("0") : QStringLiteral("3"));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(outputRegister(0) >> 8, binary ? 0 : 3);
    }
}

// Tab into the list marks its current row, the channel's, in the highlight of the selection, and
// the mark follows Down, also where Down passes a channel's heading for its value.
TEST_F(ChanViews, TheListReachedByTabShowsItsCurrentRow)
{
    auto view = openChannel(2, QStringLiteral("2"));
    ASSERT_EQ(result, S_OK);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    auto* list = view->findChild<QAbstractItemView*>(QStringLiteral("PDList"));
    ASSERT_TRUE(list);
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list->hasFocus());
    const QModelIndex current = list->currentIndex();
    ASSERT_TRUE(current.isValid()) << "a current row";
    EXPECT_TRUE(list->selectionModel()->isSelected(current)) << "marked";
    // Down onto the next channel's heading goes on to that channel's value: the mark goes along.
    int moves = 0;
    while (list->currentIndex().row() < list->model()->rowCount() - 1 && moves < 10) {
        ++moves;
        const int before = list->currentIndex().row();
        QTest::keyClick(list, Qt::Key_Down);
        QCoreApplication::processEvents();
        const QModelIndex now = list->currentIndex();
        EXPECT_GT(now.row(), before);
        EXPECT_TRUE(list->selectionModel()->isSelected(now)) << "row " << now.row() << " is current but not marked";
        EXPECT_EQ(list->selectionModel()->selectedRows().size(), 1);
        if (now.row() <= before)
            break;
    }
    EXPECT_GT(moves, 0);
}

TEST_F(ChanViews, TheKeyLOutsideTheEditsShowsTheModulesLog)
{
    auto view = openChannel(2, QStringLiteral("2"));
    ASSERT_EQ(result, S_OK);
    QStringList shown;
    auto old = LogDialog::setHook([&shown](LogDialog& dialog) {
        shown << dialog.windowTitle() << dialog.textBox()->toPlainText();
        EXPECT_TRUE(dialog.textBox()->isReadOnly());
        EXPECT_FALSE(dialog.reportButton()->isVisible());
        dialog.okButton()->click();
    });
    // In the list: the log, with the lines the view logged.
    QTest::keyClick(view->findChild<QAbstractItemView*>(QStringLiteral("PDList")), Qt::Key_L);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QStringLiteral("Log"));
    EXPECT_TRUE(shown[1].contains(QStringLiteral("Ctor: CIoChView called\n"))) << shown[1].toStdString();
    // In an edit the letter goes to the edit, and Ctrl+L is no log key.
    QLineEdit* dec = view->findChild<QLineEdit*>(QStringLiteral("edtDecimal"));
    dec->setFocus();
    QTest::keyClick(dec, Qt::Key_L);
    QTest::keyClick(view->findChild<QPushButton*>(QStringLiteral("cmdSettings")), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(shown.size(), 2);
    LogDialog::setHook(old);
}

TEST_F(ChanViews, TheSettingsChangeTheFormatOfEveryValueAtOnce)
{
    auto view = openChannel(4, QStringLiteral("0"), 7);
    auto* box = view->findChild<QGroupBox*>(QStringLiteral("grpProcessData"));
    EXPECT_EQ(box->title(), QStringLiteral("Prozessdaten (Hex.)"));
    poll(100);
    IO_CSettingsDialog::setHook([](IO_CSettingsDialog& d) {
        d.findChild<QRadioButton*>(QStringLiteral("optBinary"))->click();
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("cmdSettings")), Qt::LeftButton);
    IO_CSettingsDialog::setHook({});
    EXPECT_EQ(box->title(), QStringLiteral("Prozessdaten (Bin.)"));
    const QString text = cell(view->listModel(), 2, COnlineValueListModel::kInValue);
    EXPECT_EQ(text.size(), 9) << text.toStdString() << ": eight digits in two groups";
    EXPECT_EQ(view->listModel()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("E-Adresse"));
}

TEST_F(ChanViews, WithoutProcessDataTheViewSaysSoAndCloses)
{
    openStation(QStringLiteral("demo.xml"));   // scanned, not mapped
    forms::ScopedMsgBoxAnswer answers;
    auto view = openChannel(4, QStringLiteral("0"));
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Mapping data not available\n\n")
                                           + missingMappingText(MissingMapping::NotMapped, true)});
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(answers.messages()[0].title, QStringLiteral("Process Data")) << "named by the view, not \"Scope View\"";
    EXPECT_EQ(events, QStringList{QStringLiteral("ReqUnload")});
    EXPECT_FALSE(view->online());
}

// The trace view watches the outputs but switches none: as it goes it writes none of them (it gives
// the lease back), and an output the station holds stays as it is.
TEST_F(ChanViews, TheTraceViewWritesNoOutputAsItGoes)
{
    auto view = std::make_unique<CTraceView>();
    xml::Node node = m_station;
    QVariant none;
    ASSERT_EQ(view->RefreshData(node, m_dev, none).toInt(), S_OK);
    view->show();
    ASSERT_TRUE(view->online());
    poll(100);
    ASSERT_TRUE(m_sim->station().poke(0, 110, 4, (1u << 10) | 1u));
    m_sim->clearCalls();
    view.reset();
    // What it writes is the lease given back (the command table), no output.
    for (const char* method : {"VbRegSyncWriteReq", "RegSyncWriteReq"}) {
        for (const auto& w : m_sim->callsOf(QLatin1String(method)))
            EXPECT_EQ(w.tableOrChannel, family::kCommandTable) << method << " table " << w.tableOrChannel;
    }
    EXPECT_EQ(outputRegister(4), (1u << 10) | 1u);
}

TEST_F(ChanViews, TheTraceViewListsEveryTerminalWithProcessDataAndTracesClickedRows)
{
    auto view = std::make_unique<CTraceView>();
    xml::Node node = m_station;
    QVariant none;
    ASSERT_EQ(view->RefreshData(node, m_dev, none).toInt(), S_OK);
    view->resize(700, 700);
    view->show();
    ASSERT_TRUE(view->online());
    const COnlineValueListModel* model = view->listModel();
    QStringList devices;
    for (int r = 0; r < model->rowCount(); ++r)
        if (!model->data(model->index(r, COnlineValueListModel::kPos), Qt::DisplayRole).toString().isEmpty())
            devices << cell(model, r, 0);
    EXPECT_EQ(devices.size(), 10) << "neither the coupler nor the end terminal: " << devices.join(',').toStdString();
    EXPECT_EQ(devices.first(), QStringLiteral("QT1xx4-0000"));

    // A moving input, in decimal.
    int inputRow = -1;
    for (int r = 0; r < model->rowCount() && inputRow < 0; ++r)
        if (cell(model, r, 0).trimmed() == QStringLiteral("InVar 1"))
            inputRow = r;
    ASSERT_GE(inputRow, 0);
    poll(100);
    uint16_t word = 0;
    m_sim->station().peek(0, 114, 0, word);
    EXPECT_EQ(cell(model, inputRow, COnlineValueListModel::kInValue), QString::number(word & 0xFF));

    // Seven variable rows: six traces, the seventh refused; a second click frees a slot.
    std::vector<int> rows;
    for (int r = 0; r < model->rowCount() && rows.size() < 7; ++r)
        if (view->recordOfRow(r))
            rows.push_back(r);
    ASSERT_EQ(rows.size(), 7u);
    auto icon = [&](int row) {
        return model->data(model->index(row, COnlineValueListModel::kInValue), COnlineValueListModel::kIconRole).toInt();
    };
    EXPECT_EQ(icon(rows[0]), CTraceView::kUntouchedIcon);
    auto* list = view->findChild<QAbstractItemView*>(QStringLiteral("TraceList"));
    for (int r : rows)
        clickRow(list, r);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(icon(rows[static_cast<size_t>(i)]), CTraceView::kTracedIcon + 5 - i) << i;
    EXPECT_EQ(icon(rows[6]), CTraceView::kOffIcon);
    EXPECT_EQ(view->chart()->traceSlots().count(), 6);

    clickRow(list, rows[6]);   // the same row again: still no free slot
    EXPECT_EQ(icon(rows[6]), CTraceView::kOffIcon);
    clickRow(list, rows[0]);   // a row that is traced: its slot is freed
    EXPECT_EQ(icon(rows[0]), CTraceView::kOffIcon);
    EXPECT_EQ(view->recordOfRow(rows[0])->slot, -1);
    clickRow(list, rows[6]);
    EXPECT_EQ(icon(rows[6]), CTraceView::kTracedIcon + 5);
    clickRow(list, 0);   // a device row toggles nothing
    EXPECT_EQ(view->chart()->traceSlots().count(), 6);
}

TEST_F(ChanViews, OnlyOneViewPollsAtATime)
{
    auto first = openChannel(2, QStringLiteral("0"));
    ASSERT_TRUE(first->online());
    auto second = std::make_unique<CTraceView>();
    xml::Node node = m_station;
    QVariant none;
    EXPECT_EQ(second->RefreshData(node, m_dev, none).toInt(), S_OK) << "the structure is shown all the same";
    EXPECT_FALSE(second->online());
    EXPECT_TRUE(chanModule().log().text().contains("Dyn: Only one added Dispatcher allowed"));
    poll(100);
    EXPECT_TRUE(cell(second->listModel(), 2, COnlineValueListModel::kInValue).isEmpty()) << "no live values";
    first.reset();
    second.reset();
    auto again = openChannel(2, QStringLiteral("0"));
    EXPECT_TRUE(again->online()) << "the engine is free again";
}

TEST_F(ChanViews, TheTraceViewNeedsATerminalWithProcessData)
{
    const struct {
        const char* name;
        const char* devices;
        const char* message;
    } cases[] = {
        {"coupler only", "<Device Name=\"HV3880-0000\" Pos=\"0\"/>", "No <Device> to monitor found"},
        {"a terminal without process data, one with",
         "<Device Name=\"HV3880-0000\" Pos=\"0\"/><Device Name=\"QT9580-0000\" Pos=\"1\"/>"
         "<Device Name=\"QT1xx4-0000\" Pos=\"2\"><ProcessData><Channel Number=\"0\">"
         "<Variable Name=\"Input\" Dir=\"INPUT\" Type=\"BIT\" Offset=\"0.0\" Table=\"114\"/></Channel></ProcessData></Device>",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        xml::Document doc;
        ASSERT_TRUE(doc.loadXML(QStringLiteral("<Station><Devices><ProcessDataGlobal EndianFormat=\"INTEL\"/>%1</Devices></Station>")
                                    .arg(QString::fromLatin1(c.devices))));
        forms::ScopedMsgBoxAnswer answers;
        CTraceView view;
        xml::Node node = doc.documentElement();
        QVariant none;
        const int r = view.RefreshData(node, m_dev, none).toInt();
        if (*c.message) {
            EXPECT_EQ(r, E_FAIL);
            EXPECT_EQ(answers.texts(), QStringList{QString::fromLatin1(c.message)});
            ASSERT_EQ(answers.messages().size(), 1);
            EXPECT_EQ(answers.messages()[0].title, QStringLiteral("Trace View"));
        } else {
            EXPECT_EQ(r, S_OK);
            EXPECT_EQ(view.listModel()->rowCount(), 3) << "device, channel and variable of the second terminal";
            EXPECT_EQ(cell(view.listModel(), 0, 0), QStringLiteral("QT1xx4-0000"));
        }
    }
}

TEST_F(ChanViews, TheTreeEntriesOpenTheRegisteredViewsByProgId)
{
    QString error;
    ASSERT_TRUE(com::ComponentRegistry::instance().loadLibrary(QStringLiteral(TVK_PLUGIN_DIR "/libHvChanSrv.so"), &error))
        << error.toStdString();
    for (const char* progId : {"HvChanSrv.IoChView", "HvChanSrv.TraceView"}) {
        SCOPED_TRACE(progId);
        std::unique_ptr<QObject> object(com::ComponentRegistry::instance().create(QLatin1String(progId), &error));
        ASSERT_NE(object, nullptr) << error.toStdString();
        auto* view = dynamic_cast<IView*>(object.get());
        ASSERT_NE(view, nullptr);
        xml::Node node = device(4);
        QVariant userData = params(9, QStringLiteral("1"));
        EXPECT_EQ(view->RefreshData(node, m_dev, userData).toInt(), S_OK);
    }
}

// Pictures of the windows in both languages for a look (TARVIK_SHOTS_DIR); not a check.
TEST_F(ChanViews, PicturesOfTheWindows)
{
    const QString dir = qEnvironmentVariable("TARVIK_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TARVIK_SHOTS_DIR not set";
    for (int language : {7, 9}) {
        auto view = openChannel(4, QStringLiteral("0"), language);
        clickRow(view->findChild<QAbstractItemView*>(QStringLiteral("PDList")), 3);
        for (int i = 0; i < 30; ++i) {
            poll(100);
            QTest::qWait(20);
        }
        view->grab().save(dir + QStringLiteral("/iochannel-%1.png").arg(language));
        auto old = LogDialog::setHook([&dir](LogDialog& dialog) {
            dialog.grab().save(dir + QStringLiteral("/log.png"));
            dialog.okButton()->click();
        });
        QTest::keyClick(view->findChild<QAbstractItemView*>(QStringLiteral("PDList")), Qt::Key_L);
        LogDialog::setHook(old);
        view.reset();
    }
    auto trace = std::make_unique<CTraceView>();
    xml::Node node = m_station;
    QVariant none;
    trace->RefreshData(node, m_dev, none);
    trace->resize(700, 600);
    trace->show();
    auto* list = trace->findChild<QAbstractItemView*>(QStringLiteral("TraceList"));
    for (int r : {2, 13, 28, 30})
        clickRow(list, r);
    for (int i = 0; i < 30; ++i) {
        poll(100);
        QTest::qWait(20);
    }
    trace->grab().save(dir + QStringLiteral("/trace.png"));
    trace.reset();

    // The station silent, at 1280 x 800: the values last read in grey, the reason once, the gap.
    // Values are read for a while, then the reads of the input image fail.
    auto readThenFallSilent = [&] {
        for (int i = 0; i < 20; ++i) {
            poll(100);
            QTest::qWait(20);
        }
        m_sim->addFailure({QStringLiteral("RegSyncReadReq"), 0, 114, -1, -1, false, ComErrTimeout1});
        for (int i = 0; i < 10; ++i) {
            poll(100);
            QTest::qWait(50);
        }
    };
    for (int language : {7, 9}) {
        auto view = openChannel(4, QStringLiteral("0"), language);
        view->resize(1280, 800);
        readThenFallSilent();
        view->grab().save(dir + QStringLiteral("/iochannel-notread-%1.png").arg(language));
        m_sim->clearFailures();
        view.reset();
    }
    trace = std::make_unique<CTraceView>();
    trace->RefreshData(node, m_dev, none);
    trace->resize(1280, 800);
    trace->show();
    list = trace->findChild<QAbstractItemView*>(QStringLiteral("TraceList"));
    for (int r : {2, 13})
        clickRow(list, r);
    readThenFallSilent();
    trace->grab().save(dir + QStringLiteral("/trace-notread.png"));
    m_sim->clearFailures();
}
