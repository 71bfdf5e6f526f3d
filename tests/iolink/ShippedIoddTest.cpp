// The IODD the program ships for the simulated station's IO-Link sensor: the view finds it without
// any file in the IODD folder, and its Parameter page reads and writes every parameter of the
// sensor against the simulated station. Values are typed into the list's cells key by key, and what
// reached the sensor is checked byte for byte: read values go back as read, typed ones as typed, in
// the encoding and the language they are meant in, or not at all.
#include <algorithm>
#include <tuple>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include "IoLinkViewFixture.h"
#include "ext/iolink/iodd/DeviceCatalog.h"
#include "ext/iolink/view/ParameterPage.h"
#include "platform/registry/RegAccess.h"
#include "support/Growth.h"

namespace tvk::test {

using namespace iolink;

namespace {

uint32_t key(uint16_t index, uint8_t subindex = 0) { return (static_cast<uint32_t>(index) << 8) | subindex; }

// Types a text key by key into the widget that has the focus of the cell editor.
void typeKeys(QWidget* field, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(field, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

class ShippedIodd : public IoLinkViewFixture {
protected:
    void SetUp() override
    {
        IoLinkViewFixture::SetUp();
        // The IODD folder stays empty: the sensor is described by the IODD the program ships.
        scanStation();
    }

    void TearDown() override
    {
        LanguageHelper().SetThreadLanguage(m_language, 1);
        IoLinkViewFixture::TearDown();
    }

    // The view opened and shown, with port 1's Parameter page up.
    dlgIOLinkParameter* parameterPage()
    {
        m_view = open(m_node);
        EXPECT_NE(m_view, nullptr);
        if (!m_view)
            return nullptr;
        m_doc->resize(1100, 700);
        m_doc->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_doc.get()));
        m_view->showPage(QStringLiteral("Port1::Parameter"));
        auto* page = static_cast<dlgIOLinkParameter*>(m_view->page(QStringLiteral("Port1::Parameter")));
        m_tree = control<QTreeWidget>(page, "treeVariables");
        m_list = control<QTreeWidget>(page, "lstItems");
        m_log = control<QPlainTextEdit>(page, "txtLog");
        return page;
    }

    void select(const QString& variable) { selectTreeItem(m_tree, variable); }

    // Double clicks the value cell of the list row of that item, as the user does.
    void doubleClickValue(const QString& item)
    {
        const auto found = m_list->findItems(item, Qt::MatchExactly, 2);
        ASSERT_FALSE(found.isEmpty()) << item.toStdString();
        doubleClickRow(found.front());
    }
    void doubleClickRow(QTreeWidgetItem* item)
    {
        m_list->scrollToItem(item);
        const QRect row = m_list->visualItemRect(item);
        const QPoint at(m_list->header()->sectionViewportPosition(5) + 10, row.center().y());
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(m_list->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }

    // Double clicks the item's value cell: the list of its named values, open.
    QComboBox* openNamedValues(const QString& item)
    {
        doubleClickValue(item);
        auto* names = m_list->findChild<QComboBox*>(QStringLiteral("cboListEdit"));
        EXPECT_NE(names, nullptr) << item.toStdString();
        if (names)
            EXPECT_TRUE(names->view()->isVisible()) << "the list is open";
        return names;
    }
    // Clicks entry n of the item's named values.
    void pickNamedValue(const QString& item, int entry)
    {
        QComboBox* names = openNamedValues(item);
        ASSERT_NE(names, nullptr);
        QTest::mouseClick(names->view()->viewport(), Qt::LeftButton, {},
                          names->view()->visualRect(names->model()->index(entry, 0)).center());
        QApplication::processEvents();
    }
    // The shipped IODD with one text replaced, written into the IODD folder under name.
    void writeShippedWith(const QString& original, const QString& replacement, const QString& name)
    {
        QFile shipped(shippedIoddFolder() + QStringLiteral("SimDevices-SimSensorS1-IODD1.1.xml"));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(shipped.readAll());
        ASSERT_EQ(text.count(original), 1);
        text.replace(original, replacement);
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    // The value cells of the list, and whether each is grey (not read).
    QStringList values() const
    {
        QStringList out;
        const QBrush grey = m_list->palette().brush(QPalette::Disabled, QPalette::Text);
        for (int row = 0; row < m_list->topLevelItemCount(); ++row)
            out << m_list->topLevelItem(row)->text(5) + (m_list->topLevelItem(row)->foreground(5) == grey ? " (grey)" : "");
        return out;
    }

    // The writes the sensor's port got since the calls were cleared (command (port 1) 0x100).
    int writeCommands() const
    {
        int n = 0;
        for (const auto& c : m_dev->callsOf(QStringLiteral("RegSyncWriteReq")))
            n += c.first == 32 && !c.data.empty() && c.data[0] == 0x100;
        return n;
    }

    // Types the text over the item's value in its cell, key by key, and presses Enter.
    void typeIntoCell(const QString& item, const QString& text)
    {
        doubleClickValue(item);
        auto* edit = m_list->findChild<QLineEdit*>(QStringLiteral("txtListEdit"));
        ASSERT_NE(edit, nullptr) << item.toStdString();
        ASSERT_TRUE(edit->hasSelectedText() || edit->text().isEmpty());
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        typeKeys(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    }

    // Opens the cell's editor and presses Enter on the text it shows, unchanged.
    void confirmCell(const QString& item)
    {
        doubleClickValue(item);
        auto* edit = m_list->findChild<QLineEdit*>(QStringLiteral("txtListEdit"));
        ASSERT_NE(edit, nullptr) << item.toStdString();
        EXPECT_EQ(edit->text(), cell(m_list, item, 5));
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    }

    void click(const char* button)
    {
        QTest::mouseClick(control(m_view->page(QStringLiteral("Port1::Parameter")), button), Qt::LeftButton);
        QApplication::processEvents();
    }

    QByteArray held(uint16_t index, uint8_t subindex = 0) const
    {
        return sensor().parameters.at(key(index, subindex)).toHex();
    }
    const sim::SimIoLinkDevice& sensor() const { return sim::findIoLinkMaster(m_dev->station())->devices[0]; }
    sim::SimIoLinkDevice& sensor() { return terminal().devices[0]; }

    GxExtPP* m_view = nullptr;
    QTreeWidget* m_tree = nullptr;
    QTreeWidget* m_list = nullptr;
    QPlainTextEdit* m_log = nullptr;
    const int32_t m_language = LanguageHelper::current();
};

} // namespace

// The catalogue lists the shipped IODD after the files of the IODD folder and parses it from where it
// lies; a file of the same name in the IODD folder counts instead of it.
TEST_F(ShippedIodd, TheCatalogueListsTheShippedIoddAfterTheUsersOwn)
{
    const QString name = QStringLiteral("SimDevices-SimSensorS1-IODD1.1.xml");
    installEdited(QStringLiteral("actuator-v11.xml"), QStringLiteral("actuator-v11.xml"), {});
    DeviceCatalog catalog;
    catalog.LoadCatalog();
    QStringList entries;
    for (size_t i = 0; i < catalog.catalog.size(); ++i)
        entries << catalog.catalog[i].fileName + QLatin1Char(' ') + catalog.catalog[i].productName;
    EXPECT_EQ(entries, (QStringList{" dig in", " dig out", "actuator-v11.xml Sim Actuator A3", name + QStringLiteral(" Sim Sensor S1")}));
    EXPECT_EQ(catalog.folderOf(3), shippedIoddFolder());
    EXPECT_EQ(catalog.folderOf(2), folder);
    IOLINKDEVICEDESCRIPTION sensor;
    ASSERT_TRUE(catalog.ParseEntry(3, sensor, nullptr));
    EXPECT_EQ(sensor.variables.size(), 18u);
    EXPECT_EQ(sensor.roleMenus.specialist.size(), 4u);

    installEdited(QStringLiteral("actuator-v11.xml"), name, {{QStringLiteral("deviceId=\"515\""), QStringLiteral("deviceId=\"658188\"")}});
    DeviceCatalog own;
    own.LoadCatalog();
    ASSERT_EQ(own.catalog.size(), 4u) << "the shipped file of that name is left out";
    const auto mine = std::find_if(own.catalog.begin(), own.catalog.end(),
                                   [&](const IOLINKDEVICEDESCRIPTION& e) { return e.fileName == name; });
    ASSERT_NE(mine, own.catalog.end());
    EXPECT_EQ(mine->productName, QStringLiteral("Sim Actuator A3"));
    EXPECT_EQ(own.folderOf(static_cast<size_t>(mine - own.catalog.begin())), folder);
}

// The catalogue holds the shipped IODD; the port of the sensor is described by it, with every kind
// of parameter, and each reads as the sensor holds it and is written back unchanged.
TEST_F(ShippedIodd, EveryParameterOfTheSensorIsReadAndWrittenBackUnchanged)
{
    sensor().parameters[key(0x4B)] = QByteArray::fromHex("7f800000");   // a hysteresis of +inf
    dlgIOLinkParameter* page = parameterPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(control<QLineEdit>(m_view->page(QStringLiteral("General")), "txtPort_1")->text(),
              QStringLiteral("Sim Devices Ltd.  Sim Sensor S1"));
    const IOLINKDEVICEDESCRIPTION& d = m_view->master().ports[0];
    EXPECT_EQ(d.fileName, QStringLiteral("SimDevices-SimSensorS1-IODD1.1.xml"));
    EXPECT_EQ(d.processDataIn.items.size(), 3u);
    EXPECT_FALSE(d.roleMenus.observer.empty() || d.roleMenus.maintenance.empty() || d.roleMenus.specialist.empty());

    const std::map<uint32_t, QByteArray> before = sensor().parameters;
    QStringList variables;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        variables << m_tree->topLevelItem(i)->text(0);
    EXPECT_EQ(variables, (QStringList{"(0x0002) Command", "(0x0010) Vendor name", "(0x0012) Product name",
                                      "(0x0018) Application tag", "(0x0040) Status", "(0x0041) Distance", "(0x0044) Switch point",
                                      "(0x0045) Filter", "(0x0046) Temperature offset", "(0x0047) Operating hours",
                                      "(0x0048) Zero shift", "(0x0049) Event counter limit", "(0x004A) Position offset",
                                      "(0x004B) Hysteresis", "(0x004C) Teach lock", "(0x004D) Access code",
                                      "(0x004E) Thresholds", "(0x004F) Window"}));
    QStringList shown;
    for (const QString& variable : variables) {
        select(variable);
        click("cmdRead");
        for (int row = 0; row < m_list->topLevelItemCount(); ++row)
            shown << m_list->topLevelItem(row)->text(2) + QLatin1Char('=') + m_list->topLevelItem(row)->text(5);
        click("cmdWrite");
    }
    EXPECT_EQ(shown, (QStringList{"Command=", "Vendor name=Sim Devices Ltd.", "Product name=Sim Sensor S1", "Application tag=",
                                  "Alarm=On", "Mode=Off", "Signal level=42", "Distance=500", "Switch point=300", "Filter=Low",
                                  "Temperature offset=0", "Operating hours=6699", "Zero shift=-250",
                                  "Event counter limit=18446744073709551615", "Position offset=0", "Hysteresis=inf",
                                  "Teach lock=Unlocked", "Access code=00 00 00 00", "Thresholds=10", "Thresholds=20",
                                  "Thresholds=30", "Thresholds=40", "Lower limit=100", "Upper limit=2000"}));
    // Byte for byte what the sensor held; the write-only command and access code, which nobody
    // entered, were not sent (their defaults are no values the sensor holds).
    EXPECT_EQ(sensor().parameters, before);
    EXPECT_EQ(m_log->toPlainText().toStdString(),
              "001: Error while writing to index 0x0002:00: the item \"Command\" was not entered and cannot be read; nothing "
              "was sent\n"
              "002: Error while writing to index 0x004D:00: the item \"Access code\" was not entered and cannot be read; "
              "nothing was sent");
}

// Values typed into the cells reach the sensor as typed: unsigned 64-bit numbers up to 2^64 - 1,
// the extremes of the signed ones, a decimal comma in the German interface, strings in UTF-8 with
// their length in bytes. A text that is no value of the item is refused by name and range, and the
// sensor keeps what it held.
TEST_F(ShippedIodd, TypedValuesReachTheSensorAsTyped)
{
    dlgIOLinkParameter* page = parameterPage();
    ASSERT_NE(page, nullptr);
    const struct {
        const char* variable;
        const char* item;
        int language;
        const char* typed;
        uint16_t index;
        const char* sent;      // what the sensor holds after Write
        const char* message;   // the refusal, or empty
    } cases[] = {
        {"(0x0049) Event counter limit", "Event counter limit", 9, "18446744073709551614", 0x49, "fffffffffffffffe", ""},
        {"(0x0049) Event counter limit", "Event counter limit", 9, "0x8000000000000000", 0x49, "8000000000000000", ""},
        {"(0x0049) Event counter limit", "Event counter limit", 9, "18446744073709551616", 0x49, "8000000000000000",
         "Event counter limit: unsigned int-value have to be in range of 0 to 18446744073709551615"},
        {"(0x004A) Position offset", "Position offset", 9, "-9223372036854775808", 0x4A, "8000000000000000", ""},
        {"(0x0048) Zero shift", "Zero shift", 9, "-1", 0x48, "ffffffff", ""},
        {"(0x0046) Temperature offset", "Temperature offset", 9, "-128", 0x46, "80", ""},
        {"(0x004B) Hysteresis", "Hysteresis", 7, "1,5", 0x4B, "3fc00000", ""},
        {"(0x004B) Hysteresis", "Hysteresis", 9, "1,5", 0x4B, "3fc00000",
         "Hysteresis: float-value have to be a decimal number in range of -3.40282e+38 to 3.40282e+38, or one of inf, "
         "-inf, nan and nan(0x7FC00001)"},
        {"(0x004B) Hysteresis", "Hysteresis", 9, "", 0x4B, "3fc00000",
         "Hysteresis: float-value have to be a decimal number in range of -3.40282e+38 to 3.40282e+38, or one of inf, "
         "-inf, nan and nan(0x7FC00001)"},
        // In German the range is written as the German interface writes numbers; "-nan" is none of
        // the forms a float takes, and the refusal names them.
        {"(0x004B) Hysteresis", "Hysteresis", 7, "1.5", 0x4B, "3fc00000",
         "Hysteresis: Float-Wert muss eine Dezimalzahl zwischen -3,40282e+38 und 3,40282e+38 sein oder einer von inf, "
         "-inf, nan und nan(0x7FC00001)"},
        {"(0x004B) Hysteresis", "Hysteresis", 7, "-nan", 0x4B, "3fc00000",
         "Hysteresis: Float-Wert muss eine Dezimalzahl zwischen -3,40282e+38 und 3,40282e+38 sein oder einer von inf, "
         "-inf, nan und nan(0x7FC00001)"},
        {"(0x0044) Switch point", "Switch point", 9, "", 0x44, "012c",
         "Switch point: unsigned int-value have to be in range of 0 to 65535"},
        {"(0x0018) Application tag", "Application tag", 9, "M\u00fcller", 0x18, "4dc3bc6c6c6572", ""},
        {"(0x0018) Application tag", "Application tag", 9, "\u20acuro", 0x18, "e282ac75726f", ""},
        {"(0x0018) Application tag", "Application tag", 9, "\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac", 0x18,
         "e282ac75726f", "Application tag: string-value have to be at most 32 bytes of UTF-8"},
        {"(0x004D) Access code", "Access code", 9, "89 Ab 5F 01", 0x4D, "89ab5f01", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " \"" + c.typed + "\" in " + std::to_string(c.language));
        LanguageHelper().SetThreadLanguage(c.language, 1);
        select(QString::fromLatin1(c.variable));
        m_messages.clear();
        typeIntoCell(QString::fromLatin1(c.item), QString::fromUtf8(c.typed));
        EXPECT_EQ(m_messages.texts(), *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        click("cmdWrite");
        QByteArray expected = QByteArray(c.sent);
        if (c.index == 0x18)
            expected = expected.leftJustified(64, '0');   // the tag's 32 bytes
        EXPECT_EQ(held(c.index), expected);
    }
    EXPECT_EQ(m_log->toPlainText().toStdString(), "");
}

// Every shape of value the sensor can hold, at its extremes, is read, shown, and written back
// unchanged: integers of every width with and without sign, a record's items with all their bits
// set, an array, a boolean, strings in UTF-8 and floats of every kind.
TEST_F(ShippedIodd, ExtremeValuesOfEveryShapeAreWrittenBackUnchanged)
{
    const struct {
        const char* variable;
        uint16_t index;
        const char* hex;
        const char* shown;   // the value cells, in order, separated by "|"
    } cases[] = {
        {"(0x0040) Status", 0x40, "8fffff", "On|4095|255"},
        {"(0x0040) Status", 0x40, "000000", "Off|Off|0"},
        {"(0x0044) Switch point", 0x44, "ffff", "65535"},
        {"(0x0046) Temperature offset", 0x46, "80", "-128"},
        {"(0x0046) Temperature offset", 0x46, "7f", "127"},
        {"(0x0048) Zero shift", 0x48, "80000000", "-2147483648"},
        {"(0x0049) Event counter limit", 0x49, "8000000000000000", "9223372036854775808"},
        {"(0x004A) Position offset", 0x4A, "8000000000000000", "-9223372036854775808"},
        {"(0x004A) Position offset", 0x4A, "ffffffffffffffff", "-1"},
        {"(0x004B) Hysteresis", 0x4B, "00000001", "1,40129846e-45"},   // German: the decimal comma
        {"(0x004B) Hysteresis", 0x4B, "7fc00001", "nan(0x7FC00001)"},
        {"(0x004C) Teach lock", 0x4C, "01", "Locked"},
        {"(0x004E) Thresholds", 0x4E, "ff80017f", "255|128|1|127"},
        {"(0x004F) Window", 0x4F, "07d00014", "2000|20"},
        {"(0x0018) Application tag", 0x18, "e282ac4dc3bc6c6c6572", "\u20acM\u00fcller"},
    };
    dlgIOLinkParameter* page = parameterPage();
    ASSERT_NE(page, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + " " + c.hex);
        QByteArray bytes = QByteArray::fromHex(c.hex);
        if (c.index == 0x18)
            bytes = bytes.leftJustified(32, '\0');
        sensor().parameters[key(c.index)] = bytes;
        select(QString::fromLatin1(c.variable));
        click("cmdRead");
        QStringList shown;
        for (int row = 0; row < m_list->topLevelItemCount(); ++row)
            shown << m_list->topLevelItem(row)->text(5);
        EXPECT_EQ(shown.join(QLatin1Char('|')), QString::fromUtf8(c.shown));
        click("cmdWrite");
        EXPECT_EQ(held(c.index), bytes.toHex());
    }
    EXPECT_EQ(m_log->toPlainText().toStdString(), "");
}

// A float read goes back with its bits, whatever it is: Write without an edit, the cell confirmed
// as it shows the value, and the shown text typed anew key by key (with the decimal comma in the
// German interface) all give the sensor the bytes it held.
TEST_F(ShippedIodd, AFloatReadIsWrittenBackWithItsBitsAndTakenAsShown)
{
    const struct {
        const char* hex;
        const char* shown;
    } cases[] = {
        {"00000000", "0.000000"},
        {"80000000", "-0.000000"},
        {"00000001", "1.40129846e-45"},
        {"807fffff", "-1.17549421e-38"},
        {"2edbe6ff", "1.00000001e-10"},
        {"3dcccccd", "0.100000"},
        {"7f7fffff", "340282346638528859811704183484516925440.000000"},
        {"ff7fffff", "-340282346638528859811704183484516925440.000000"},
        {"7f800000", "inf"},
        {"ff800000", "-inf"},
        {"7fc00000", "nan"},
        {"ffc00000", "nan(0xFFC00000)"},
        {"7f800001", "nan(0x7F800001)"},
    };
    dlgIOLinkParameter* page = parameterPage();
    ASSERT_NE(page, nullptr);
    select(QStringLiteral("(0x004B) Hysteresis"));
    for (const auto& c : cases) {
        for (const int language : {9, 7}) {
            SCOPED_TRACE(std::string(c.hex) + " in " + std::to_string(language));
            LanguageHelper().SetThreadLanguage(language, 1);
            const QByteArray bytes = QByteArray::fromHex(c.hex);
            sensor().parameters[key(0x4B)] = bytes;
            click("cmdRead");
            // Shown with the interface's decimal separator.
            QString shown = QString::fromLatin1(c.shown);
            if (language == 7)
                shown.replace(QLatin1Char('.'), QLatin1Char(','));
            ASSERT_EQ(cell(m_list, QStringLiteral("Hysteresis"), 5), shown);
            click("cmdWrite");
            EXPECT_EQ(held(0x4B), bytes.toHex());

            sensor().parameters[key(0x4B)] = QByteArray::fromHex("3f800000");
            confirmCell(QStringLiteral("Hysteresis"));
            click("cmdWrite");
            EXPECT_EQ(held(0x4B), bytes.toHex());

            sensor().parameters[key(0x4B)] = QByteArray::fromHex("3f800000");
            QString typed = QString::fromLatin1(c.shown);
            if (language == 7)
                typed.replace(QLatin1Char('.'), QLatin1Char(','));
            typeIntoCell(QStringLiteral("Hysteresis"), typed);
            click("cmdWrite");
            EXPECT_EQ(held(0x4B), bytes.toHex());
            EXPECT_EQ(m_messages.texts(), QStringList{});
        }
    }
    // Typed in exponent form as the user writes it: the nearest single-precision number.
    const struct {
        int language;
        const char* typed;
        const char* sent;
    } typed[] = {
        {9, "3.40282347e+38", "7f7fffff"},
        {9, "1e-10", "2edbe6ff"},
        {7, "2,5E3", "451c4000"},
        {9, "-1.5e-45", "80000001"},
    };
    for (const auto& c : typed) {
        SCOPED_TRACE(c.typed);
        LanguageHelper().SetThreadLanguage(c.language, 1);
        typeIntoCell(QStringLiteral("Hysteresis"), QString::fromLatin1(c.typed));
        click("cmdWrite");
        EXPECT_EQ(held(0x4B), QByteArray(c.sent));
    }
    EXPECT_EQ(m_messages.texts(), QStringList{});
    // Beyond single precision: refused, and the sensor keeps what it held.
    typeIntoCell(QStringLiteral("Hysteresis"), QStringLiteral("3.5e38"));
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("Hysteresis: float-value have to be a decimal number in range of "
                                                             "-3.40282e+38 to 3.40282e+38, or one of inf, -inf, nan and "
                                                             "nan(0x7FC00001)")});
    click("cmdWrite");
    EXPECT_EQ(held(0x4B), QByteArray("80000001"));
    EXPECT_EQ(m_log->toPlainText().toStdString(), "");
}

// A string whose bytes are no text in its encoding is shown as its bytes, and goes back to the
// sensor byte for byte as long as it is not edited (confirming the cell as it stands is no edit);
// a text typed over it is written in the string's encoding, or refused.
TEST_F(ShippedIodd, StringBytesThatAreNoTextGoBackAsTheSensorHeldThem)
{
    // The vendor name writable, in a copy of the shipped file in the IODD folder.
    QFile shipped(shippedIoddFolder() + QStringLiteral("SimDevices-SimSensorS1-IODD1.1.xml"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(shipped.readAll());
    const QString readOnly = QStringLiteral("<Variable id=\"V_VendorName\" index=\"16\" accessRights=\"ro\">");
    ASSERT_TRUE(text.contains(readOnly));
    text.replace(readOnly, QStringLiteral("<Variable id=\"V_VendorName\" index=\"16\" accessRights=\"rw\">"));
    QFile own(folder + QStringLiteral("SimDevices-SimSensorS1-IODD1.1.xml"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write(text.toUtf8());
    own.close();
    sensor().readOnly.erase(0x10);

    const struct {
        const char* variable;
        const char* item;
        uint16_t index;
        int bytes;
        const char* hex;
        const char* shown;
    } cases[] = {
        {"(0x0018) Application tag", "Application tag", 0x18, 32, "4dfc6c6c6572", "(not UTF-8 text) 4D FC 6C 6C 65 72"},
        {"(0x0018) Application tag", "Application tag", 0x18, 32, "4dc3", "(not UTF-8 text) 4D C3"},
        {"(0x0018) Application tag", "Application tag", 0x18, 32, "410042", "(not UTF-8 text) 41 00 42"},
        {"(0x0010) Vendor name", "Vendor name", 0x10, 16, "53696d2044657669636573204c74648a",
         "(not US-ASCII text) 53 69 6D 20 44 65 76 69 63 65 73 20 4C 74 64 8A"},
    };
    dlgIOLinkParameter* page = parameterPage();
    ASSERT_NE(page, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        const QByteArray bytes = QByteArray::fromHex(c.hex).leftJustified(c.bytes, '\0');
        sensor().parameters[key(c.index)] = bytes;
        select(QString::fromLatin1(c.variable));
        click("cmdRead");
        EXPECT_EQ(cell(m_list, QString::fromLatin1(c.item), 5), QString::fromLatin1(c.shown));
        click("cmdWrite");
        EXPECT_EQ(held(c.index), bytes.toHex());
        sensor().parameters[key(c.index)] = QByteArray(c.bytes, '\0');
        confirmCell(QString::fromLatin1(c.item));
        click("cmdWrite");
        EXPECT_EQ(held(c.index), bytes.toHex());
    }
    EXPECT_EQ(m_messages.texts(), QStringList{});

    // Typed over the bytes: the text in the string's encoding, or refused with the bytes kept.
    const struct {
        const char* variable;
        const char* item;
        uint16_t index;
        int bytes;
        const char* typed;
        const char* sent;
        const char* message;
    } typed[] = {
        {"(0x0018) Application tag", "Application tag", 0x18, 32, "M\u00fcller", "4dc3bc6c6c6572", ""},
        {"(0x0010) Vendor name", "Vendor name", 0x10, 16, "M\u00fcller", "53696d2044657669636573204c74648a",
         "Vendor name: String-Wert darf höchstens 16 Zeichen aus US-ASCII haben"},
        {"(0x0010) Vendor name", "Vendor name", 0x10, 16, "Sim Ltd.", "53696d204c74642e", ""},
    };
    for (const auto& c : typed) {
        SCOPED_TRACE(c.typed);
        select(QString::fromLatin1(c.variable));
        m_messages.clear();
        typeIntoCell(QString::fromLatin1(c.item), QString::fromUtf8(c.typed));
        EXPECT_EQ(m_messages.texts(), *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        click("cmdWrite");
        EXPECT_EQ(held(c.index), QByteArray(c.sent).leftJustified(2 * c.bytes, '0'));
    }
    EXPECT_EQ(m_log->toPlainText().toStdString(), "");
}

// A parameter with named values: the list of them opens at the double click, a value none of them
// names is shown as the number it is with no entry chosen (and taken by no entry), and the entry
// picked is what the sensor gets.
TEST_F(ShippedIodd, TheNamedValuesOpenOnADoubleClickAndShowNoneForAnUnnamedValue)
{
    sensor().parameters[key(0x45)] = QByteArray::fromHex("07");
    dlgIOLinkParameter* page = parameterPage();
    ASSERT_NE(page, nullptr);
    select(QStringLiteral("(0x0045) Filter"));
    click("cmdRead");
    EXPECT_EQ(cell(m_list, QStringLiteral("Filter"), 5), QStringLiteral("7"));

    QComboBox* names = openNamedValues(QStringLiteral("Filter"));
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->currentIndex(), -1);
    EXPECT_EQ(names->placeholderText(), QStringLiteral("7"));
    // Closed without a choice: the value stays.
    QTest::keyClick(names->view(), Qt::Key_Escape);
    QTest::keyClick(names, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(cell(m_list, QStringLiteral("Filter"), 5), QStringLiteral("7"));
    click("cmdWrite");
    EXPECT_EQ(held(0x45), QByteArray("07"));

    ASSERT_NO_FATAL_FAILURE(pickNamedValue(QStringLiteral("Filter"), 3));
    EXPECT_EQ(cell(m_list, QStringLiteral("Filter"), 5), QStringLiteral("High"));
    click("cmdWrite");
    EXPECT_EQ(held(0x45), QByteArray("03"));
}

// Named values of an unsigned number beyond what a signed number of its bits holds, in an IODD of
// the IODD folder that changes the shipped one: an unsigned 32-bit parameter at and beyond 2^31 (the
// zero shift), a 64-bit item whose values 2^32 and 0 are two values (the event counter limit). The
// entry picked is shown by its name and reaches the sensor as its own number, whole, never as the
// negative number of its bits nor cut to 32 bits.
TEST_F(ShippedIodd, ANamedValueOfAHighUnsignedNumberReachesTheSensorAsNamed)
{
    struct Pick {
        int entry;
        const char* shown;
        const char* bytes;
    };
    const struct {
        const char* name;
        const char* original;
        const char* replacement;
        const char* variable;
        const char* item;
        uint16_t index;
        const char* heldBefore;   // null: the sensor's own
        const char* type;         // null: not looked at
        const char* readShown;
        std::vector<Pick> picks;
    } cases[] = {
        {"high.xml", "<Datatype xsi:type=\"IntegerT\" bitLength=\"32\"/>",
         "<Datatype xsi:type=\"UIntegerT\" bitLength=\"32\"><SingleValue value=\"0\"><Name "
         "textId=\"TI_Off\"/></SingleValue><SingleValue value=\"4294967295\"/>"
         "<SingleValue value=\"2147483648\"/></Datatype>",
         "(0x0048) Zero shift", "Zero shift", 0x48, nullptr, "UINT32", "4294967046",
         {{1, "4294967295", "ffffffff"}, {2, "2147483648", "80000000"}, {0, "Off", "00000000"}}},
        {"limit.xml",
         "<Variable id=\"V_EventLimit\" index=\"73\" accessRights=\"rw\" "
         "defaultValue=\"18446744073709551615\">\n          <Datatype xsi:type=\"UIntegerT\" bitLength=\"64\"/>",
         "<Variable id=\"V_EventLimit\" index=\"73\" accessRights=\"rw\" "
         "defaultValue=\"18446744073709551615\"><Datatype xsi:type=\"UIntegerT\" bitLength=\"64\">"
         "<SingleValue value=\"4294967296\"/><SingleValue value=\"0\"><Name textId=\"TI_Off\"/>"
         "</SingleValue></Datatype>",
         "(0x0049) Event counter limit", "Event counter limit", 0x49, "0000000000000000", nullptr, "Off",
         {{0, "4294967296", "0000000100000000"}, {1, "Off", "0000000000000000"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        ASSERT_NO_FATAL_FAILURE(writeShippedWith(QString::fromUtf8(c.original), QString::fromUtf8(c.replacement),
                                                 QString::fromLatin1(c.name)));
        if (c.heldBefore)
            sensor().parameters[key(c.index)] = QByteArray::fromHex(c.heldBefore);
        dlgIOLinkParameter* page = parameterPage();
        ASSERT_NE(page, nullptr);
        const QString item = QString::fromLatin1(c.item);
        select(QString::fromLatin1(c.variable));
        click("cmdRead");
        if (c.type)
            EXPECT_EQ(cell(m_list, item, 4), QString::fromLatin1(c.type));
        EXPECT_EQ(cell(m_list, item, 5), QString::fromLatin1(c.readShown));
        for (const Pick& pick : c.picks) {
            SCOPED_TRACE(pick.shown);
            ASSERT_NO_FATAL_FAILURE(pickNamedValue(item, pick.entry));
            EXPECT_EQ(cell(m_list, item, 5), QString::fromLatin1(pick.shown));
            click("cmdWrite");
            EXPECT_EQ(held(c.index), QByteArray(pick.bytes));
        }
        EXPECT_EQ(m_log->toPlainText().toStdString(), "");
        ASSERT_TRUE(QFile::remove(folder + QString::fromLatin1(c.name)));   // the next case's IODD alone
    }
}

// A string whose bytes are no text shows them after a note; typed in that form the cell changes the
// bytes as typed, or is refused naming the item with the bytes kept: the note is never sent as the
// string.
TEST_F(ShippedIodd, BytesTypedAfterTheNoteOfAStringThatIsNoTextAreSentAsTyped)
{
    dlgIOLinkParameter* page = parameterPage();
    ASSERT_NE(page, nullptr);
    const QByteArray held0 = QByteArray::fromHex("4dfc6c").leftJustified(32, '\0');
    sensor().parameters[key(0x18)] = held0;
    select(QStringLiteral("(0x0018) Application tag"));
    click("cmdRead");
    ASSERT_EQ(cell(m_list, QStringLiteral("Application tag"), 5), QStringLiteral("(not UTF-8 text) 4D FC 6C"));
    const struct {
        const char* typed;
        const char* sent;
        const char* message;
    } cases[] = {
        {"(not UTF-8 text) 4D FC 6D", "4dfc6d", ""},
        {"(not UTF-8 text) 4D ZZ", "4dfc6d",
         "Application tag: String-Wert nach \"(not UTF-8 text)\" muss 1 bis 32 Bytes als Paare hexadezimaler Ziffern "
         "haben, durch Leerzeichen getrennt"},
        {"(not UTF-8 text)", "4dfc6d",
         "Application tag: String-Wert nach \"(not UTF-8 text)\" muss 1 bis 32 Bytes als Paare hexadezimaler Ziffern "
         "haben, durch Leerzeichen getrennt"},
        {"(not UTF-8 text) 41 42 FF", "4142ff", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        m_messages.clear();
        typeIntoCell(QStringLiteral("Application tag"), QString::fromLatin1(c.typed));
        EXPECT_EQ(m_messages.texts(), *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        click("cmdWrite");
        EXPECT_EQ(held(0x18), QByteArray(c.sent).leftJustified(64, '0'));
    }
    EXPECT_EQ(m_log->toPlainText().toStdString(), "");
}

// The list of named values opened on a value none of them names, and Enter with no entry
// highlighted: nothing changes, and Write sends the value as the device held it.
TEST_F(ShippedIodd, EnterInTheNamedValuesWithNothingChosenChangesNothing)
{
    sensor().parameters[key(0x40)] = QByteArray::fromHex("80fa2a");
    dlgIOLinkParameter* page = parameterPage();
    ASSERT_NE(page, nullptr);
    select(QStringLiteral("(0x0040) Status"));
    click("cmdRead");
    ASSERT_EQ(cell(m_list, QStringLiteral("Mode"), 5), QStringLiteral("250"));
    QComboBox* names = openNamedValues(QStringLiteral("Mode"));
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->currentIndex(), -1);
    QTest::keyClick(names->view(), Qt::Key_Return);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(cell(m_list, QStringLiteral("Mode"), 5), QStringLiteral("250"));
    click("cmdWrite");
    EXPECT_EQ(held(0x40), QByteArray("80fa2a"));
    // An entry highlighted by the arrow key is taken by Enter.
    doubleClickValue(QStringLiteral("Mode"));
    names = m_list->findChild<QComboBox*>(QStringLiteral("cboListEdit"));
    ASSERT_NE(names, nullptr);
    QTest::keyClick(names->view(), Qt::Key_Down);
    QTest::keyClick(names->view(), Qt::Key_Return);
    QApplication::processEvents();
    QApplication::processEvents();
    const QString chosen = cell(m_list, QStringLiteral("Mode"), 5);
    EXPECT_NE(chosen, QStringLiteral("250"));
    EXPECT_EQ(m_log->toPlainText().toStdString(), "");
}

// The maintenance menu shows two items of the status record, which is written whole: the item it
// does not show (the signal level) and the one it shows but nobody read (the alarm, grey with its
// default) go back as the sensor holds them, not as their defaults; the list then shows them.
TEST_F(ShippedIodd, ARecordWrittenFromAMenuKeepsTheItemsTheMenuDoesNotShow)
{
    dlgIOLinkParameter* page = parameterPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(held(0x40), QByteArray("80002a"));   // alarm on, mode off, signal level 42
    page->setViewMode(ViewMode::Maintenance);
    // The status under the menu "Parameters" (the menu "Measured values" shows its signal level).
    const auto menus = m_tree->findItems(QStringLiteral("Parameters"), Qt::MatchExactly);
    ASSERT_EQ(menus.size(), 1);
    QTreeWidgetItem* status = nullptr;
    for (int i = 0; i < menus.front()->childCount(); ++i)
        if (menus.front()->child(i)->text(0) == QLatin1String("(0x0040) Status"))
            status = menus.front()->child(i);
    ASSERT_NE(status, nullptr);
    m_tree->setCurrentItem(status);
    QStringList rows;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row)
        rows << m_list->topLevelItem(row)->text(2) + QLatin1Char('=') + m_list->topLevelItem(row)->text(5);
    EXPECT_EQ(rows, (QStringList{"Mode=Normal", "Alarm=Off"})) << "the defaults: nothing was read";
    const QBrush grey = m_list->palette().brush(QPalette::Disabled, QPalette::Text);
    for (int row = 0; row < m_list->topLevelItemCount(); ++row)
        EXPECT_EQ(m_list->topLevelItem(row)->foreground(5), grey) << "not read: grey";

    ASSERT_NO_FATAL_FAILURE(pickNamedValue(QStringLiteral("Mode"), 2));
    EXPECT_EQ(cell(m_list, QStringLiteral("Mode"), 5), QStringLiteral("Fine"));
    click("cmdWrite");
    // Mode 32 as chosen; the alarm (on) and the signal level 42 as the sensor held them.
    EXPECT_EQ(held(0x40), QByteArray("80202a"));
    EXPECT_EQ(m_log->toPlainText().toStdString(), "");
    EXPECT_EQ(cell(m_list, QStringLiteral("Alarm"), 5), QStringLiteral("On"));
    for (int row = 0; row < m_list->topLevelItemCount(); ++row)
        EXPECT_NE(m_list->topLevelItem(row)->foreground(5), grey) << "read for the write, or chosen: not grey";
}

// The status record covers its bits 0 to 19 and 23: bits 20 to 22 set on the sensor go back as
// it held them, whether the record was read on the page (All Objects) or read by the write itself
// for the item a menu does not show.
TEST_F(ShippedIodd, BitsOfARecordThatNoItemCoversGoBackAsTheSensorHeldThem)
{
    dlgIOLinkParameter* page = parameterPage();
    ASSERT_NE(page, nullptr);
    const auto chooseMode = [this](int entry) { pickNamedValue(QStringLiteral("Mode"), entry); };

    // Alarm on, bits 20 to 22 set, mode off, signal level 42: read, mode set to Fine, written.
    sensor().parameters[key(0x40)] = QByteArray::fromHex("f0002a");
    select(QStringLiteral("(0x0040) Status"));
    click("cmdRead");
    EXPECT_EQ(cell(m_list, QStringLiteral("Alarm"), 5), QStringLiteral("On"));
    chooseMode(2);
    EXPECT_EQ(cell(m_list, QStringLiteral("Mode"), 5), QStringLiteral("Fine"));
    click("cmdWrite");
    EXPECT_EQ(held(0x40), QByteArray("f0202a"));

    // From the maintenance menu, which shows mode and alarm: the sensor meanwhile holds bits 20
    // and 22 and the level 7; the write reads them and puts the shown items over them.
    sensor().parameters[key(0x40)] = QByteArray::fromHex("502007");
    page->setViewMode(ViewMode::Maintenance);
    const auto menus = m_tree->findItems(QStringLiteral("Parameters"), Qt::MatchExactly);
    ASSERT_EQ(menus.size(), 1);
    for (int i = 0; i < menus.front()->childCount(); ++i)
        if (menus.front()->child(i)->text(0) == QLatin1String("(0x0040) Status"))
            m_tree->setCurrentItem(menus.front()->child(i));
    ASSERT_EQ(cell(m_list, QStringLiteral("Alarm"), 5), QStringLiteral("On"));
    chooseMode(1);
    EXPECT_EQ(cell(m_list, QStringLiteral("Mode"), 5), QStringLiteral("Normal"));
    click("cmdWrite");
    EXPECT_EQ(held(0x40), QByteArray("d01007"));
    EXPECT_EQ(m_log->toPlainText().toStdString(), "");
    EXPECT_EQ(m_messages.texts(), QStringList{});
}

// An IODD in the IODD folder for the same sensor whose menus refer over and over to a menu it does
// not have (433 KB): refused at once when the view opens, with a message that says what the file
// holds too much of; the port keeps nothing of it, not its product name, and the shipped IODD does
// not step in for the user's own.
TEST_F(ShippedIodd, AFileWhoseMenusReferToNothingOverAndOverIsRefusedAndLeavesNothing)
{
    QString toNothing;
    for (int i = 0; i < 20000; ++i)
        toNothing += QStringLiteral("<MenuRef menuId=\"M_None\"/>");
    QString toA;
    for (int i = 0; i < 300; ++i)
        toA += QStringLiteral("<MenuRef menuId=\"M_A\"/>");
    QString roles;
    for (int i = 0; i < 400; ++i)
        roles += QStringLiteral("<ParameterMenu menuId=\"M_B\"/>");
    QFile shipped(shippedIoddFolder() + QStringLiteral("SimDevices-SimSensorS1-IODD1.1.xml"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QString maze = QString::fromUtf8(shipped.readAll());
    maze.replace(QStringLiteral("value=\"Sim Sensor S1\""), QStringLiteral("value=\"Menu Maze\""));
    const qsizetype from = maze.indexOf(QStringLiteral("<UserInterface>"));
    const qsizetype to = maze.indexOf(QStringLiteral("</UserInterface>"));
    ASSERT_GT(from, 0);
    maze.replace(from, to - from,
                 QStringLiteral("<UserInterface><MenuCollection><Menu id=\"M_A\">%1</Menu><Menu id=\"M_B\">%2</Menu>"
                                "</MenuCollection><SpecialistRoleMenuSet>%3</SpecialistRoleMenuSet>")
                     .arg(toNothing, toA, roles));
    QFile file(folder + QStringLiteral("maze.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(maze.toUtf8());
    file.close();
    EXPECT_GT(file.size(), 400 * 1024);

    // The processor time of this thread, which parses the file and talks to the station in process.
    const double start = growth_detail::threadMs();
    GxExtPP* view = open(m_node);
    const double ms = growth_detail::threadMs() - start;
    ASSERT_NE(view, nullptr);
    EXPECT_LT(ms, 2000 * kTimeAllowance) << "generous, for slow builds: it took minutes";
    const QStringList refused = m_messages.texts().filter(QStringLiteral("Error parsing descriptions! 'maze.xml'"));
    ASSERT_EQ(refused.size(), 1) << m_messages.texts().join(u'\n').toStdString();
    EXPECT_TRUE(refused[0].contains(QStringLiteral("The file's menus lead to too many references from menus to menus"))) << refused[0].toStdString();
    const IOLINKDEVICEDESCRIPTION& port = view->master().ports[0];
    EXPECT_EQ(control<QLineEdit>(view->page(QStringLiteral("General")), "txtPort_1")->text(), QStringLiteral("  IO-Link Device"));
    EXPECT_TRUE(port.fileName.isEmpty());
    EXPECT_TRUE(port.variables.empty() && port.roleMenus.specialist.empty());
}


// The widest values the sensor's parameters hold, read in both languages with the scaled view on:
// the value column shows each whole, in sight without scrolling sideways, in the view as it opens in
// the program's window on a screen of 1280 x 800 (CI runs it with an Arial-compatible font as well).
TEST_F(ShippedIodd, TheValueColumnShowsTheWidestValuesWholeAndInSight)
{
    sensor().parameters[key(0x4A, 0)] = QByteArray::fromHex("8000000000000000");
    const QString pictures = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR");
    for (int language : {9, 7}) {
        SCOPED_TRACE(language);
        LanguageHelper().SetThreadLanguage(language, 1);
        dlgIOLinkParameter* page = parameterPage();
        ASSERT_NE(page, nullptr);
        // The document window's size in the program's window maximised on a screen of 1280 x 800.
        m_doc->resize(760, 400);
        page->toggleScaledView();   // the hysteresis with its unit
        QApplication::processEvents();
        for (const char* variable : {"(0x0049) Event counter limit", "(0x004A) Position offset", "(0x004B) Hysteresis"}) {
            SCOPED_TRACE(variable);
            select(QLatin1String(variable));
            click("cmdRead");
            ASSERT_GT(m_list->topLevelItemCount(), 0);
            const QString value = m_list->topLevelItem(0)->text(5);
            const int margin = 2 * (m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1);
            EXPECT_LE(m_list->fontMetrics().horizontalAdvance(value) + margin, m_list->columnWidth(5)) << value.toStdString();
            const int right = m_list->header()->sectionViewportPosition(5) + m_list->fontMetrics().horizontalAdvance(value) + margin;
            EXPECT_LE(right, m_list->viewport()->width()) << value.toStdString() << " ends beyond the list's edge";
            if (!pictures.isEmpty()) {
                const QString file =
                    QDir(pictures).filePath(QStringLiteral("iolink-value-%1-%2.png").arg(language).arg(QLatin1String(variable).mid(3, 4)));
                const QPixmap shot = m_doc->grab();
                EXPECT_TRUE(shot.save(file, "PNG")) << file.toStdString() << " " << shot.width() << "x" << shot.height();
            }
        }
    }
}

// Values nobody read are never written. A fresh view shows the file's defaults grey; an edit of
// one element of the thresholds writes that element alone, the others are read first and then show
// what the sensor holds. After a read cut off part way, the elements it did not reach are read
// again, not written as they stood. The status record, written whole after a failed read, takes
// what the sensor holds for the items nobody read, or sends nothing while it cannot be read.
TEST_F(ShippedIodd, ValuesNobodyReadAreNeverWritten)
{
    dlgIOLinkParameter* page = parameterPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(held(0x4E), QByteArray("0a141e28"));
    select(QStringLiteral("(0x004E) Thresholds"));
    EXPECT_EQ(values(), (QStringList{"0 (grey)", "0 (grey)", "0 (grey)", "0 (grey)"}));
    doubleClickRow(m_list->topLevelItem(1));
    auto* edit = m_list->findChild<QLineEdit*>(QStringLiteral("txtListEdit"));
    ASSERT_NE(edit, nullptr);
    typeKeys(edit, QStringLiteral("99"));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(values(), (QStringList{"0 (grey)", "99", "0 (grey)", "0 (grey)"}));
    m_dev->clearCalls();
    click("cmdWrite");
    EXPECT_EQ(held(0x4E), QByteArray("0a631e28"));
    EXPECT_EQ(writeCommands(), 1) << "the element typed, nothing else";
    EXPECT_EQ(values(), (QStringList{"10", "99", "30", "40"}));
    EXPECT_EQ(m_log->toPlainText().toStdString(), "");

    // A read cut off part way: the second and third elements get no answer.
    sensor().parameters[key(0x4E)] = QByteArray::fromHex("01020304");
    sim::SimDeviceObj::Failure cut{QString(), -1, -1, -1, 2, false, ComErrTimeout1};
    cut.after = 9;   // the first element's read
    m_dev->addFailure(cut);
    click("cmdRead");
    EXPECT_EQ(values(), (QStringList{"1", "99 (grey)", "30 (grey)", "4"}));
    doubleClickRow(m_list->topLevelItem(0));
    edit = m_list->findChild<QLineEdit*>(QStringLiteral("txtListEdit"));
    ASSERT_NE(edit, nullptr);
    typeKeys(edit, QStringLiteral("11"));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    m_dev->clearCalls();
    click("cmdWrite");
    EXPECT_EQ(held(0x4E), QByteArray("0b020304")) << "never 0b631e04";
    EXPECT_EQ(writeCommands(), 2) << "the element typed and the one read";
    EXPECT_EQ(values(), (QStringList{"11", "2", "3", "4"}));

    // The status record after a failed read: nothing sent while it cannot be read.
    ASSERT_EQ(held(0x40), QByteArray("80002a"));
    sensor().parameters[key(0x40)] = QByteArray::fromHex("80102a");
    select(QStringLiteral("(0x0040) Status"));
    sensor().refusals[0x40] = 0x8020;
    m_log->clear();
    click("cmdRead");
    EXPECT_EQ(values(), (QStringList{"Off (grey)", "Normal (grey)", "0 (grey)"}));
    ASSERT_NO_FATAL_FAILURE(pickNamedValue(QStringLiteral("Mode"), 2));
    EXPECT_EQ(values(), (QStringList{"Off (grey)", "Fine", "0 (grey)"}));
    m_log->clear();
    click("cmdWrite");
    EXPECT_EQ(held(0x40), QByteArray("80102a"));
    EXPECT_EQ(m_log->toPlainText().toStdString(),
              "001: Error while reading from index 0x0040:00 Errorcode: 0x8020 (service temporarily not available)\n"
              "002: Error while writing to index 0x0040:00: the items \"Alarm\", \"Signal level\" were not read and could "
              "not be read, and the variable is written whole; nothing was sent");
    // The sensor answers again: the items nobody read go back as it holds them.
    sensor().refusals.clear();
    m_log->clear();
    click("cmdWrite");
    EXPECT_EQ(held(0x40), QByteArray("80202a")) << "never 00202a or 002000";
    EXPECT_EQ(values(), (QStringList{"On", "Fine", "42"}));
    EXPECT_EQ(m_log->toPlainText().toStdString(), "");
}

} // namespace tvk::test
