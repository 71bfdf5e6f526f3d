// The stepper page's calculator: the registers it computes from the boxes typed, what it refuses and
// keeps, and the application parameters it saves.
#include "StepperPageFixture.h"

namespace tvk::test {

// The calculator hands registers over only from boxes it can take as typed: a box it cannot take
// keeps the text, says why (the field, the text, the range), changes no register, and ends the next
// Apply with its name, writing nothing.
TEST_F(StepperPage, TheCalculatorRefusesWhatItCannotTurnIntoRegistersAndTheBoxKeepsIt)
{
    stepperStation(false);
    Probe p = openPage({});
    ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(3);
    const int regs[] = {33, 34, 35, 36, 38, 39, 40, 41, 46, 58};
    auto image = [&p, &regs] {
        std::vector<int> out;
        for (int r : regs)
            out.push_back(p.userRegister(r));
        return out;
    };
    const std::vector<int> before = image();
    ASSERT_EQ(p.userRegister(46), 5) << "1/32";
    ASSERT_EQ(p.userRegister(40), 14);
    const struct {
        int box;
        const char* typed;
        const char* reason;
    } cases[] = {
        {5, "70000", "max. Geschwindigkeit: \"70000\" liegt nicht zwischen 0,477 mm/s und 62469,482 mm/s"},
        {5, "-1", "max. Geschwindigkeit: \"-1\" liegt nicht zwischen 0,477 mm/s und 62469,482 mm/s"},
        {5, "abc", "max. Geschwindigkeit: \"abc\" ist keine Zahl; erwartet wird eine Zahl zwischen 0,477 mm/s und 62469,482 mm/s"},
        {1, "x", "Vorschub pro Umdrehung: \"x\" ist keine Zahl; erwartet wird eine Zahl ab 0,001 mm"},
        {5, "", "max. Geschwindigkeit: kein Wert eingegeben; erwartet wird eine Zahl zwischen 0,477 mm/s und 62469,482 mm/s"},
        {0, "2", "maximaler Spulenstrom: \"2\" liegt nicht zwischen 0,01 A und 1,50 A"},
        {0, "0,005", "maximaler Spulenstrom: \"0,005\" liegt nicht zwischen 0,01 A und 1,50 A"},
        {1, "0", "Vorschub pro Umdrehung: \"0\" ist kleiner als 0,001 mm"},
        {2, "40000", "Vollschritte pro Umdrehung (Motor): \"40000\" liegt nicht zwischen 1 und 32767"},
        {4, "2000", "min. Geschwindigkeit: \"2000\" liegt nicht zwischen 0,954 mm/s und 1952,171 mm/s bei der Schrittweite 1/32"},
        {6, "40000", "max. Beschleunigung: \"40000\" liegt nicht zwischen 14,552 mm/s² und 29787,770 mm/s² bei der Schrittweite 1/32"},
        {8, "7", "max. Verzögerung: \"7\" ergibt bei der Schrittweite 1/32 den Registerwert 0; erwartet wird eine Zahl "
                 "zwischen 14,552 mm/s² und 29787,770 mm/s²"},
        {6, "0", "max. Beschleunigung: \"0\" liegt nicht zwischen 14,552 mm/s² und 29787,770 mm/s² bei der Schrittweite 1/32"},
        {7, "40000", "Prozessdaten: \"40000\" liegt nicht zwischen -32768 und 32767"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.box) + " <- \"" + c.typed + "\"");
        const QString field = QStringLiteral("txtCalcValue_%1").arg(c.box);
        const QString previous = shown(field);
        typeKeys(field, QString::fromUtf8(c.typed));
        EXPECT_EQ(shown(field), QString::fromUtf8(c.typed)) << "the box keeps what was typed";
        EXPECT_EQ(image(), before);
        const QString reason = QString::fromUtf8(c.reason);
        EXPECT_EQ(p.reports().constLast().toStdString(), (reason + QStringLiteral(". Es wurde nichts geschrieben.")).toStdString());
        m_dev->clearCalls();
        {
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
            apply();
            ASSERT_EQ(answers.messages().size(), 1u);
            EXPECT_TRUE(answers.messages()[0].text.contains(reason)) << answers.messages()[0].text.toStdString();
        }
        EXPECT_TRUE(writes().empty()) << "Apply sends nothing";
        typeKeys(field, previous);
        EXPECT_EQ(image(), before);
    }
    // The process-data value is no parameter: 0 stands for a motor at rest.
    typeKeys(QStringLiteral("txtCalcValue_7"), QStringLiteral("0"));
    EXPECT_EQ(shown(QStringLiteral("txtCalcValue_7")), QStringLiteral("0"));
    EXPECT_EQ(text(QStringLiteral("lblMotorParamVal_16")), QStringLiteral("0,00"));
}

// Two boxes refused together are both named: a rate beside a refused maximum velocity is judged at
// the step width the page holds, not passed over until the maximum is corrected.
TEST_F(StepperPage, TheCalculatorNamesEveryRefusedBoxNotOnlyTheFirst)
{
    stepperStation(false);
    Probe p = openPage({});
    ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(3);
    ASSERT_EQ(p.userRegister(46), 5) << "1/32";
    typeKeys(QStringLiteral("txtCalcValue_5"), QStringLiteral("70000"));
    typeKeys(QStringLiteral("txtCalcValue_6"), QStringLiteral("40000"));
    const QString velocity = QStringLiteral("max. Geschwindigkeit: \"70000\" liegt nicht zwischen 0,477 mm/s und 62469,482 mm/s");
    const QString accel = QStringLiteral("max. Beschleunigung: \"40000\" liegt nicht zwischen 14,552 mm/s² und 29787,770 "
                                         "mm/s² bei der Schrittweite 1/32");
    EXPECT_EQ(p.reports().constLast().toStdString(),
              (velocity + QStringLiteral("; ") + accel + QStringLiteral(". Es wurde nichts geschrieben.")).toStdString());
    m_dev->clearCalls();
    {
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        apply();
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_TRUE(answers.messages()[0].text.contains(velocity)) << answers.messages()[0].text.toStdString();
        EXPECT_TRUE(answers.messages()[0].text.contains(accel)) << answers.messages()[0].text.toStdString();
    }
    EXPECT_TRUE(writes().empty());
}

// The least a rate's refusal names is what register value 1 stands for at the chosen step width:
// typed (with the decimal comma too), it gives register value 1, and a rate below it is refused.
TEST_F(StepperPage, TheLeastACalculatorBoxNamesIsTakenAsTyped)
{
    stepperStation(false);
    Probe p = openPage({});
    ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(3);
    ASSERT_EQ(p.userRegister(46), 5) << "1/32";
    const struct {
        int box;
        const char* least;
        int reg;
        const char* below;
        const char* reason;
    } cases[] = {
        {6, "14,552", 40, "8",
         "max. Beschleunigung: \"8\" liegt nicht zwischen 14,552 mm/s² und 29787,770 mm/s² bei der Schrittweite 1/32"},
        {8, "14,552", 58, "10,5",
         "max. Verzögerung: \"10,5\" liegt nicht zwischen 14,552 mm/s² und 29787,770 mm/s² bei der Schrittweite 1/32"},
        {4, "0,954", 38, "0,5",
         "min. Geschwindigkeit: \"0,5\" liegt nicht zwischen 0,954 mm/s und 1952,171 mm/s bei der Schrittweite 1/32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.least);
        const QString field = QStringLiteral("txtCalcValue_%1").arg(c.box);
        typeKeys(field, QString::fromUtf8(c.below));
        EXPECT_EQ(p.reports().constLast(), QString::fromUtf8(c.reason) + QStringLiteral(". Es wurde nichts geschrieben."));
        const qsizetype reports = p.reports().size();
        typeKeys(field, QString::fromUtf8(c.least));
        EXPECT_EQ(p.reports().size(), reports) << p.reports().constLast().toStdString();
        EXPECT_EQ(p.userRegister(c.reg), 1);
        EXPECT_EQ(p.userRegister(46), 5);
    }
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
    apply();
    EXPECT_TRUE(answers.messages().empty());
    EXPECT_EQ(motor().page(0, 40), 1);
    EXPECT_EQ(motor().page(0, 58), 1);
    EXPECT_EQ(motor().page(0, 38), 1);
}

// The speed the refusal names as the most is taken, at full step; an acceleration that rounds to
// register value 0 there is refused with its reason until it is raised; a later speed brings the
// finer step width back and the accelerations stay above 0.
TEST_F(StepperPage, TheCalculatorWritesNoAccelerationTheUserAskedForAsZero)
{
    stepperStation(false);
    Probe p = openPage({});
    ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(3);
    typeKeys(QStringLiteral("txtCalcValue_5"), QStringLiteral("62469,482"));
    EXPECT_EQ(p.userRegister(39), 1049);
    EXPECT_EQ(p.userRegister(46), 5);
    EXPECT_EQ(p.userRegister(40), 14);
    const QString reports = p.reports().constLast();
    EXPECT_TRUE(reports.contains(QStringLiteral("max. Beschleunigung: \"203,727\" ergibt bei der Schrittweite 1/1 den "
                                                "Registerwert 0; erwartet wird eine Zahl zwischen 465,661 mm/s² und "
                                                "953208,655 mm/s²")))
        << reports.toStdString();
    EXPECT_TRUE(reports.contains(QStringLiteral("max. Verzögerung: \"203,727\" ergibt"))) << reports.toStdString();
    // Shown whole under the tabs.
    auto* state = ctl<QLabel>(QStringLiteral("lblDeviceState"));
    EXPECT_EQ(state->text(), reports);
    EXPECT_LE(state->heightForWidth(state->width()), state->height());
    if (const QString pictures = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR"); !pictures.isEmpty())
        m_view->grab().save(pictures + QStringLiteral("/qt2791-calculator-refused.png"));

    typeKeys(QStringLiteral("txtCalcValue_6"), QStringLiteral("1000"));
    EXPECT_EQ(p.userRegister(39), 1049) << "the deceleration still rounds to 0";
    typeKeys(QStringLiteral("txtCalcValue_8"), QStringLiteral("1000"));
    EXPECT_EQ(p.userRegister(39), 2047);
    EXPECT_EQ(p.userRegister(46), 0);
    EXPECT_EQ(p.userRegister(40), 2);
    EXPECT_EQ(p.userRegister(58), 2);

    typeKeys(QStringLiteral("txtCalcValue_5"), QStringLiteral("1500"));
    EXPECT_EQ(p.userRegister(46), 5);
    EXPECT_EQ(p.userRegister(40), 69);
    EXPECT_EQ(p.userRegister(58), 69);
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
    apply();
    EXPECT_TRUE(answers.messages().empty());
    EXPECT_EQ(motor().page(0, 40), 69);
    EXPECT_EQ(motor().page(0, 46), 5);
}

TEST_F(StepperPage, TheCalculatorLeavesTheRegistersOfATerminalWithoutFullSteps)
{
    // A terminal without full steps: the calculator shows what it can, the registers stay.
    stepperStation(false);
    const uint16_t words[] = {devcom::stepperPageCodeWord(), 0, 0};
    m_dev->station().write(1, 0, family::kRegCodeWord, 1, &words[0]);
    m_dev->station().write(1, 0, 33, 1, &words[1]);
    m_dev->station().write(1, 0, family::kRegCodeWord, 1, &words[2]);
    Probe blank = openPage({});
    ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(3);
    // Choosing the tab calculates once more to settle: that the registers stay is told once.
    EXPECT_EQ(blank.reports().filter(QStringLiteral("Ohne Vorschub und Vollschritte")).size(), 1)
        << blank.reports().join(QLatin1Char('\n')).toStdString();
    const int r39 = blank.userRegister(39);
    type(QStringLiteral("txtCalcValue_1"), QStringLiteral("50"));
    EXPECT_EQ(blank.userRegister(33), 0);
    EXPECT_EQ(blank.userRegister(39), r39);
}

TEST_F(StepperPage, ApplicationParametersAreSavedAndReadWithEitherSeparator)
{
    stepperStation(false);
    RegAccess reg;
    const QString key = QStringLiteral("Software\\Halvren\\Tarvik_V4\\Terminals\\QT2791");
    // The first opening creates the defaults.
    openPage({0, 0, true, false});
    QString value;
    EXPECT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("Feedrate"), value));
    EXPECT_EQ(value, QStringLiteral("100,0"));
    EXPECT_EQ(shown(QStringLiteral("txtCalcValue_1")), QStringLiteral("100,0"));
    // A feed of 50 mm: the calculator's registers follow, and the close saves the box's text.
    ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(3);
    type(QStringLiteral("txtCalcValue_1"), QStringLiteral("50"));
    EXPECT_EQ(shown(QStringLiteral("txtCalcValue_1")), QStringLiteral("50,0"));
    page().Terminate();
    EXPECT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("Feedrate"), value));
    EXPECT_EQ(value, QStringLiteral("50,0"));
    // Read back under a comma as well as a point.
    reg.WriteRegString(HKEY_CURRENT_USER, key, QStringLiteral("Feedrate"), QStringLiteral("75,5"));
    openPage({0, 0, true, false});
    EXPECT_EQ(shown(QStringLiteral("txtCalcValue_1")), QStringLiteral("75,5"));
}

// Values typed on the settings tab are what the calculator computes from: full steps 400 and coil
// B at 80 % typed, then the feed changed on the calculations tab, and both stay as typed (the box
// of the full steps shows them), while the rates follow the new feed; Apply writes them.
TEST_F(StepperPage, TheCalculatorComputesFromTheRegistersTypedAndReplacesNoneUnseen)
{
    stepperStation(false);
    Probe p = openPage({});
    ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QStringLiteral("lblRegValue_33")), QStringLiteral("400")));
    ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QStringLiteral("lblRegValue_36")), QStringLiteral("80")));
    ASSERT_EQ(p.userRegister(33), 400);
    ASSERT_EQ(p.userRegister(36), 80);
    const int r35 = p.userRegister(35);
    EXPECT_EQ(shown(QStringLiteral("txtCalcValue_2")), QStringLiteral("400")) << "the calculator's box follows R33";
    ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(3);
    EXPECT_EQ(p.userRegister(33), 400) << "showing the calculator replaces nothing";
    EXPECT_EQ(p.userRegister(36), 80);
    const int r39 = p.userRegister(39);
    for (const char* feed : {"100,5", "50"}) {
        SCOPED_TRACE(feed);
        ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QStringLiteral("txtCalcValue_1")), QLatin1String(feed)));
        EXPECT_EQ(p.userRegister(33), 400);
        EXPECT_EQ(p.userRegister(35), r35);
        EXPECT_EQ(p.userRegister(36), 80);
        EXPECT_EQ(shown(QStringLiteral("txtCalcValue_2")), QStringLiteral("400"));
        if (QLatin1String(feed) == QLatin1String("100,5"))
            EXPECT_NE(p.userRegister(39), r39) << "the rates follow the feed";
    }
    // The coil current typed in the calculator sets both coils, as said.
    ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QStringLiteral("txtCalcValue_0")), QStringLiteral("0,9")));
    EXPECT_EQ(p.userRegister(35), 60);
    EXPECT_EQ(p.userRegister(36), 60);
    ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QStringLiteral("lblRegValue_36")), QStringLiteral("80")));
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok, forms::MsgBox::Result::Ok};
    apply();
    EXPECT_EQ(motor().page(0, 33), 400);
    EXPECT_EQ(motor().page(0, 35), 60);
    EXPECT_EQ(motor().page(0, 36), 80);
    EXPECT_EQ(motor().page(0, 39), p.userRegister(39));
}

} // namespace tvk::test
