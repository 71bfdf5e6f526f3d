// What the stepper page takes from its fields: entries refused as typed and kept, the path-control
// fields and limits, the set and target positions, and numbers read in the interface's language.
#include "StepperPageFixture.h"

namespace tvk::test {

// A number that lies outside its field as typed is refused before it is rounded or limited: the
// field keeps what was typed, and Apply says which entry it refused and writes nothing; emptied, the
// field shows what it held.
TEST_F(StepperPage, AnEntryOutsideItsFieldAsTypedIsRefusedAndEndsTheNextApply)
{
    stepperStation(false);
    Probe p = openPage({});
    struct Case {
        const char* field;
        const char* text;
        const char* said;   // what the refusal says after the text typed
    };
    // These fields hold whole units (register values, current steps, positions in steps): a
    // fraction is no whole number, never rounded into one.
    const Case cases[] = {
        {"lblRegValue_35", "100,4", "ist keine ganze Zahl und liegt nicht zwischen 0 und 100"},
        {"lblRegValue_35", "60,5", "ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen 0 und 100"},
        {"lblRegValue_43", "10", "liegt nicht zwischen 15 und 100"},   // a typed coil current below 15 %
        {"lblRegValue_47", "7,3", "ist keine ganze Zahl und liegt nicht zwischen 0 und 7"},
        {"lblRegValue_51", "abc", "ist keine Zahl; erwartet wird eine Zahl zwischen"},
        {"txtCurrent_3", "15,4", "ist keine ganze Zahl und liegt nicht zwischen 0 und 15"},
        {"txtCurrent_3", "14,6", "ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen 0 und 15"},
        {"txtTargetVelo_2", "2047,4", "ist keine ganze Zahl und liegt nicht zwischen 0 und 2047"},
        {"txtTargetVelo_2", "2046,6", "ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen 0 und 2047"},
        {"txtTargetVelo_2", "3000", "liegt nicht zwischen 0 und 2047"},           // no longer taken as 2047
        {"txtTargetAccel_1", "-1", "liegt nicht zwischen 0 und 2047"},
        {"txtTargetPos_4", "4294967296", "liegt nicht zwischen -2147483648 und 4294967295"},   // no longer taken as 4294967295
        {"txtTargetPos_16", "-2147483649", "liegt nicht zwischen -2147483648 und 4294967295"},
        {"txtTargetPos_5", "-10,5", "ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen -2147483648 und 4294967295"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.text);
        const QString field = QLatin1String(c.field);
        const QString before = shown(field);
        type(field, QLatin1String(c.text));
        EXPECT_EQ(shown(field), QLatin1String(c.text)) << "the field keeps what was typed";
        m_dev->clearCalls();
        {
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
            apply();
            for (const std::string& a : terminalAccesses())
                EXPECT_NE(a.front(), 'w') << a;
            ASSERT_EQ(answers.messages().size(), 1u);
            const QString message = answers.messages()[0].text;
            EXPECT_TRUE(message.contains(QStringLiteral("\"%1\" %2").arg(QLatin1String(c.text), QString::fromUtf8(c.said))))
                << message.toStdString();
            EXPECT_TRUE(message.endsWith(QStringLiteral("Es wurde nichts geschrieben."))) << message.toStdString();
        }
        type(field, QString());
        EXPECT_EQ(shown(field), before);
    }
    EXPECT_EQ(p.userRegister(35), 50);
    // Entries inside their fields are taken as typed, and the next Apply writes them.
    type(QStringLiteral("lblRegValue_43"), QStringLiteral("15"));
    type(QStringLiteral("txtCurrent_3"), QStringLiteral("15"));
    type(QStringLiteral("txtTargetVelo_2"), QStringLiteral("2047"));
    type(QStringLiteral("txtTargetPos_4"), QStringLiteral("-2147483648"));
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
    apply();
    EXPECT_TRUE(answers.messages().empty());
    EXPECT_EQ(motor().page(0, 43), 15);
    EXPECT_EQ(p.currentTableValue(3), 15);
    EXPECT_EQ(motor().page(3, 34), 2047);
    EXPECT_EQ(motor().page(2, 40), 0);
    EXPECT_EQ(motor().page(2, 41), 0x8000);
}

// Typed key by key into each kind of field and left: a refused entry stays as typed and the line
// under the tabs says why at once; every Apply while it stands names it and writes nothing to the
// terminal; corrected and left, the next Apply writes what was typed.
TEST_F(StepperPage, ARefusedEntryStaysAsTypedIsToldAtOnceAndEndsEveryApplyUntilCorrected)
{
    stepperStation(false);
    Probe p = openPage({});
    const struct {
        const char* field;
        const char* refused;
        const char* reason;
        const char* corrected;
        std::function<int(sim::StepperTerminal&)> written;
        int expected;
    } cases[] = {
        {"lblRegValue_35", "100,4", "max. Spulenstrom A: \"100,4\" ist keine ganze Zahl und liegt nicht zwischen 0 und 100", "60",
         [](sim::StepperTerminal& m) { return m.page(0, 35); }, 60},
        {"lblRegValue_51", "abc", "Anzahl Impulse pro Umdrehung: \"abc\" ist keine Zahl; erwartet wird eine Zahl zwischen 0 und 2047", "400",
         [](sim::StepperTerminal& m) { return m.page(0, 51); }, 400},
        {"txtTargetPos_4", "4294967296", "Position 4: \"4294967296\" liegt nicht zwischen -2147483648 und 4294967295",
         "1000", [](sim::StepperTerminal& m) { return m.page(2, 40); }, 1000},
        {"txtTargetVelo_2", "3000", "Geschwindigkeit 2: \"3000\" liegt nicht zwischen 0 und 2047", "1500",
         [](sim::StepperTerminal& m) { return m.page(3, 34); }, 1500},
        {"txtTargetAccel_1", "-1", "Beschleunigung 1: \"-1\" liegt nicht zwischen 0 und 2047", "700",
         [](sim::StepperTerminal& m) { return m.page(3, 49); }, 700},
        {"txtCurrent_3", "15,4", "Stromtabelle, Wert 4: \"15,4\" ist keine ganze Zahl und liegt nicht zwischen 0 und 15", "9",
         [](sim::StepperTerminal& m) { return (m.page(1, 32) >> 12) & 0xF; }, 9},
        {"txtControlData_1", "5000", "V max: \"5000\" liegt nicht zwischen 0 und 976,086", "0",
         [](sim::StepperTerminal& m) { return m.page(0, 39); }, 1},
    };
    auto* state = ctl<QLabel>(QStringLiteral("lblDeviceState"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.refused);
        auto* field = ctl<QLineEdit>(QLatin1String(c.field));
        // The coil current table takes typing at the finest step width (the calculator may have
        // set another), the path-control fields while the motor is enabled.
        auto typable = [&] {
            if (QLatin1String(c.field).startsWith(QLatin1String("txtCurrent")))
                click(QStringLiteral("optStepMode_0"));
            if (!field->isEnabled())
                enableMotor();
        };
        typable();
        const QString refused = QString::fromUtf8(c.refused);
        const QString reason = QString::fromUtf8(c.reason);
        const qsizetype reports = p.reports().size();
        m_dev->clearCalls();
        ASSERT_TRUE(typeKeysAndLeave(field, refused));
        EXPECT_EQ(field->text(), refused) << "the field keeps what was typed";
        ASSERT_EQ(p.reports().size(), reports + 1);
        EXPECT_EQ(p.reports().constLast().toStdString(), (reason + QStringLiteral(". Es wurde nichts geschrieben.")).toStdString());
        EXPECT_EQ(state->text(), p.reports().constLast());
        EXPECT_FALSE(state->isHidden());
        for (int attempt = 0; attempt < 2; ++attempt) {
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
            apply();
            ASSERT_EQ(answers.messages().size(), 1u);
            EXPECT_EQ(answers.messages()[0].text.toStdString(), (reason + QStringLiteral("\nEs wurde nichts geschrieben.")).toStdString());
            EXPECT_EQ(field->text(), refused);
        }
        for (const std::string& a : terminalAccesses())
            EXPECT_NE(a.front(), 'w') << a;
        // Each tab shown in turn (the calculator sets its registers anew, the commissioning tab
        // takes the path-control fields again): the field still holds what was typed.
        auto* tabs = ctl<QTabWidget>(QStringLiteral("SSTab"));
        const int shownTab = tabs->currentIndex();
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            EXPECT_EQ(field->text(), refused) << "tab " << tab;
        }
        tabs->setCurrentIndex(shownTab);
        EXPECT_EQ(state->text().toStdString(), (reason + QStringLiteral(". Es wurde nichts geschrieben.")).toStdString());

        typable();
        ASSERT_TRUE(typeKeysAndLeave(field, QString::fromUtf8(c.corrected)));
        EXPECT_TRUE(state->text().isEmpty()) << state->text().toStdString();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        apply();
        EXPECT_TRUE(answers.messages().empty()) << answers.messages().value(0).text.toStdString();
        EXPECT_EQ(c.written(motor()), c.expected);
    }
}

// A coil current entry refused in one bank of the table keeps its text there: another bank shows
// its own values, and the refused text comes back with its bank; emptied, the entry shows its value.
TEST_F(StepperPage, ARefusedCoilCurrentStaysWithItsBankOfTheTable)
{
    stepperStation(false);
    openPage({});
    ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(2);
    click(QStringLiteral("optStepMode_0"));
    auto* bank = ctl<QComboBox>(QStringLiteral("cmbCurrent"));
    auto* field = ctl<QLineEdit>(QStringLiteral("txtCurrent_4"));
    ASSERT_TRUE(typeKeysAndLeave(field, QStringLiteral("20")));
    const QString inBank0 = QStringLiteral("\"20\"");
    bank->setCurrentIndex(1);
    ASSERT_TRUE(typeKeysAndLeave(field, QStringLiteral("x")));
    bank->setCurrentIndex(2);
    EXPECT_NE(field->text(), QStringLiteral("x"));
    EXPECT_NE(field->text(), QStringLiteral("20"));
    bank->setCurrentIndex(0);
    EXPECT_EQ(field->text(), QStringLiteral("20"));
    {
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        apply();
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text.toStdString(),
                  "Stromtabelle, Wert 5: \"20\" liegt nicht zwischen 0 und 15\n"
                  "Stromtabelle, Wert 21: \"x\" ist keine Zahl; erwartet wird eine Zahl zwischen 0 und 15\nEs wurde nichts geschrieben.");
    }
    ASSERT_TRUE(typeKeysAndLeave(field, QString()));
    bank->setCurrentIndex(1);
    EXPECT_EQ(field->text(), QStringLiteral("x"));
    ASSERT_TRUE(typeKeysAndLeave(field, QStringLiteral("3")));
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
    apply();
    EXPECT_TRUE(answers.messages().empty()) << answers.messages().value(0).text.toStdString();
    EXPECT_EQ(motor().page(1, 37) & 0xF, 3) << "entry 21";

    // The table replaced whole by the sine the user asked for: its refused entries end with it.
    bank->setCurrentIndex(0);
    ASSERT_TRUE(typeKeysAndLeave(field, QStringLiteral("20")));
    {
        forms::ScopedMsgBoxAnswer yes{forms::MsgBox::Result::Yes};
        click(QStringLiteral("cmdSetSinus"));
    }
    EXPECT_EQ(field->text(), QString::number(termhw::stepper::sineTemplate()[4]));
    forms::ScopedMsgBoxAnswer after{forms::MsgBox::Result::Ok};
    apply();
    EXPECT_TRUE(after.messages().empty()) << after.messages().value(0).text.toStdString();
    EXPECT_EQ(motor().page(1, 33) & 0xF, termhw::stepper::sineTemplate()[4]) << "entry 5";
}

TEST_F(StepperPage, PathControlFieldWritesItsRegisterInsideTheBracketAndRefusesText)
{
    stepperStation(false);
    Probe p = openPage({});
    ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(3);
    m_dev->clearCalls();
    type(QStringLiteral("txtControlData_1"), QStringLiteral("abc"));
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(p.userRegister(39), 1049);
    type(QStringLiteral("txtControlData_1"), QStringLiteral("0"));
    EXPECT_EQ(shown(QStringLiteral("txtControlData_1")), QStringLiteral("0,000"));
    EXPECT_EQ(terminalAccesses(),
              (std::vector<std::string>{"w4=0", "w31=" + std::to_string(devcom::stepperPageCodeWord()), "w39", "w31=0"}));
    EXPECT_EQ(motor().page(0, 39), 1);
    EXPECT_EQ(p.userRegister(39), 1);

    // Above what the terminal can run: refused and told, not limited and written; the field keeps
    // what was typed, and emptied it shows what R39 holds.
    m_dev->clearCalls();
    type(QStringLiteral("txtControlData_1"), QStringLiteral("5000"));
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(p.userRegister(39), 1);
    EXPECT_EQ(shown(QStringLiteral("txtControlData_1")), QStringLiteral("5000"));
    type(QStringLiteral("txtControlData_1"), QString());
    const QString held = shown(QStringLiteral("txtControlData_1"));
    EXPECT_NE(held, QStringLiteral("5000"));
    type(QStringLiteral("txtControlData_1"), QStringLiteral("abc"));
    EXPECT_EQ(shown(QStringLiteral("txtControlData_1")), QStringLiteral("abc"));
    type(QStringLiteral("txtControlData_1"), QString());
    EXPECT_EQ(shown(QStringLiteral("txtControlData_1")), held) << "the field shows what R39 holds";
    EXPECT_TRUE(writes().empty());
    type(QStringLiteral("txtControlData_1"), QStringLiteral("5000"));
    EXPECT_FALSE(ctl(QStringLiteral("lblDeviceState"))->isHidden());
    EXPECT_TRUE(text(QStringLiteral("lblDeviceState")).contains(QStringLiteral("\"5000\" liegt nicht zwischen 0 und ")))
        << text(QStringLiteral("lblDeviceState")).toStdString();
    EXPECT_TRUE(text(QStringLiteral("lblDeviceState")).endsWith(QStringLiteral("Es wurde nichts geschrieben.")));
}

// On a small screen the state line lies below the part of the page in sight: a refusal it tells goes
// to the report box as well, once while it stands; in sight, the line alone tells it.
TEST_F(StepperPage, ARefusalBelowThePartInSightIsReported)
{
    stepperStation(false);
    openPage({});
    m_dev->clearCalls();
    {
        ScopedReportCapture capture;
        typeKeys(QStringLiteral("lblRegValue_41"), QStringLiteral("5000"));
        ASSERT_TRUE(text(QStringLiteral("lblDeviceState")).contains(QStringLiteral("\"5000\"")));
        EXPECT_TRUE(capture.lines().isEmpty()) << capture.lines().join(QLatin1Char('\n')).toStdString();
        typeKeys(QStringLiteral("lblRegValue_41"), QString());
    }
    m_view->resize(900, 420);
    QCoreApplication::processEvents();
    ScopedReportCapture capture;
    typeKeys(QStringLiteral("lblRegValue_41"), QStringLiteral("5000"));
    ASSERT_EQ(capture.lines().size(), 1) << capture.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(capture.lines()[0].contains(QStringLiteral("\"5000\""))) << capture.lines()[0].toStdString();
    typeKeys(QStringLiteral("lblRegValue_41"), QStringLiteral("5000"));
    EXPECT_EQ(capture.lines().size(), 1) << "told once while it stands";
    // Each new refusal is told on its own, the earlier ones not again with it.
    typeKeys(QStringLiteral("lblRegValue_43"), QStringLiteral("6000"));
    typeKeys(QStringLiteral("txtTargetPos_0"), QStringLiteral("1.5x"));
    const QString all = capture.lines().join(QLatin1Char('\n'));
    ASSERT_EQ(capture.lines().size(), 3) << all.toStdString();
    EXPECT_EQ(all.count(QStringLiteral("\"5000\"")), 1) << all.toStdString();
    EXPECT_EQ(all.count(QStringLiteral("\"6000\"")), 1) << all.toStdString();
    EXPECT_EQ(all.count(QStringLiteral("\"1.5x\"")), 1) << all.toStdString();
    EXPECT_TRUE(writes().empty());
}

TEST_F(StepperPage, SetPositionRefusesTextThatIsNoNumber)
{
    stepperStation(false);
    Probe p = openPage({});
    enableMotor();
    setText(QStringLiteral("txtPosition_0"), QStringLiteral("abc"));
    m_dev->clearCalls();
    click(QStringLiteral("cmdSetPos"));
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(p.reports().constLast().toStdString(),
              "Ist-Position: \"abc\" ist keine Zahl; erwartet wird eine Zahl zwischen -33554432,000 mm und "
              "33554431,984 mm. Es wurde nichts geschrieben.");
    // Typed key by key and left, a text that is no position is named at once (a point is no decimal
    // point in German), the field keeps it and nothing reaches the terminal.
    for (const char* typed : {"2.500", "abc"}) {
        SCOPED_TRACE(typed);
        const qsizetype reports = p.reports().size();
        m_dev->clearCalls();
        ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QStringLiteral("txtPosition_0")), QLatin1String(typed)));
        EXPECT_EQ(shown(QStringLiteral("txtPosition_0")), QLatin1String(typed));
        ASSERT_EQ(p.reports().size(), reports + 1);
        EXPECT_EQ(p.reports().constLast().toStdString(),
                  "Ist-Position: \"" + std::string(typed) + "\" ist keine Zahl; erwartet wird eine Zahl zwischen "
                  "-33554432,000 mm und 33554431,984 mm.");
        EXPECT_TRUE(writes().empty());
    }
    const qsizetype reports = p.reports().size();
    ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QStringLiteral("txtPosition_0")), QStringLiteral("2,5")));
    EXPECT_EQ(p.reports().size(), reports) << "a position is taken without a word";
    // 10 mm at 100 mm per revolution, 200 full steps of 1/32: 640 counts.
    setText(QStringLiteral("txtPosition_0"), QStringLiteral("10"));
    click(QStringLiteral("cmdSetPos"));
    advance(10);
    EXPECT_EQ(motor().position(), 640);
}

// A target the drive cannot run to is refused by the field, the text typed key by key and the range
// in mm (the positions whose steps fit the register pair R2/R3; 100 mm per revolution, 200 full steps
// of 1/32); nothing reaches the terminal. A relative run counts from the actual position shown.
TEST_F(StepperPage, ATargetPositionThatCannotBeRunToIsRefusedByFieldTextAndRange)
{
    stepperStation(false);
    Probe p = openPage({});
    enableMotor();
    const struct {
        int target;
        bool relative;
        const char* typed;
        const char* told;
    } cases[] = {
        {0, false, "abc", "Ziel-Position 1: \"abc\" ist keine Zahl; erwartet wird eine Zahl zwischen -33554432,000 mm und "
                          "33554431,984 mm"},
        {1, false, "40000000", "Ziel-Position 2: \"40000000\" liegt nicht zwischen -33554432,000 mm und 33554431,984 mm"},
        {0, false, "", "Ziel-Position 1: kein Wert eingegeben; erwartet wird eine Zahl zwischen -33554432,000 mm und "
                       "33554431,984 mm"},
        {1, true, "33554431,984", "Ziel-Position 2: \"33554431,984\" von der Ist-Position 0,015 mm aus liegt nicht "
                                  "zwischen -33554432,000 mm und 33554431,984 mm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto* relative = ctl<QCheckBox>(QStringLiteral("chkIncremental"));
        if (relative->isChecked() != c.relative)
            relative->click();
        if (c.relative)
            ctl<QLabel>(QStringLiteral("lblPosition_1"))->setText(QStringLiteral("0,015"));
        const qsizetype before = p.reports().size();
        typeKeys(QStringLiteral("txtTargetPosition_%1").arg(c.target), QLatin1String(c.typed));
        m_dev->clearCalls();
        click(QStringLiteral("cmdGoPosition_%1").arg(c.target));
        advance(200);
        // Told once: as the entry was finished, or else by the button.
        const QStringList told = p.reports().mid(before);
        ASSERT_EQ(told.size(), 1) << told.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(told.first() == QString::fromUtf8(c.told) + u'.'
                    || told.first() == QString::fromUtf8(c.told) + QStringLiteral(". Es wurde nichts geschrieben."))
            << told.first().toStdString();
        for (const auto& w : writes())
            EXPECT_FALSE(w.position == 1 && w.first == 2) << "no target reaches R2/R3";
    }
    // A target within the range runs: 10 mm are 640 steps.
    ctl<QCheckBox>(QStringLiteral("chkIncremental"))->setChecked(false);
    typeKeys(QStringLiteral("txtTargetPosition_0"), QStringLiteral("10"));
    m_dev->clearCalls();
    click(QStringLiteral("cmdGoPosition_0"));
    advance(200);
    bool ran = false;
    for (const auto& w : writes())
        ran = ran || (w.position == 1 && w.first == 2 && w.data.size() == 2 && w.data[0] == 640 && w.data[1] == 0);
    EXPECT_TRUE(ran);
}

// The most the terminal runs, as the refusal names it, is itself taken: the limit is compared at the
// decimals the field and the message show (here both round up: 97.6086 and 1489.3885).
TEST_F(StepperPage, APathControlLimitTakesTheMostItsRefusalNames)
{
    stepperStation(false);
    Probe p = openPage({});
    ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(3);
    typeKeys(QStringLiteral("txtCalcValue_1"), QStringLiteral("5"));
    typeKeys(QStringLiteral("txtCalcValue_5"), QStringLiteral("50"));
    ASSERT_EQ(p.userRegister(46), 5) << "1/32";
    // The fields take typing while the motor is enabled.
    enableMotor();
    const struct {
        int field;
        const char* most;
    } cases[] = {{1, "97,609"}, {2, "1489,389"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.most);
        const QString field = QStringLiteral("txtControlData_%1").arg(c.field);
        typeKeys(field, QStringLiteral("99999999"));
        EXPECT_TRUE(text(QStringLiteral("lblDeviceState"))
                        .contains(QStringLiteral("\"99999999\" liegt nicht zwischen 0 und %1.").arg(QLatin1String(c.most))))
            << text(QStringLiteral("lblDeviceState")).toStdString();
        m_dev->clearCalls();
        const qsizetype reports = p.reports().size();
        typeKeys(field, QLatin1String(c.most));
        EXPECT_EQ(p.reports().size(), reports) << p.reports().constLast().toStdString();
        EXPECT_EQ(shown(field), QLatin1String(c.most));
        EXPECT_EQ(motor().page(0, 38 + c.field), 2047);
        EXPECT_EQ(p.userRegister(38 + c.field), 2047);
    }
}

// A number is shown and read in the interface's language whatever the machine's number settings (the
// German interface on a machine that writes a point, the English one on a machine that writes a
// comma): a group separator is never taken for a decimal point ("1,000" in English, "1.000" and
// "2.500" in German are no numbers, refused by name), in the register fields and the calculator's
// boxes alike; what is a number there reaches the terminal as typed, and what the page shows goes
// back unchanged by Transfer.
TEST_F(StepperPage, ANumberIsReadInTheInterfacesLanguageAndAGroupSeparatorIsNoDecimalPoint)
{
    struct LocaleGuard {
        ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
    } guard;
    const QLocale german(QLocale::German, QLocale::Germany);
    const struct {
        int language;
        QLocale locale;
        const char* field;
        const char* typed;
        const char* reason;
    } refused[] = {
        {9, german, "lblRegValue_51", "1,000", "\"1,000\" is not a number; enter a number between 0 and 2047"},
        {9, german, "txtCalcValue_1", "1,000", "\"1,000\" is not a number; enter a number of at least 0.001 mm"},
        {7, QLocale::c(), "lblRegValue_51", "1.000", "\"1.000\" ist keine Zahl; erwartet wird eine Zahl zwischen 0 und 2047"},
        {7, QLocale::c(), "lblRegValue_51", "2.500", "\"2.500\" ist keine Zahl; erwartet wird eine Zahl zwischen 0 und 2047"},
        {7, QLocale::c(), "txtCalcValue_1", "1.000", "\"1.000\" ist keine Zahl; erwartet wird eine Zahl ab 0,001 mm"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(std::to_string(c.language) + " " + c.field + " <- " + c.typed);
        QLocale::setDefault(c.locale);
        stepperStation(false);
        ASSERT_NO_FATAL_FAILURE(openInLanguage(c.language));
        Probe p = page();
        ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(QLatin1String(c.field).startsWith(QLatin1String("txtCalc")) ? 3 : 2);
        std::vector<int> before;
        for (int r = 32; r < 64; ++r)
            before.push_back(p.userRegister(r));
        auto* field = ctl<QLineEdit>(QLatin1String(c.field));
        ASSERT_TRUE(typeKeysAndLeave(field, QLatin1String(c.typed)));
        EXPECT_EQ(field->text(), QLatin1String(c.typed)) << "the field keeps what was typed";
        ASSERT_FALSE(p.reports().isEmpty());
        EXPECT_TRUE(p.reports().constLast().contains(QString::fromUtf8(c.reason))) << p.reports().constLast().toStdString();
        std::vector<int> after;
        for (int r = 32; r < 64; ++r)
            after.push_back(p.userRegister(r));
        EXPECT_EQ(after, before) << "no register follows a text that is no number";
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        apply();
        EXPECT_EQ(answers.messages().size(), 1u);
        EXPECT_TRUE(writes().empty()) << "Apply sends nothing";
        m_view.reset();
    }
    // What the page shows is in the interface's notation and goes back unchanged; a coil current and
    // a feed typed in it reach the terminal as typed.
    const struct {
        int language;
        QLocale locale;
        const char* current;
        const char* feed;
        QChar other;
    } taken[] = {{7, QLocale::c(), "0,9", "2,5", u'.'}, {9, german, "0.9", "2.5", u','}};
    for (const auto& c : taken) {
        SCOPED_TRACE(c.language);
        QLocale::setDefault(c.locale);
        stepperStation(false);
        ASSERT_NO_FATAL_FAILURE(openInLanguage(c.language));
        Probe p = page();
        std::vector<int> read;   // the numbers of the page (R32, its feature bits, Transfer sets anew)
        for (int r = 33; r < 64; ++r)
            read.push_back(motor().page(0, r));
        for (QWidget* w : m_view->findChildren<QWidget*>()) {
            const auto* e = qobject_cast<QLineEdit*>(w);
            const auto* l = qobject_cast<QLabel*>(w);
            const QString text = e ? e->text() : l ? l->text() : QString();
            static const QRegularExpression fraction(QStringLiteral("[0-9][.,][0-9]"));
            const QRegularExpressionMatch m = fraction.match(text);
            EXPECT_FALSE(m.hasMatch() && m.captured(0)[1] == c.other) << w->objectName().toStdString() << " " << text.toStdString();
        }
        {
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok, forms::MsgBox::Result::Ok};
            apply();
            EXPECT_TRUE(answers.messages().empty()) << answers.messages().value(0).text.toStdString();
        }
        std::vector<int> written;
        for (int r = 33; r < 64; ++r)
            written.push_back(motor().page(0, r));
        EXPECT_EQ(written, read) << "an unchanged Transfer writes back what was read";
        ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(3);
        ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QStringLiteral("txtCalcValue_1")), QLatin1String(c.feed)));
        EXPECT_EQ(shown(QStringLiteral("txtCalcValue_1")), QLatin1String(c.feed));
        ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QStringLiteral("txtCalcValue_0")), QLatin1String(c.current)));
        EXPECT_EQ(p.userRegister(35), 60);
        ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(2);
        ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QStringLiteral("lblRegValue_51")), QStringLiteral("1000")));
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok, forms::MsgBox::Result::Ok};
        apply();
        EXPECT_EQ(motor().page(0, 35), 60);
        EXPECT_EQ(motor().page(0, 36), 60);
        EXPECT_EQ(motor().page(0, 51), 1000);
        m_view.reset();
    }
}

} // namespace tvk::test
