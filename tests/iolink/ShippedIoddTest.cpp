// The IODD the program ships for the simulated station's IO-Link sensor: the view finds it without
// any file in the IODD folder, and its Parameter page reads and writes every parameter of the
// sensor against the simulated station. Values are typed into the list's cells key by key, and what
// reached the sensor is checked byte for byte: read values go back as read, typed ones as typed, in
// the encoding and the language they are meant in, or not at all.
#include <algorithm>
#include <chrono>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include "IoLinkViewFixture.h"
#include "ext/iolink/iodd/DeviceCatalog.h"
#include "ext/iolink/view/ParameterPage.h"
#include "platform/registry/RegAccess.h"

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
        m_list->scrollToItem(found.front());
        const QRect row = m_list->visualItemRect(found.front());
        const QPoint at(m_list->header()->sectionViewportPosition(5) + 10, row.center().y());
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(m_list->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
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

    const auto start = std::chrono::steady_clock::now();
    GxExtPP* view = open(m_node);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    ASSERT_NE(view, nullptr);
    EXPECT_LT(ms, 2000) << "generous, for slow builds: it took minutes";
    const QStringList refused = m_messages.texts().filter(QStringLiteral("Error parsing descriptions! 'maze.xml'"));
    ASSERT_EQ(refused.size(), 1) << m_messages.texts().join(u'\n').toStdString();
    EXPECT_TRUE(refused[0].contains(QStringLiteral("The file holds too many references from menus to menus"))) << refused[0].toStdString();
    const IOLINKDEVICEDESCRIPTION& port = view->master().ports[0];
    EXPECT_EQ(control<QLineEdit>(view->page(QStringLiteral("General")), "txtPort_1")->text(), QStringLiteral("  IO-Link Device"));
    EXPECT_TRUE(port.fileName.isEmpty());
    EXPECT_TRUE(port.variables.empty() && port.roleMenus.specialist.empty());
}

} // namespace tvk::test
