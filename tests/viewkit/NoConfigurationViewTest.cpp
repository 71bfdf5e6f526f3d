// The pages and box channel views that have no configuration in this system: every ProgID of the
// two libraries is created through the component registry, shows the header of the node it gets
// and closes on Cancel.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "interfaces/ViewContract.h"
#include "platform/com/ComponentRegistry.h"
#include "viewkit/NoConfigurationView.h"
#include "viewkit/Params.h"

using namespace tvk;

namespace {

struct PageCase {
    const char* library;
    const char* progId;
};

// Each row becomes a test of its own through the instantiation below, so a further ProgID needs
// only a row here, with the library that registers it.
const PageCase kPages[] = {
    {TVK_TERMHW_LIBRARY, "TvkTermHw.AdminTool"},
    {TVK_BOX_LIBRARY, "TvkBox.clsRq1752"},   {TVK_BOX_LIBRARY, "TvkBox.clsRq27xx"},
    {TVK_BOX_LIBRARY, "TvkBox.clsRq30xx"},   {TVK_BOX_LIBRARY, "TvkBox.clsRq39xx"},
    {TVK_BOX_LIBRARY, "TvkBox.clsRq3852"},   {TVK_BOX_LIBRARY, "TvkBox.clsRq3882"},
    {TVK_BOX_LIBRARY, "TvkBox.clsRq4882"},   {TVK_BOX_LIBRARY, "TvkBox.clsRq4892"},
    {TVK_BOX_LIBRARY, "TvkBox.clsRq5559"},   {TVK_BOX_LIBRARY, "TvkBox.clsRq5859"},
    {TVK_BOX_LIBRARY, "TvkBox.clsRq5059"},   {TVK_BOX_LIBRARY, "TvkBox.clsRq6552"},
    {TVK_BOX_LIBRARY, "TvkBox.clsRq6582"},   {TVK_BOX_LIBRARY, "TvkBox.clsRq6502"},
    {TVK_BOX_LIBRARY, "TvkBox.clsScaPT100"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PageCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.progId; }

// Hands the document back through the reference, so that the caller's shared_ptr keeps it alive
// for as long as the returned node is in use.
xml::Node boxNode(std::shared_ptr<xml::Document>& doc)
{
    doc = std::make_shared<xml::Document>();
    xml::Node d = doc->createRoot(QStringLiteral("Device"));
    d.setAttribute(QStringLiteral("Name"), QStringLiteral("RQ3882-0000"));
    d.setAttribute(QStringLiteral("Pos"), QStringLiteral("3"));
    d.appendElement(QStringLiteral("NameCompID1"), QStringLiteral("RQ3882-0000"));
    d.appendElement(QStringLiteral("SelCompID"), QStringLiteral("0"));
    return d;
}

QString labelText(QWidget* view, const char* name)
{
    // A missing label gives a text naming it instead of a null access, so the comparison fails
    // with a readable message.
    auto* label = view->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no control %1>").arg(QString::fromLatin1(name));
}

} // namespace

class NoConfigurationPages : public ::testing::TestWithParam<PageCase> {};

TEST_P(NoConfigurationPages, CreatedByProgIdShowsTheHeaderAndClosesOnCancel)
{
    auto& registry = com::ComponentRegistry::instance();
    QString error;
    // The library has to be loaded before create() can find the ProgID. Most rows name the same
    // library and the registry is shared, so loading it again must succeed too.
    ASSERT_TRUE(registry.loadLibrary(QString::fromUtf8(GetParam().library), &error)) << error.toStdString();
    std::unique_ptr<QObject> object(registry.create(QString::fromLatin1(GetParam().progId), &error));
    ASSERT_NE(object, nullptr) << error.toStdString();
    auto* widget = qobject_cast<QWidget*>(object.get());
    // A cast sideways from QObject to the interface. qobject_cast could not do this unless the
    // interface were declared to Qt, hence dynamic_cast.
    auto* view = dynamic_cast<IView*>(object.get());
    ASSERT_TRUE(widget && view);

    // The same view is refreshed twice, so the second pass also shows that the texts of the first
    // are replaced. Language 9 has to come last, because the caption check after the loop expects
    // the English text.
    for (const int language : {7, 9}) {
        std::shared_ptr<xml::Document> doc;
        xml::Node node = boxNode(doc);
        DevComPtr none;
        Params params;
        params.LanguageId = language;
        params.UserData = QStringLiteral("1");   // the second channel, 0-based
        QVariant userData = params.fullText();
        view->RefreshData(node, none, userData);
        EXPECT_EQ(labelText(widget, "lblValuePos"), QStringLiteral("3"));
        EXPECT_EQ(labelText(widget, "lblValueType"), QStringLiteral("RQ3882-0000"));
        // UserData counts channels from 0 and the header from 1, so "1" is shown as 2.
        EXPECT_EQ(labelText(widget, "lblValueChannel"), QStringLiteral("2"));
        EXPECT_EQ(labelText(widget, "lblInfo"), NoConfigurationView::noConfigurationText(language));
    }
    EXPECT_EQ(labelText(widget, "lblType"), QStringLiteral("Type:"));

    // The object is known only as a QObject here, so the signal is named by its signature text. A
    // mismatch would not stop compilation; the spy would simply count nothing.
    QSignalSpy closed(object.get(), SIGNAL(ObjectEvent(QString, QVariantList)));
    auto* cancel = widget->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
    ASSERT_NE(cancel, nullptr);
    // click() emits directly, so no events need processing before the count. The view only reports
    // the wish to close and stays alive, owned by the unique_ptr.
    cancel->click();
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(0).toString(), QStringLiteral("ReqUnload"));
}

INSTANTIATE_TEST_SUITE_P(EveryProgId, NoConfigurationPages, ::testing::ValuesIn(kPages),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // dot is replaced: TvkBox.clsRq1752 becomes TvkBox_clsRq1752. Names
                             // must remain unique after this. The cast to unsigned char is needed
                             // because isalnum is undefined for negative values.
                             std::string name = info.param.progId;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(NoConfigurationView, ChannelIsEmptyWhenUserDataIsNoNumber)
{
    NoConfigurationView view;
    std::shared_ptr<xml::Document> doc;
    xml::Node node = boxNode(doc);
    DevComPtr none;
    Params params;
    // LanguageId is left alone, so the info text is expected in the default language 7. Text that
    // is no number has to leave the channel empty rather than show it or count up from 0.
    params.UserData = QStringLiteral("Tabelle");
    QVariant userData = params.fullText();
    view.RefreshData(node, none, userData);
    EXPECT_EQ(labelText(&view, "lblValueChannel"), QString());
    EXPECT_EQ(labelText(&view, "lblInfo"), NoConfigurationView::noConfigurationText(7));
}
