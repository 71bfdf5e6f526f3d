// What the register pages show and tell when the terminal loses an answer while they read: what was
// read is shown, what was not is blank and greyed, the state line and the report box say so (each
// read its own outcome), Apply writes nothing and reads again with what was typed standing on, a
// Transfer that stops names the changes it never sent; and how the pages take entries: back from a
// refusal the focus is in the field refused, a field merely passed through is no entry, the boxes
// are titled with their terminal, and a page closed with an entry being typed writes nothing.
#include <map>
#include <QApplication>
#include <QTabWidget>

#include "PageFixture.h"
#include "interfaces/DeviceFamily.h"
#include "platform/registry/RegAccess.h"
#include "viewkit/ReportLine.h"
#include "views/termhw/pagebase/HwPageBase.h"

namespace tvk::test {
namespace {

struct LostAnswerCase {
    const char* cls;
    const char* name;
    const char* type;
    int channels;
    int lost;   // the register whose answer is lost
};

class PageReading : public PageTest {
protected:
    // A terminal with every user register of channel 0 at a small value each field takes.
    void stationOf(const LostAnswerCase& c)
    {
        station(terminal(c.type, c.channels, "2B"));
        for (int r = 33; r <= 53; ++r)
            poke(1, 0, r, 5);
    }
    void loseRead(int channel, int reg)
    {
        sim::SimDeviceObj::Failure f{QStringLiteral("VbRegSyncReadReq"), -1, channel, reg, 1, false, ComErrTimeout1};
        f.answerLost = true;
        m_dev->addFailure(f);
    }
    void loseWrite(int channel, int reg)
    {
        sim::SimDeviceObj::Failure f{QStringLiteral("VbRegSyncWriteReq"), -1, channel, reg, 1, false, ComErrTimeout1};
        f.answerLost = true;
        m_dev->addFailure(f);
    }
    // The register of each edit field of a page of the base, by row.
    std::map<int, int> fieldRegisters() const
    {
        std::map<int, int> out;
        const auto* page = dynamic_cast<const termhw::HwPageBase*>(m_view.get());
        for (int row = 0; page && row < 64; ++row) {
            if (const termhw::EditField* f = page->field(row); f && f->spec().reg >= 32 && ctl(QStringLiteral("lblRegValue_%1").arg(row)))
                out[row] = f->spec().reg;
        }
        return out;
    }
    QString field(int row) const { return QStringLiteral("lblRegValue_%1").arg(row); }
    QString focused() const
    {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("none");
    }
};

const LostAnswerCase kLostAnswerPages[] = {
    {"configQT42x4", "QT4294-0000", "4294", 4, 34}, {"configQT2371", "QT2371-0000", "2371", 1, 36},
    {"configQT2772", "QT2772-0000", "2772", 2, 40}, {"configQT2792", "QT2792-0000", "2792", 2, 40},
    {"configQT2795", "QT2795-0000", "2795", 2, 40}, {"configQT8551", "QT8551-0000", "8551", 1, 40},
    {"configQT3976", "QT3976-0000", "3976", 1, 40}, {"configQT3253", "QT3253-0000", "3253", 3, 37},
    {"configQT3832", "QT3832-0000", "3832", 2, 36},
};

} // namespace

// One answer lost while the page opens: the registers before it are shown as the page shows them
// read whole, the ones from it on are blank and greyed; the state line and the report box say which
// register was not read; Apply writes nothing.
TEST_F(PageReading, APageOpenedWithOneAnswerLostShowsWhatItReadAndBlanksTheRest)
{
    for (const LostAnswerCase& c : kLostAnswerPages) {
        SCOPED_TRACE(c.cls);
        stationOf(c);
        open(page(c.cls, c.name));
        std::map<int, std::pair<QString, bool>> whole;
        for (const auto& [row, reg] : fieldRegisters())
            whole[row] = {shown(field(row)), enabled(field(row))};
        ASSERT_FALSE(whole.empty());
        m_view.reset();

        stationOf(c);
        loseRead(-1, c.lost);
        ScopedReportCapture reports;
        open(page(c.cls, c.name));
        int blank = 0, read = 0;
        for (const auto& [row, reg] : fieldRegisters()) {
            SCOPED_TRACE("R" + std::to_string(reg));
            if (reg < c.lost) {
                ++read;
                EXPECT_EQ(shown(field(row)), whole[row].first);
                EXPECT_EQ(enabled(field(row)), whole[row].second);
            } else {
                ++blank;
                EXPECT_EQ(shown(field(row)), QString());
                EXPECT_FALSE(enabled(field(row)));
            }
        }
        EXPECT_GT(read, 0);
        EXPECT_GT(blank, 0);
        const QString notRead = QStringLiteral("R%1 nicht gelesen").arg(c.lost);
        EXPECT_TRUE(text(QStringLiteral("lblDeviceState")).contains(notRead));
        EXPECT_EQ(reports.lines().filter(notRead).size(), 1) << reports.lines().join(u'\n').toStdString();
        for (const auto& call : reads())
            EXPECT_LE(call.first, c.lost) << "nothing is asked after the lost answer";

        m_dev->clearCalls();
        m_dev->addFailure({QStringLiteral("VbRegSyncReadReq"), -1, -1, -1, -1, false, ComErrTimeout1});
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        apply();
        EXPECT_TRUE(writes().empty());
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.messages()[0].title.startsWith(QLatin1String(c.name))) << answers.messages()[0].title.toStdString();
        m_dev->clearFailures();
        m_view.reset();
    }
}

// The two-channel oscilloscope page reads both channels register by register: with channel 2's R36
// lost, channel 1's offset (R33) and sample amount (R36) are shown, its threshold 1 (R41), trigger
// frequency (R56) and input image (R38) are blank and greyed; the report box hears it.
TEST_F(PageReading, TheScopePageShowsWhatItReadBeforeTheLostAnswer)
{
    station(terminal("3912", 2));
    poke(1, 0, 33, 0x8001);
    poke(1, 0, 36, 4000);
    poke(1, 0, 41, 1234);
    loseRead(1, 36);
    ScopedReportCapture reports;
    open(page("configQT3912", "QT3912-0000"));
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_14")), QStringLiteral("-32767"));
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_3")), QStringLiteral("4000"));
    EXPECT_TRUE(enabled(QStringLiteral("lblRegValue_3")));
    for (const char* box : {"lblRegValue_4", "lblRegValue_13"}) {
        EXPECT_EQ(shown(QLatin1String(box)), QString()) << box;
        EXPECT_FALSE(enabled(QLatin1String(box))) << box;
    }
    EXPECT_EQ(ctl<QComboBox>(QStringLiteral("cmbPzdIn_0"))->currentIndex(), -1);
    EXPECT_FALSE(enabled(QStringLiteral("cmbPzdIn_0")));
    EXPECT_EQ(reports.lines().filter(QStringLiteral("Kanal 2: R36 nicht gelesen")).size(), 1)
        << reports.lines().join(u'\n').toStdString();

    m_dev->clearCalls();
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
    apply();
    EXPECT_TRUE(writes().empty());
    // Read again whole, everything is shown and enabled.
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_4")), QStringLiteral("1234"));
    EXPECT_TRUE(enabled(QStringLiteral("lblRegValue_4")));
    EXPECT_TRUE(enabled(QStringLiteral("cmbPzdIn_0")));
}

// Each read tells its own outcome: the same register lost again by the read that a refused Apply
// makes is a new failure and reaches the report box again.
TEST_F(PageReading, AReadThatFailsAgainIsToldAgain)
{
    for (const char* cls : {"configQT42x4", "configQT3912"}) {
        SCOPED_TRACE(cls);
        station(terminal(cls == std::string("configQT3912") ? "3912" : "4294", 2));
        ScopedReportCapture reports;
        loseRead(0, 34);
        open(page(cls, cls == std::string("configQT3912") ? "QT3912-0000" : "QT4294-0000"));
        loseRead(0, 34);
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        apply();
        EXPECT_EQ(reports.lines().filter(QStringLiteral("R34 nicht gelesen")).size(), 2) << reports.lines().join(u'\n').toStdString();
        m_view.reset();
    }
}

// A Transfer of the oscilloscope page stopped by a lost answer (channel 2's R33) names the change the
// user made that it never sent: threshold 1 of channel 1 (R41), which the terminal keeps.
TEST_F(PageReading, AScopeTransferStoppedByALostAnswerNamesTheChangesNotSent)
{
    station(terminal("3912", 2));
    poke(1, 0, 41, 1234);
    open(page("configQT3912", "QT3912-0000"));
    type(QStringLiteral("lblRegValue_4"), QStringLiteral("1500"));
    loseWrite(1, 33);
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
    apply();
    ASSERT_EQ(answers.messages().size(), 1);
    const QString told = answers.messages()[0].text;
    EXPECT_TRUE(told.contains(QStringLiteral("Kanal 2: R33"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Nicht gesendet"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Kanal 1: R41"))) << told.toStdString();
    EXPECT_TRUE(answers.messages()[0].title.startsWith(QStringLiteral("QT3912-0000"))) << answers.messages()[0].title.toStdString();
    EXPECT_EQ(reg(1, 0, 41), 1234);
}

// A Transfer refused after a lost read reads the page again; what the user typed stands on over
// what is read (and the box names it), and the next Transfer writes it.
TEST_F(PageReading, WhatWasTypedSurvivesTheReadAfterARefusedTransfer)
{
    struct Case {
        const char* cls;
        const char* name;
        const char* type;
        int lostChannel, lost;
        int reg;
        const char* box;
        const char* typed;
        const char* shownAfter;
        const char* named;
    } cases[] = {
        {"configQT3976", "QT3976-0000", "3976", 0, 45, 35, "lblRegValue_0", "70", "70 kg", "Nennlast"},
        {"configQT3912", "QT3912-0000", "3912", 1, 56, 41, "lblRegValue_4", "1500", "1500", "Schaltschwelle 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        station(terminal(c.type, 2, "2B"));
        poke(1, 0, c.reg, 60);
        loseRead(c.lostChannel, c.lost);
        open(page(c.cls, c.name));
        ASSERT_TRUE(enabled(QLatin1String(c.box)));
        ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QLatin1String(c.box)), QLatin1String(c.typed)));
        m_dev->clearCalls();
        {
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
            apply();
            ASSERT_EQ(answers.messages().size(), 1);
            EXPECT_TRUE(answers.messages()[0].text.contains(QLatin1String(c.named))) << answers.messages()[0].text.toStdString();
        }
        EXPECT_TRUE(writes().empty());
        EXPECT_EQ(shown(QLatin1String(c.box)), QLatin1String(c.shownAfter));
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        apply();
        EXPECT_TRUE(answers.messages().empty());
        EXPECT_EQ(reg(1, 0, c.reg), QString::fromLatin1(c.typed).toInt());
        m_view.reset();
    }
}

// A Transfer refused after the opening lost the firmware's answer reads the page as it opens: the
// firmware and the terminal's channels are shown again, and the drive page's R1, which the opening
// left selecting the terminal-bus firmware, selects the normal register view again.
TEST_F(PageReading, ARefusedTransferReadsTheFirmwareAndTheChannelsTheOpeningLost)
{
    const struct Case {
        const char* cls;
        const char* name;
        const char* type;
        int channels;
        bool busSelect;
    } cases[] = {
        {"configQT2772", "QT2772-0000", "2772", 2, true},
        {"configQT42x4", "QT4294-0000", "4294", 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        station(terminal(c.type, c.channels, "2B"));
        loseRead(-1, family::kRegFirmware);
        open(page(c.cls, c.name));
        ASSERT_EQ(text(QStringLiteral("lblFirmwareValue")), QStringLiteral("?"));
        ASSERT_FALSE(enabled(QStringLiteral("chkAllChannels")));
        if (c.busSelect)
            ASSERT_EQ(reg(1, 0, family::kRegBusSelect), family::kBusFirmwareSelect);
        {
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
            apply();
            ASSERT_EQ(answers.messages().size(), 1);
        }
        EXPECT_TRUE(text(QStringLiteral("lblFirmwareValue")).startsWith(QLatin1String("Version ")))
            << text(QStringLiteral("lblFirmwareValue")).toStdString();
        EXPECT_TRUE(enabled(QStringLiteral("chkAllChannels")));
        if (c.busSelect)
            EXPECT_EQ(reg(1, 0, family::kRegBusSelect), family::kBusFirmwareRestore);
        m_view.reset();
    }
}

// Back from a refusal of Apply the focus is in the field refused (on its tab), not on Apply: a Space
// then repeats neither Apply nor its refusal. The box is titled with the terminal.
TEST_F(PageReading, BackFromARefusalTheFocusIsInTheFieldRefused)
{
    struct Case {
        const char* cls;
        const char* name;
        const char* type;
        const char* field;
    } cases[] = {
        {"configQT2772", "QT2772-0000", "2772", "lblRegValue_34"},
        {"configQT42x4", "QT4294-0000", "4294", "lblRegValue_1"},
        {"configQT3912", "QT3912-0000", "3912", "lblRegValue_4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        station(terminal(c.type, 2, "2B"));
        open(page(c.cls, c.name));
        auto* field = ctl<QLineEdit>(QLatin1String(c.field));
        ASSERT_TRUE(typeKeysAndLeave(field, QStringLiteral("abc")));
        if (auto* tabs = m_view->findChild<QTabWidget*>(QStringLiteral("SSTab")))
            tabs->setCurrentIndex(0);
        auto* applyButton = ctl<QAbstractButton>(QStringLiteral("cmdApply"));
        applyButton->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(applyButton->hasFocus());
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok, forms::MsgBox::Result::Ok};
        QTest::keyClick(applyButton, Qt::Key_Space);
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.messages()[0].title.startsWith(QLatin1String(c.name))) << answers.messages()[0].title.toStdString();
        EXPECT_EQ(QApplication::focusWidget(), field) << focused().toStdString();
        EXPECT_TRUE(field->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(answers.messages().size(), 1) << "Apply and its refusal were repeated";
        EXPECT_TRUE(writes().empty());
        m_view.reset();
    }
}

// The load-cell page empties a field on entering it: a field merely clicked or tabbed through is no
// entry. Nothing is said of it, when it is left or by Apply pressed with the focus in it, and Apply
// writes back what was read.
TEST_F(PageReading, FieldsOfTheLoadCellPagePassedThroughAreNoEntry)
{
    station(terminal("3976", 1, "2B"));
    poke(1, 0, 35, 50);
    ScopedReportCapture reports;
    open(page("configQT3976", "QT3976-0000"));
    QWidget* window = m_view->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    for (const char* name : {"lblRegValue_0", "lblRegValue_1", "lblRegValue_2"}) {
        auto* f = ctl<QLineEdit>(QLatin1String(name));
        f->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_TRUE(f->hasFocus()) << name;
        EXPECT_EQ(f->text(), QString()) << "entering empties " << name;
    }
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_0")), QStringLiteral("50 kg"));
    EXPECT_TRUE(ctl(QStringLiteral("lblDeviceState"))->isHidden()) << text(QStringLiteral("lblDeviceState")).toStdString();
    // Apply pressed with the focus still in a field passed through.
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
    apply();
    EXPECT_TRUE(answers.messages().empty());
    EXPECT_TRUE(reports.lines().filter(QStringLiteral("kein Wert")).isEmpty()) << reports.lines().join(u'\n').toStdString();
    EXPECT_EQ(reg(1, 0, 35), 50);
    EXPECT_FALSE(text(QStringLiteral("lblDeviceState")).contains(QStringLiteral("kein Wert")));
}

// A page closed (hidden, then destroyed) with an entry still being typed writes nothing, and the
// field left as the page goes reaches nothing of the page that is gone.
TEST_F(PageReading, ClosingWithAnEntryBeingTypedWritesNothing)
{
    for (const char* cls : {"configQT3976", "configQT3912"}) {
        SCOPED_TRACE(cls);
        const bool scope = cls == std::string("configQT3912");
        station(terminal(scope ? "3912" : "3976", 2, "2B"));
        open(page(cls, scope ? "QT3912-0000" : "QT3976-0000"));
        ASSERT_TRUE(typeKeysAndStay(ctl<QLineEdit>(QStringLiteral("lblRegValue_4")), QStringLiteral("70")));
        m_dev->clearCalls();
        m_view->hide();
        m_view.reset();
        EXPECT_TRUE(writes().empty());
    }
}

// The question the drive page asks before it writes is titled with its terminal too.
TEST_F(PageReading, TheQuestionBeforeTheDrivePageWritesIsTitledWithItsTerminal)
{
    station(terminal("8551", 1, "2B"));
    open(page("configQT8551", "QT8551-0000"));
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Cancel};
    apply();
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(answers.messages()[0].title, QStringLiteral("QT8551-0000 (Pos. 1, Kanal 1)"));
}


// Every refusal box of the pages, the stepper page's as well, is titled with its terminal, position
// and channel in the interface's language, never with the program's name.
TEST_F(PageReading, ARefusalBoxIsTitledWithItsTerminalInTheInterfacesLanguage)
{
    struct Case {
        const char* cls;
        const char* name;
        const char* type;
        const char* firmware;
        int channel;
        int languageId;
        const char* field;
        const char* title;
    } cases[] = {
        {"configQT2772", "QT2772-0000", "2772", "2B", 1, 7, "lblRegValue_34", "QT2772-0000 (Pos. 1, Kanal 2)"},
        {"configQT2772", "QT2772-0000", "2772", "2B", 0, 9, "lblRegValue_34", "QT2772-0000 (Pos. 1, Channel 1)"},
        {"configQT3912", "QT3912-0000", "3912", "2B", 0, 9, "lblRegValue_4", "QT3912-0000 (Pos. 1)"},
        {"configQT2791", "QT2791-0000", "2791", "3D", 0, 7, "lblRegValue_35", "QT2791-0000 (Pos. 1, Kanal 1)"},
        {"configQT2791", "QT2791-0000", "2791", "3D", 0, 9, "lblRegValue_35", "QT2791-0000 (Pos. 1, Channel 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " in language " + std::to_string(c.languageId));
        station(terminal(c.type, 2, c.firmware));
        LanguageHelper().SetThreadLanguage(c.languageId, 1);
        Opening o = page(c.cls, c.name, c.channel);
        o.languageId = c.languageId;
        {
            forms::ScopedMsgBoxAnswer opening{forms::MsgBox::Result::Ok};
            open(o);
        }
        type(QLatin1String(c.field), QStringLiteral("abc"));
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok, forms::MsgBox::Result::Ok};
        apply();
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_EQ(answers.messages()[0].title, QLatin1String(c.title));
        EXPECT_TRUE(answers.messages()[0].text.contains(QStringLiteral("\"abc\""))) << answers.messages()[0].text.toStdString();
        EXPECT_TRUE(writes().empty());
        m_view.reset();
    }
    LanguageHelper().SetThreadLanguage(7, 1);
}

// A field that the page empties on entering and that is left without a key typed is no entry: it
// shows again what it held, also when an action is pressed with the focus still in it, and the action
// takes that (the power page's code-word boxes held what was typed; the register fields their value).
TEST_F(PageReading, AFieldEmptiedOnEnteringAndLeftWithoutAKeyShowsWhatItHeld)
{
    struct Case {
        const char* cls;
        const char* name;
        const char* type;
        const char* field;    // nullptr: the page's first register field
        const char* typed;    // typed into the field before, or nullptr
        const char* action;   // pressed with the focus in the emptied field
        const char* asked;    // the action's question before it writes (answered No), or nullptr
    } cases[] = {
        {"configQT3253", "QT3253-0000", "3253", "txtCodeword_3", "4711", "cmdDeleteEnergy", "wirklich löschen"},
        {"configQT3253", "QT3253-0000", "3253", "txtCodeword_0", "4711", "cmdCodeword", "Passwort wirklich ändern"},
        {"configQT3253", "QT3253-0000", "3253", "txtCodeword_1", "4711", "cmdCodeword", "Passwort wirklich ändern"},
        {"configQT3253", "QT3253-0000", "3253", "txtCodeword_2", "4711", "cmdCodeword", "Passwort wirklich ändern"},
        {"configQT3253", "QT3253-0000", "3253", "lblRegValue_4", nullptr, "cmdApply", nullptr},
        {"configQT3976", "QT3976-0000", "3976", "lblRegValue_0", nullptr, "cmdApply", nullptr},
        {"configQT3832", "QT3832-0000", "3832", nullptr, nullptr, "cmdApply", nullptr},
        {"configQT32x4", "QT3204-0000", "3204", nullptr, nullptr, "cmdApply", nullptr},
        {"configQT42x4", "QT4294-0000", "4294", nullptr, nullptr, "cmdApply", nullptr},
        {"configQT3912", "QT3912-0000", "3912", "lblRegValue_4", nullptr, "cmdApply", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + (c.field ? c.field : "first field") + " then " + c.action);
        // The power terminal takes the code word typed.
        station(QStringLiteral("<Terminal type=\"%1\" firmware=\"2B\" channels=\"3\"><Option name=\"defaults\" value=\"off\"/>"
                               "<Option name=\"userCodeWord\" value=\"4711\"/></Terminal>")
                    .arg(QLatin1String(c.type)));
        for (int r = 33; r <= 53; ++r)
            poke(1, 0, r, 5);
        open(page(c.cls, c.name));
        QString name = c.field ? QLatin1String(c.field) : QString();
        if (name.isEmpty()) {
            const std::map<int, int> fields = fieldRegisters();
            ASSERT_FALSE(fields.empty());
            name = field(fields.begin()->first);
        }
        auto* e = ctl<QLineEdit>(name);
        // The code word is typed into all three boxes of a change, as it is confirmed.
        if (c.typed) {
            for (const QString& box : name == QLatin1String("txtCodeword_3")
                                          ? QStringList{name}
                                          : QStringList{QStringLiteral("txtCodeword_0"), QStringLiteral("txtCodeword_1"),
                                                        QStringLiteral("txtCodeword_2")})
                ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(box), QLatin1String(c.typed)));
        }
        const QString held = e->text();
        ASSERT_FALSE(held.isEmpty());
        ScopedReportCapture reports;
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No, forms::MsgBox::Result::No, forms::MsgBox::Result::Ok};
        // Passed through: entered (emptied) and left for the action without a key.
        QWidget* window = m_view->window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        e->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_TRUE(e->hasFocus());
        EXPECT_EQ(e->text(), QString()) << "entering empties the field";
        ctl(QStringLiteral("cmdApply"))->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(e->text(), held) << "left without a key";
        // Entered again, and the action pressed with the focus still in it.
        e->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(e->text(), QString());
        m_dev->clearCalls();
        ctl<QAbstractButton>(QLatin1String(c.action))->click();
        EXPECT_EQ(e->text(), held) << "after " << c.action;
        const QString said = answers.texts().join(u'\n') + u'\n' + text(QStringLiteral("lblDeviceState"));
        for (const char* refusal : {"kein Wert", "nichts geschrieben", "muss eine ganze Zahl"})
            EXPECT_FALSE(said.contains(QLatin1String(refusal))) << said.toStdString();
        EXPECT_TRUE(reports.lines().filter(QStringLiteral("kein Wert")).isEmpty()) << reports.lines().join(u'\n').toStdString();
        if (c.asked) {
            ASSERT_FALSE(answers.messages().empty());
            EXPECT_TRUE(answers.messages()[0].text.contains(QString::fromUtf8(c.asked))) << said.toStdString();
        }
        m_view.reset();
    }
}

} // namespace tvk::test
