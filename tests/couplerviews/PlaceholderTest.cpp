// The placeholder view of devices without a view of their own.
#include <QLabel>

#include "CouplerViewFixture.h"

namespace tvk::test {

namespace {

// Checks the label texts of a view that the component registry creates by its program id. The
// helper creates and shows the view, builds a one-device document in memory and passes its node
// and the parameters to RefreshData; the tests then compare the labels. View and document are kept
// in members, so both outlive the helper. The first test gives the device a position, the second
// leaves it out and expects the form's initial texts.
class PlaceholderTest : public CouplerViewTest {
protected:
    void openPlaceholder(const QString& order, int languageId, bool withPos = true)
    {
        QString error;
        QObject* obj = com::ComponentRegistry::instance().create(QStringLiteral("TvkTerm.clsUnderConstruction"), &error);
        ASSERT_NE(obj, nullptr) << error.toStdString();
        m_view.reset(qobject_cast<QWidget*>(obj));
        m_view->show();
        // A terminal's node as the station document holds it: the names are child elements.
        m_doc = std::make_shared<xml::Document>();
        xml::Node d = m_doc->createRoot(QStringLiteral("Device"));
        d.setAttribute(QStringLiteral("Name"), order);
        if (withPos)
            d.setAttribute(QStringLiteral("Pos"), QStringLiteral("3"));
        d.appendElement(QStringLiteral("NameCompID1"), QStringLiteral("Typ ") + order.left(6));
        d.appendElement(QStringLiteral("SelCompID"), QStringLiteral("0"));
        Params p;
        p.LanguageId = languageId;
        p.UserData = QStringLiteral("0");
        QVariant v(p.fullText());
        // No device is connected, so the texts can come only from the node and the parameters.
        DevComPtr none;
        dynamic_cast<IView*>(m_view.get())->RefreshData(d, none, v);
    }
};

} // namespace

TEST_F(PlaceholderTest, ShowsTheTypeFromTheDocumentAndTheNotice)
{
    struct Case {
        const char* order;
        int language;
        const char* notice;
        const char* cancel;
    };
    // The cancel text follows the language for both orders, but the notice does so only for
    // QT1782; QT3102 shows the same one under 7 and 9.
    const Case cases[] = {
        {"QT3102-0000", 7, "In Bearbeitung...", "&Abbrechen"},
        {"QT3102-0000", 9, "In Bearbeitung...", "&Cancel"},
        {"QT1782-0000", 7, "Kein Konfiguration möglich", "&Abbrechen"},
        {"QT1782-0000", 9, "No Configuration", "&Cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.order) + " " + std::to_string(c.language));
        openPlaceholder(QString::fromLatin1(c.order), c.language);
        const QString order = QString::fromLatin1(c.order);
        EXPECT_EQ(text("lblValueType"), QStringLiteral("Typ ") + order.left(6) + QStringLiteral("     (") + order + u')');
        EXPECT_EQ(text("lbl"), QString::fromUtf8(c.notice));
        EXPECT_EQ(text("cmdCancel"), QString::fromUtf8(c.cancel));
        EXPECT_EQ(text("lblChannel"), "Kanal:");
        // Empty even though the node has position 3, whereas without a position the label keeps
        // "ValuePos".
        EXPECT_EQ(text("lblValuePos"), "");
    }
}

TEST_F(PlaceholderTest, WithoutPositionTheFormTextsStay)
{
    openPlaceholder(QStringLiteral("QT1782-0000"), 9, false);
    EXPECT_EQ(text("lblValuePos"), "ValuePos");
    EXPECT_EQ(text("lblValueType"), "ValueType");
    EXPECT_EQ(text("lblValueChannel"), "ValueKanal");
    // With a position, the same order and language give "No Configuration".
    EXPECT_EQ(text("lbl"), "In Bearbeitung...");
    EXPECT_EQ(text("cmdCancel"), "&Cancel");
}

} // namespace tvk::test
