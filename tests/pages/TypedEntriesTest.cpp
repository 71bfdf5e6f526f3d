// What a user types into the fields of the register pages: the number is checked against the
// field's range as typed, in the field's unit, before it is rounded once; a refused entry stays in
// its field as typed, the page's state line says why at once, and every Apply while it stands is
// refused with a message that names the field, the text and the range, and writes nothing.
#include <functional>
#include <map>
#include <QApplication>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include "viewkit/ReportLine.h"

#include "PageFixture.h"

namespace tvk::test {
namespace {

// Under German number settings: the decimal comma is typed and shown.
class TypedEntries : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        PageTest::TearDown();
    }
    // Opens every register page of the shipped drive and measurement stations from its tree entry
    // as the program opens it, and hands each with the register fields the user can type into (on
    // any tab of the page) and its station.
    using PageLook = std::function<void(const QString& progId, QWidget* view, const std::vector<QLineEdit*>& fields,
                                        sim::SimDeviceObj& dev)>;
    static void forEveryPage(const PageLook& look)
    {
        for (const char* file : {"drives.xml", "measure.xml"}) {
            const std::shared_ptr<sim::SimDeviceObj> dev =
                sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SHARE_DIR "/stations/") + QLatin1String(file));
            ASSERT_TRUE(dev) << file;
            ScannedStation scanned(dev.get());
            ASSERT_TRUE(scanned.stationNode());
            for (const xml::Node& device : scanned.stationNode().selectNodes(QStringLiteral("Devices/Device"))) {
                for (const xml::Node& entry :
                     device.selectNodes(QStringLiteral(".//View[starts-with(@ProgID,'TvkTermHw.config')]"))) {
                    const QString progId = entry.attribute(QStringLiteral("ProgID"));
                    SCOPED_TRACE(progId.toStdString() + " at " + device.attribute(QStringLiteral("Pos")).toStdString());
                    const std::unique_ptr<app::frmDocument> doc = openTreeView(device, entry, dev);
                    QWidget* view = doc->oControl();
                    ASSERT_TRUE(view);
                    doc->show();
                    std::vector<QLineEdit*> fields;
                    for (QLineEdit* f : view->findChildren<QLineEdit*>()) {
                        bool shown = f->objectName().startsWith(QLatin1String("lblRegValue_")) && f->isEnabled();
                        for (QWidget* w = f; shown && w != view; w = w->parentWidget())
                            shown = !w->isHidden() || qobject_cast<QStackedWidget*>(w->parentWidget());
                        if (shown)
                            fields.push_back(f);
                    }
                    look(progId, view, fields, *dev);
                }
            }
        }
    }

    // A number in the user's notation.
    static QString typed(double v, int decimals)
    {
        QLocale l;
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l.toString(v, 'f', decimals);
    }
};

TEST_F(TypedEntries, ANumberBeyondTheFieldAsTypedIsRefusedThoughItWouldRoundIntoIt)
{
    struct Case {
        const char* cls;
        const char* deviceName;
        QString terminal;
        const char* field;
        QString text;
        const char* range;   // the range as the message gives it
    };
    const Case cases[] = {
        // The load cell's filter constant, the example of the fault.
        {"configQT3976", "QT3976-0000", terminal("3976"), "lblRegValue_2", typed(4095.4, 1), "0 und 4095"},
        {"configQT3976", "QT3976-0000", terminal("3976"), "lblRegValue_5", typed(6553.54, 2), "0,0 und 6553,5"},
        {"configQT3976", "QT3976-0000", terminal("3976"), "lblRegValue_0", typed(65535.4, 1), "0 und 65535"},
        {"configQT3832", "QT3832-0000", terminal("3832"), "lblRegValue_0", typed(-32768.2, 1), "-32768 und 32767"},
        {"configQT2371", "QT2371-0000", terminal("2371", 1, "2A"), "lblRegValue_1", typed(255.99612, 5), "0,0000 und 255,9961"},
        {"configQT2371", "QT2371-0000", terminal("2371", 1, "2A"), "lblRegValue_3", typed(655350.4, 1), "0 und 655350"},
        {"configQT2795", "QT2795-0000", terminal("2795", 2), "lblRegValue_7", typed(100.04, 2), "0,0 und 100,0"},
        {"configQT2792", "QT2792-0000", terminal("2792", 2), "lblRegValue_7", typed(15.99984, 5), "0,0000 und 15,9998"},
        {"configQT2772", "QT2772-0000", terminal("2772"), "lblRegValue_44", typed(655.354, 3), "0,00 und 655,35"},
        {"configQT8551", "QT8551-0000", terminal("8551"), "lblRegValue_19", typed(62, 0), "5 und 60"},
        // A field that shows fewer decimals than it takes names its limits at the decimals it takes.
        {"configQT8551", "QT8551-0000", terminal("8551"), "lblRegValue_0", typed(100.004, 3), "0,00 und 100,00"},
        {"configQT2772", "QT2772-0000", terminal("2772"), "lblRegValue_36", typed(65.54, 2), "0,000 und 65,535"},
        {"configQT42x4", "QT4294-0000", terminal("4294", 4), "lblRegValue_1", typed(65535.3, 1), "0 und 65535"},
        {"configQT3253", "QT3253-0000", terminal("3253", 3), "lblRegValue_4", typed(6553.54, 2), "0 und 6553,5"},
        {"configQT3253", "QT3253-0000", terminal("3253", 3), "lblRegValue_7", typed(4095.4, 1), "0 und 4095"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + c.field + " " + c.text.toStdString());
        station(c.terminal);
        open(page(c.cls, c.deviceName));
        const QString field = QLatin1String(c.field);
        const QString before = shown(field);
        type(field, c.text);
        EXPECT_NE(shown(field), before);
        EXPECT_EQ(shown(field), c.text) << "the field keeps what was typed";
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Yes, forms::MsgBox::Result::Ok};
        apply();
        EXPECT_EQ(writeCount(), 0);
        ASSERT_EQ(answers.messages().size(), 1u);
        const QString message = answers.messages()[0].text;
        // The text as typed, and the range as the field shows it (a fraction in a field of whole
        // units is no whole number as well).
        EXPECT_TRUE(message.contains(QStringLiteral("\"") + c.text + QStringLiteral("\" "))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("liegt nicht zwischen ") + QString::fromUtf8(c.range))) << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral("Es wurde nichts geschrieben."))) << message.toStdString();
    }
}

TEST_F(TypedEntries, ARefusedEntryEndsEveryApplyWhileItStandsAndIsNamedByItsField)
{
    station(terminal("3976"));
    poke(1, 0, 37, 0x0123);
    poke(1, 0, 40, 50);
    open(page("configQT3976", "QT3976-0000"));
    // A good entry, a refused one, one that is no number and a field passed through (emptied on
    // entering, left without a key typed: no entry).
    type(QStringLiteral("lblRegValue_3"), QStringLiteral("700"));
    type(QStringLiteral("lblRegValue_2"), QStringLiteral("5000"));
    type(QStringLiteral("lblRegValue_7"), QStringLiteral("12 x"));
    type(QStringLiteral("lblRegValue_8"), QString());
    click(QStringLiteral("chkFeature_6"));
    // The state line says both at once, and nothing of the field passed through.
    const QString stateLine = text(QStringLiteral("lblDeviceState"));
    EXPECT_EQ(stateLine, QStringLiteral("Filterkonstante: \"5000\" liegt nicht zwischen 0 und 4095; "
                                        "Prüfsollwert: \"12 x\" ist keine Zahl; erwartet wird eine Zahl zwischen 0 und 65535. "
                                        "Es wurde nichts geschrieben."))
        << stateLine.toStdString();
    EXPECT_FALSE(shown(QStringLiteral("lblRegValue_8")).isEmpty());
    // Every Apply reads the fields again: while the refused texts stand, each names them and writes
    // nothing of the page, the good entry and the box included.
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        apply();
        EXPECT_EQ(writeCount(), 0);
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text.toStdString(),
                  "Filterkonstante: \"5000\" liegt nicht zwischen 0 und 4095\n"
                  "Prüfsollwert: \"12 x\" ist keine Zahl; erwartet wird eine Zahl zwischen 0 und 65535\n"
                  "Es wurde nichts geschrieben.");
        EXPECT_EQ(shown(QStringLiteral("lblRegValue_2")), QStringLiteral("5000"));
        EXPECT_EQ(shown(QStringLiteral("lblRegValue_7")), QStringLiteral("12 x"));
    }
    // Corrected, and the other emptied (it shows its value again): the next Apply writes them.
    type(QStringLiteral("lblRegValue_7"), QStringLiteral("120"));
    type(QStringLiteral("lblRegValue_2"), QString());
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_2")), QStringLiteral("18"));
    EXPECT_FALSE(text(QStringLiteral("lblDeviceState")).contains(QStringLiteral("nichts geschrieben")));
    {
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        apply();
        EXPECT_TRUE(answers.messages().empty());
    }
    EXPECT_EQ(reg(1, 0, 38), 700);
    EXPECT_EQ(reg(1, 0, 42), 120);
    EXPECT_EQ(reg(1, 0, 37), 0x0123);
    EXPECT_EQ(reg(1, 0, 32) & 0x0080, 0x0080);
}

TEST_F(TypedEntries, AnEntryTakenLaterOrSpunAnewClearsTheRefusalOfItsField)
{
    station(terminal("3976"));
    open(page("configQT3976", "QT3976-0000"));
    type(QStringLiteral("lblRegValue_2"), QStringLiteral("4096"));
    type(QStringLiteral("lblRegValue_2"), QStringLiteral("4095"));
    type(QStringLiteral("lblRegValue_3"), QStringLiteral("-1"));
    ctl<forms::SpinButton>(QStringLiteral("UpDownReg_3"))->setValue(9);
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
    apply();
    EXPECT_TRUE(answers.messages().empty());
    EXPECT_EQ(reg(1, 0, 37) >> 4, 4095);
    EXPECT_EQ(reg(1, 0, 38), 9);
}

// Typed key by key and left, then Apply: a field of whole units refuses a fraction, a scaled one
// rounds to its resolution, every refusal names the field (by the caption of its line where it has
// none of its own), the text and the range, and the dimmer's time-out says why "-1" is not taken.
TEST_F(TypedEntries, AnEntryTypedKeyByKeyIsNamedAndToldWhyItIsNotTaken)
{
    const struct {
        const char* cls;
        const char* deviceName;
        QString terminal;
        const char* field;
        const char* typed;
        const char* message;   // nullptr: taken, and Apply writes
        const char* box = nullptr;   // ticked first, to enable the field
    } cases[] = {
        {"configQT2772", "QT2772-0000", terminal("2772"), "lblRegValue_39", "200",
         "inneres Fenster aktiv (R39): \"200\" liegt nicht zwischen 0 und 100\nEs wurde nichts geschrieben.", "chkFeature2_4"},
        {"configQT2772", "QT2772-0000", terminal("2772"), "lblRegValue_40", "1,5",
         "äußeres Fenster aktiv (R40): \"1,5\" ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen 0 und 100\n"
         "Es wurde nichts geschrieben.", "chkFeature2_5"},
        {"configQT2371", "QT2371-0000", terminal("2371", 1, "2A"), "lblRegValue_3", "-1",
         "Timeout: \"-1\" liegt nicht zwischen 0 und 655350\nEs wurde nichts geschrieben."},
        {"configQT2371", "QT2371-0000", terminal("2371", 1, "2A"), "lblRegValue_3", "1000", nullptr},
        {"configQT3976", "QT3976-0000", terminal("3976"), "lblRegValue_2", "12,5",
         "Filterkonstante: \"12,5\" ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen 0 und 4095\n"
         "Es wurde nichts geschrieben."},
        {"configQT3976", "QT3976-0000", terminal("3976"), "lblRegValue_2", "12", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + c.field + " \"" + c.typed + "\"");
        station(c.terminal);
        open(page(c.cls, c.deviceName));
        if (c.box)
            click(QLatin1String(c.box));
        auto* field = ctl<QLineEdit>(QLatin1String(c.field));
        ASSERT_TRUE(field->isEnabled());
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QString::fromUtf8(c.typed));
        EXPECT_EQ(field->text(), QString::fromUtf8(c.typed));
        QTest::keyClick(field, Qt::Key_Return);
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No, forms::MsgBox::Result::Ok};
        apply();
        if (!c.message) {
            EXPECT_TRUE(answers.messages().empty()) << answers.messages().value(0).text.toStdString();
            EXPECT_GT(writeCount(), 0);
            continue;
        }
        EXPECT_EQ(writeCount(), 0);
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text.toStdString(), c.message);
    }
}

// Typed key by key into a real field of each page and left: a refused entry stays as typed and the
// page's state line says why at once (the field, the text, the range), whole; every Apply while it
// stands names it and writes nothing; corrected and left, the next Apply writes what was typed.
TEST_F(TypedEntries, EachPageKeepsARefusedEntryAsTypedSaysWhyAtOnceAndWritesOnceItIsCorrected)
{
    const struct {
        const char* cls;
        const char* deviceName;
        QString terminal;
        const char* field;
        const char* refused;
        const char* reason;
        const char* corrected;
        int reg;
        uint16_t written;
        int channel = 0;   // of the register written
    } cases[] = {
        {"configQT2371", "QT2371-0000", terminal("2371", 1, "2A"), "lblRegValue_3", "-1",
         "Timeout: \"-1\" liegt nicht zwischen 0 und 655350", "1000", 36, 100},
        {"configQT2772", "QT2772-0000", terminal("2772"), "lblRegValue_43", "70000",
         "Nenndrehzahl: \"70000\" liegt nicht zwischen 0 und 65535", "3000", 43, 3000},
        {"configQT2792", "QT2792-0000", terminal("2792", 2), "lblRegValue_11", "abc",
         "Zeit für Drehmomentüberwachung: \"abc\" ist keine Zahl; erwartet wird eine Zahl zwischen 0 und 65535", "250", 46, 250},
        {"configQT2795", "QT2795-0000", terminal("2795", 2), "lblRegValue_3", "4000",
         "max. Ausgangsstrom: \"4000\" liegt nicht zwischen 0 und 1000", "800", 36, 800},
        {"configQT42x4", "QT4294-0000", terminal("4294", 4), "lblRegValue_2", "40000",
         "Anwender Einschaltwert: \"40000\" liegt nicht zwischen -32768 und 32767", "-1", 35, 0xFFFF},
        {"configQT42x8", "QT4298-0000", terminal("4298", 8), "lblRegValue_2", "1,5",
         "Anwender Einschaltwert: \"1,5\" ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen -32768 und 32767",
         "7", 35, 7},
        {"configQT8551", "QT8551-0000", terminal("8551"), "lblRegValue_19", "70",
         "Auslöseklasse: \"70\" liegt nicht zwischen 5 und 60", "20", 52, 20},
        {"configQT3253", "QT3253-0000", terminal("3253", 3), "lblRegValue_7", "5000",
         "Messzykluszeit: \"5000\" liegt nicht zwischen 0 und 4095", "200", 39, 200},
        {"configQT32x4", "QT3254-0000", terminal("3254", 4), "lblRegValue_2", "1,5",
         "Grenzwert 1: \"1,5\" ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen -32768 und 32767", "-1000", 35,
         0xFC18},
        {"configQT32x8", "QT3258-0000", terminal("3258", 8), "lblRegValue_3", "abc",
         "Grenzwert 2: \"abc\" ist keine Zahl; erwartet wird eine Zahl zwischen -32768 und 32767", "2000", 36, 2000},
        {"configQT3832", "QT3832-0000", terminal("3832", 2), "lblRegValue_1", "70000",
         "Anwender Gain: \"70000\" liegt nicht zwischen 0 und 65535", "20000", 34, 20000},
        {"configQT3911", "QT3911-0000", terminal("3911", 1), "lblRegValue_1", "abc",
         "Skalierung Kanal 1, Anwender Gain: \"abc\" ist keine Zahl; erwartet wird eine Zahl zwischen 0 und 65535", "15", 34, 15},
        {"configQT3912", "QT3912-0000", terminal("3912", 2), "lblRegValue_1", "12,5",
         "Skalierung Kanal 2, Anwender Gain: \"12,5\" ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen 0 und 65535",
         "15", 34, 15, 1},
        {"configQT3976", "QT3976-0000", terminal("3976"), "lblRegValue_7", "12 x",
         "Prüfsollwert: \"12 x\" ist keine Zahl; erwartet wird eine Zahl zwischen 0 und 65535", "120", 42, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + c.field + " \"" + c.refused + "\"");
        station(c.terminal);
        open(page(c.cls, c.deviceName));
        auto* field = ctl<QLineEdit>(QLatin1String(c.field));
        ASSERT_TRUE(field->isEnabled());
        auto* state = ctl<QLabel>(QStringLiteral("lblDeviceState"));
        ASSERT_TRUE(state->isHidden());
        const QString refused = QString::fromUtf8(c.refused);
        const QString reason = QString::fromUtf8(c.reason);
        m_dev->clearCalls();
        ASSERT_TRUE(typeKeysAndLeave(field, refused));
        EXPECT_EQ(field->text(), refused) << "the field keeps what was typed";
        EXPECT_FALSE(state->isHidden());
        EXPECT_EQ(state->text(), reason + QStringLiteral(". Es wurde nichts geschrieben."));
        // Shown whole, or as much as the line's room in the header holds, with the whole text as
        // its tooltip.
        if (state->heightForWidth(state->width()) > state->height())
            EXPECT_EQ(state->toolTip(), state->text()) << "the whole text";
        EXPECT_LT(state->geometry().right(), state->parentWidget()->width());
        EXPECT_LT(state->geometry().bottom(), state->parentWidget()->height());
        // Entered again and left without a key, the field still holds what was typed (a page that
        // empties a field on entering it leaves a refused entry to be corrected).
        field->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        ASSERT_TRUE(field->hasFocus());
        EXPECT_EQ(field->text(), refused);
        ctl(QStringLiteral("cmdApply"))->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(field->text(), refused);
        for (int attempt = 0; attempt < 2; ++attempt) {
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
            apply();
            ASSERT_EQ(answers.messages().size(), 1u);
            EXPECT_TRUE(answers.messages()[0].text.endsWith(reason + QStringLiteral("\nEs wurde nichts geschrieben.")))
                << answers.messages()[0].text.toStdString();
            EXPECT_EQ(field->text(), refused);
        }
        EXPECT_EQ(writeCount(), 0) << "nothing reached the terminal";

        ASSERT_TRUE(typeKeysAndLeave(field, QString::fromUtf8(c.corrected)));
        EXPECT_TRUE(state->isHidden());
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No, forms::MsgBox::Result::Ok};
        apply();
        for (const auto& m : answers.messages())
            EXPECT_FALSE(m.text.contains(QStringLiteral("nichts geschrieben"))) << m.text.toStdString();
        EXPECT_GT(writeCount(), 0);
        EXPECT_EQ(reg(1, c.channel, c.reg), c.written) << "R" << c.reg;
    }
}

// A refusal line of several lines moves nothing: while it stands and when it goes, every field
// and button of the page stays where it was, and a click at a field's place lands on that field.
// The line keeps its room in the header; a text it cannot hold whole is its tooltip and goes to the
// report box.
TEST_F(TypedEntries, ARefusalLineOfSeveralLinesMovesNothingOnThePage)
{
    const struct {
        const char* cls;
        const char* deviceName;
        QString terminal;
        int tab;   // the tab whose fields are typed into; -1: a page without tabs
        int languageId;
    } cases[] = {
        {"configQT3912", "QT3912-0000", terminal("3912", 2), 1, 7},
        {"configQT3912", "QT3912-0000", terminal("3912", 2), 1, 9},
        {"configQT3976", "QT3976-0000", terminal("3976"), -1, 7},
        {"configQT3976", "QT3976-0000", terminal("3976"), -1, 9},
    };
    const QString pictures = qEnvironmentVariable("TVK_PAGE_PICTURES");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + (c.languageId == 9 ? " en" : " de"));
        station(c.terminal);
        LanguageHelper().SetThreadLanguage(c.languageId, 1);
        Opening o = page(c.cls, c.deviceName);
        o.languageId = c.languageId;
        open(o);
        LanguageHelper().SetThreadLanguage(7, 1);
        m_view->resize(1280, 800);
        if (c.tab >= 0)
            ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(c.tab);
        QCoreApplication::processEvents();
        std::vector<QLineEdit*> fields;
        for (QLineEdit* f : m_view->findChildren<QLineEdit*>())
            if (f->objectName().startsWith(QLatin1String("lblRegValue_")) && f->isVisible() && f->isEnabled())
                fields.push_back(f);
        ASSERT_GE(fields.size(), 4u);
        auto places = [this] {
            std::map<QString, QRect> at;
            for (QWidget* w : m_view->findChildren<QWidget*>())
                if (w->isVisible() && !w->objectName().isEmpty() && w->objectName() != QLatin1String("lblDeviceState"))
                    at[w->objectName()] = QRect(w->mapTo(m_view.get(), QPoint(0, 0)), w->size());
            return at;
        };
        const std::map<QString, QRect> before = places();
        // What moved or changed its size since before: "name (x,y wxh -> x,y wxh)".
        auto moved = [&before](const std::map<QString, QRect>& now) {
            QStringList out;
            for (const auto& [name, r] : now) {
                const auto it = before.find(name);
                const QRect was = it == before.end() ? QRect() : it->second;
                if (was != r)
                    out << QStringLiteral("%1 (%2,%3 %4x%5 -> %6,%7 %8x%9)")
                               .arg(name).arg(was.x()).arg(was.y()).arg(was.width()).arg(was.height())
                               .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
            }
            return out.join(QStringLiteral(", ")).toStdString();
        };
        auto* state = ctl<QLabel>(QStringLiteral("lblDeviceState"));
        const int room = state->height();

        ScopedReportCapture report;
        for (size_t i = 0; i < 3; ++i)
            ASSERT_TRUE(typeKeysAndLeave(fields[i], QStringLiteral("99999999")));
        ASSERT_TRUE(state->isVisible());
        EXPECT_EQ(state->text().count(QStringLiteral("\"99999999\"")), 3) << state->text().toStdString();
        EXPECT_GT(state->heightForWidth(state->width()), 2 * room) << "a text of several lines";
        EXPECT_EQ(moved(places()), "") << "nothing moved";
        EXPECT_EQ(state->height(), room) << "the line keeps its room";
        EXPECT_EQ(state->toolTip().toStdString(), state->text().toStdString()) << "the whole text";
        // Each refusal reaches the report box once, on a line of its own, however often the cut
        // line grew after it.
        const QString reportText = report.lines().join(u'\n');
        EXPECT_EQ(reportText.count(QStringLiteral("\"99999999\"")), 3) << reportText.toStdString();
        for (const QString& l : report.lines())
            EXPECT_EQ(l.count(QStringLiteral("\"99999999\"")), 1) << l.toStdString();
        if (!pictures.isEmpty())
            m_view->grab().save(pictures + QStringLiteral("/%1-refused-%2.png").arg(QLatin1String(c.cls)).arg(c.languageId));

        // A click at the old place of the next field lands on it.
        QLineEdit* next = fields[3];
        const QPoint place = before.at(next->objectName()).center();
        QWidget* hit = m_view->childAt(place);
        EXPECT_EQ(hit, next) << (hit ? hit->objectName().toStdString() : std::string("nothing"));
        if (hit) {
            QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(m_view.get(), place));
            EXPECT_TRUE(next->hasFocus());
        }

        // The entries emptied: no refusal stands (the line says at most which values stay), and still
        // nothing has moved.
        for (size_t i = 0; i < 3; ++i)
            ASSERT_TRUE(typeKeysAndLeave(fields[i], QString()));
        EXPECT_FALSE(state->text().contains(QStringLiteral("99999999"))) << state->text().toStdString();
        EXPECT_EQ(moved(places()), "");

        // The load cell's fields empty when they get the focus: left without a key typed, each is no
        // entry and shows its value again; neither the line nor the report box says a word of them.
        if (QLatin1String(c.cls) != QLatin1String("configQT3976"))
            continue;
        ScopedReportCapture kept;
        for (size_t i = 0; i < fields.size(); ++i)
            ASSERT_TRUE(typeKeysAndLeave(fields[i], QString()));
        const QString note = c.languageId == 9 ? QStringLiteral("nothing typed") : QStringLiteral("kein Wert eingegeben");
        EXPECT_EQ(state->text().count(note), 0) << state->text().toStdString();
        EXPECT_EQ(kept.lines().join(u'\n').count(note), 0) << kept.lines().join(u'\n').toStdString();
        for (QLineEdit* f : fields)
            EXPECT_FALSE(f->text().isEmpty()) << f->objectName().toStdString();
    }
}

// Every field of every page of the shipped drive and measurement stations, opened from its tree
// entry as the program opens it: a text that is no number, typed and left, stays in its field and
// the state line names it at once; Apply names each and writes nothing; emptied, each field shows
// its value again, the line says nothing, and the next Apply writes.
TEST_F(TypedEntries, EveryFieldOfEveryPageKeepsARefusedTextAndAnEmptiedOneShowsItsValueAgain)
{
    std::set<QString> opened;
    forEveryPage([&opened](const QString& progId, QWidget* view, const std::vector<QLineEdit*>& fields,
                 sim::SimDeviceObj& station) {
        sim::SimDeviceObj* dev = &station;
        if (fields.empty())
            return;
        opened.insert(progId);
        std::vector<QString> before;
        for (QLineEdit* f : fields) {
            before.push_back(f->text());
            ASSERT_TRUE(typeKeysAndLeave(f, QStringLiteral("abc"))) << f->objectName().toStdString();
        }
        auto* state = view->findChild<QLabel*>(QStringLiteral("lblDeviceState"));
        for (QLineEdit* f : fields)
            EXPECT_EQ(f->text(), QStringLiteral("abc")) << f->objectName().toStdString();
        EXPECT_FALSE(state->isHidden());
        EXPECT_EQ(state->text().count(QStringLiteral("\"abc\" ist keine Zahl")), qsizetype(fields.size()))
            << state->text().toStdString();
        dev->clearCalls();
        auto* apply = view->findChild<QAbstractButton*>(QStringLiteral("cmdApply"));
        {
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
            apply->click();
            ASSERT_EQ(answers.messages().size(), 1u);
            EXPECT_EQ(answers.messages()[0].text.count(QStringLiteral("\"abc\" ist keine Zahl")), qsizetype(fields.size()));
        }
        EXPECT_TRUE(dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
        for (size_t i = 0; i < fields.size(); ++i) {
            ASSERT_TRUE(typeKeysAndLeave(fields[i], QString()));
            EXPECT_EQ(fields[i]->text(), before[i]) << fields[i]->objectName().toStdString();
        }
        EXPECT_TRUE(state->isHidden()) << state->text().toStdString();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No, forms::MsgBox::Result::Ok};
        apply->click();
        for (const auto& m : answers.messages())
            EXPECT_FALSE(m.text.contains(QStringLiteral("nichts geschrieben"))) << m.text.toStdString();
        EXPECT_FALSE(dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
    });
    EXPECT_EQ(opened, (std::set<QString>{"TvkTermHw.configQT2371", "TvkTermHw.configQT8551", "TvkTermHw.configQT42x4",
                                         "TvkTermHw.configQT42x8", "TvkTermHw.configQT2792", "TvkTermHw.configQT2772",
                                         "TvkTermHw.configQT2795", "TvkTermHw.configQT3912", "TvkTermHw.configQT3911",
                                         "TvkTermHw.configQT3976", "TvkTermHw.configQT3832", "TvkTermHw.configQT32x4",
                                         "TvkTermHw.configQT32x8", "TvkTermHw.configQT3253"}));
}

// The limits a refusal names are numbers the field takes: typed key by key, each is taken (the
// state line names nothing).
TEST_F(TypedEntries, EveryLimitThatARefusalNamesIsTaken)
{
    const QRegularExpression range(QStringLiteral("zwischen (-?[0-9]+(?:,[0-9]+)?) und (-?[0-9]+(?:,[0-9]+)?)"));
    int checked = 0;
    forEveryPage([&](const QString&, QWidget* view, const std::vector<QLineEdit*>& fields, sim::SimDeviceObj&) {
        auto* state = view->findChild<QLabel*>(QStringLiteral("lblDeviceState"));
        for (QLineEdit* f : fields) {
            SCOPED_TRACE(f->objectName().toStdString());
            ASSERT_TRUE(typeKeysAndLeave(f, QStringLiteral("abc")));
            const QRegularExpressionMatch m = range.match(state->text());
            ASSERT_TRUE(m.hasMatch()) << state->text().toStdString();
            for (const QString limit : {m.captured(1), m.captured(2)}) {
                SCOPED_TRACE(limit.toStdString());
                ASSERT_TRUE(typeKeysAndLeave(f, limit));
                EXPECT_FALSE(state->text().contains(QStringLiteral("nichts geschrieben"))) << state->text().toStdString();
                ++checked;
            }
            // Emptied: it shows its value again, and the line says only that this value stays.
            ASSERT_TRUE(typeKeysAndLeave(f, QString()));
            ASSERT_FALSE(state->text().contains(QStringLiteral("\"abc\""))) << state->text().toStdString();
        }
    });
    EXPECT_GT(checked, 0);
}

// A page shows and reads its numbers in the interface's language whatever the machine's number
// settings: the German interface on a machine that writes a decimal point, the English one on a
// machine that writes a comma. The other language's separator is a group separator there and never
// a decimal point ("1.000" in German and "1,000" in English are refused by name, as no number), a
// shown value is taken back as it stands, and a number typed in the interface's notation reaches the
// terminal as typed.
TEST_F(TypedEntries, EveryPageShowsAndReadsNumbersInTheInterfacesLanguageWhateverTheMachinesSettings)
{
    struct Restore {
        ~Restore() { LanguageHelper().SetThreadLanguage(7, 1); }
    } restore;
    const struct {
        int language;
        QLocale machine;
        const char* grouped;    // a group separator of the language: no number there
        const char* refusal;
        const char* kp;         // the Kp factor of a DC motor page, typed
        const char* seconds;    // a load cell's interval in seconds, typed
    } cases[] = {
        {7, QLocale::c(), "1.000", "\"1.000\" ist keine Zahl", "2,5", "2,5"},
        {9, QLocale(QLocale::German, QLocale::Germany), "1,000", "\"1,000\" is not a number", "2.5", "2.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        QLocale::setDefault(c.machine);
        LanguageHelper().SetThreadLanguage(c.language, 1);
        const QChar other = c.language == 7 ? u'.' : u',';
        int fractions = 0;
        forEveryPage([&](const QString&, QWidget* view, const std::vector<QLineEdit*>& fields, sim::SimDeviceObj& dev) {
            auto* state = view->findChild<QLabel*>(QStringLiteral("lblDeviceState"));
            for (QLineEdit* f : fields) {
                SCOPED_TRACE(f->objectName().toStdString() + " " + f->text().toStdString());
                const QString shown = f->text();
                static const QRegularExpression fraction(QStringLiteral("[0-9][.,][0-9]"));
                if (const QRegularExpressionMatch m = fraction.match(shown); m.hasMatch()) {
                    EXPECT_NE(m.captured(0)[1], other) << "shown in the interface's notation";
                    ++fractions;
                }
                ASSERT_TRUE(typeKeysAndLeave(f, QLatin1String(c.grouped)));
                EXPECT_EQ(f->text(), QLatin1String(c.grouped));
                EXPECT_TRUE(state->text().contains(QLatin1String(c.refusal))) << state->text().toStdString();
                // The value as it was shown is taken back as it stands.
                ASSERT_TRUE(typeKeysAndLeave(f, shown));
                EXPECT_FALSE(state->text().contains(QLatin1String(c.grouped))) << state->text().toStdString();
            }
            dev.clearCalls();
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No, forms::MsgBox::Result::Ok};
            view->findChild<QAbstractButton*>(QStringLiteral("cmdApply"))->click();
            for (const auto& m : answers.messages())
                EXPECT_FALSE(m.text.contains(QLatin1String(c.grouped))) << m.text.toStdString();
        });
        EXPECT_GT(fractions, 0);

        station(terminal("2772"));
        open(page("configQT2772", "QT2772-0000"));
        EXPECT_EQ(shown(QStringLiteral("lblRegValue_37")).contains(other), false);
        ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QStringLiteral("lblRegValue_37")), QLatin1String(c.kp)));
        {
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No, forms::MsgBox::Result::Ok};
            apply();
        }
        EXPECT_EQ(reg(1, 0, 37), 2500);

        station(terminal("3976"));
        open(page("configQT3976", "QT3976-0000"));
        ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QStringLiteral("lblRegValue_5")), QLatin1String(c.seconds)));
        {
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No, forms::MsgBox::Result::Ok};
            apply();
        }
        EXPECT_EQ(reg(1, 0, 40), 25);
    }
}

// Tab goes through a page as it is seen: its fields first, then Apply and Cancel at their right,
// and round again, on every page.
TEST_F(TypedEntries, TabReachesEveryPagesFieldsBeforeApplyAndCancel)
{
    forEveryPage([](const QString&, QWidget* view, const std::vector<QLineEdit*>& fields, sim::SimDeviceObj&) {
        QWidget* window = view->window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        auto* cancel = view->findChild<QWidget*>(QStringLiteral("cmdCancel"));
        ASSERT_NE(cancel, nullptr);
        cancel->setFocus(Qt::TabFocusReason);
        QStringList walked;
        for (int i = 0; i < 400 && QApplication::focusWidget(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget() == cancel)
                break;
            walked << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        }
        ASSERT_EQ(QApplication::focusWidget(), cancel) << walked.join(u',').toStdString();
        ASSERT_FALSE(walked.isEmpty());
        EXPECT_EQ(walked.last(), QStringLiteral("cmdApply")) << walked.join(u',').toStdString();
        EXPECT_EQ(walked.count(QStringLiteral("cmdApply")), 1) << walked.join(u',').toStdString();
        // Every field shown (on the tab in front) comes before Apply.
        for (QLineEdit* f : fields) {
            if (f->isVisible())
                EXPECT_TRUE(walked.contains(f->objectName())) << f->objectName().toStdString() << " not before Apply: "
                                                              << walked.join(u',').toStdString();
        }
    });
}

} // namespace
} // namespace tvk::test
