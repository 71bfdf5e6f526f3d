// Every built window as the user sees it, in German and in English: rendered offscreen (the
// pictures go to TARVIK_SCREENSHOT_DIR when it is set), and no label, check box, option button,
// push button, text box or frame title shows a text wider than itself or reaches out of its
// container, and no control of a frame reaches into the frame's caption.
#include <functional>
#include <memory>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QCoreApplication>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "app/channels/SerialPortList.h"
#include "app/channels/frmParamHvDcCOM.h"
#include "app/channels/frmParamHvDcNelmGX3.h"
#include "app/core/clsCommon.h"
#include "app/shell/frmMain.h"
#include "app/tools/scripts/frmScript.h"
#include "app/tools/scripts/frmScriptInitCoupler.h"
#include "app/tools/scripts/frmScriptInitTerm.h"
#include "app/station/frmDocument.h"
#include "app/station/modDevice.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/devcom/NelmDeviceObj.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "platform/forms/TextFit.h"
#include "platform/paths/AppPaths.h"
#include "platform/registry/RegAccess.h"
#include "sim/lib/SimDeviceObj.h"
#include "support/shell/ProgramEnvironment.h"
#include "support/FontSet.h"
#include "support/Growth.h"
#include "support/TypedKeys.h"
#include "support/shell/ShippedCatalogues.h"
#include "viewkit/Params.h"
#include "viewkit/ScrolledWindow.h"

namespace tvk::test {

namespace {

// The room a control has for its text and the text's width; room < 0 for a control without text.
struct TextRoom {
    QString text;
    int width = 0;
    int room = -1;
};

TextRoom textRoom(const QWidget* w)
{
    TextRoom r;
    const QFontMetrics fm = w->fontMetrics();
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->wordWrap() || label->text().isEmpty() || Qt::mightBeRichText(label->text()))
            return r;
        r.text = label->buddy() ? forms::withoutMnemonics(label->text()) : label->text();
        r.room = label->contentsRect().width();
    } else if (const auto* box = qobject_cast<const QGroupBox*>(w)) {
        if (box->title().isEmpty())
            return r;
        r.text = forms::withoutMnemonics(box->title());
        r.room = box->width() - 16;
    } else if (const auto* check = qobject_cast<const QCheckBox*>(w)) {
        if (check->text().isEmpty())
            return r;
        r.text = forms::withoutMnemonics(check->text());
        r.room = check->width() - check->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, check)
            - check->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, check);
    } else if (const auto* option = qobject_cast<const QRadioButton*>(w)) {
        if (option->text().isEmpty())
            return r;
        r.text = forms::withoutMnemonics(option->text());
        r.room = option->width() - option->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, option)
            - option->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, option);
    } else if (const auto* button = qobject_cast<const QPushButton*>(w)) {
        if (button->text().isEmpty())
            return r;
        r.text = forms::withoutMnemonics(button->text());
        r.room = button->width() - 6;
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
        // The value a text box shows (one the user is typing into scrolls and is left out).
        if (edit->text().isEmpty() || (edit->isEnabled() && !edit->isReadOnly() && edit->hasFocus()))
            return r;
        r.text = edit->text();
        r.room = edit->width() - 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) - 4;
    } else {
        return r;
    }
    for (const QString& line : r.text.split(u'\n'))
        r.width = std::max(r.width, fm.horizontalAdvance(line));
    return r;
}

// Whether the control's right and bottom edges lie inside each container up to the window (or up
// to a scrolled window's surface or a scroll area's, which scroll).
bool insideContainers(const QWidget* w, const QWidget* window)
{
    for (const QWidget* c = w; c != window && c->parentWidget(); c = c->parentWidget()) {
        const QWidget* parent = c->parentWidget();
        if (qobject_cast<const ScrolledWindow*>(parent->parentWidget()) || qobject_cast<const ScrolledWindow*>(parent)
            || qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()))
            return true;
        if (c->geometry().right() >= parent->width() || c->geometry().bottom() >= parent->height())
            return false;
    }
    return true;
}

// The controls whose own frame cuts them: a list, a field or a button of a frame that ends above or
// left of the control's edge.
bool cutByItsFrame(const QWidget* w)
{
    const auto* frame = qobject_cast<const QGroupBox*>(w->parentWidget());
    return frame && (w->geometry().right() >= frame->width() || w->geometry().bottom() >= frame->height());
}

// Whether the control lies below the caption of the frame it stands in.
bool clearOfFrameCaption(const QWidget* w)
{
    const auto* box = qobject_cast<const QGroupBox*>(w->parentWidget());
    if (!box || box->title().isEmpty())
        return true;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect caption = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    return w->geometry().top() > caption.bottom();
}

// Every visible control of the window whose text is cut, with what is cut.
QStringList cutTexts(QWidget* window)
{
    QStringList cut;
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    for (QWidget* w : all) {
        if (w != window && !w->isVisibleTo(window))
            continue;
        if (w != window && !clearOfFrameCaption(w))
            cut << QStringLiteral("%1: reaches into the caption of its frame").arg(w->objectName());
        if (w != window && cutByItsFrame(w))
            cut << QStringLiteral("%1: cut by the edge of its frame").arg(w->objectName());
        const TextRoom r = textRoom(w);
        if (r.room < 0)
            continue;
        if (r.width > r.room)
            cut << QStringLiteral("%1 \"%2\": text %3 px, room %4 px").arg(w->objectName(), r.text).arg(r.width).arg(r.room);
        else if (!insideContainers(w, window))
            cut << QStringLiteral("%1 \"%2\": reaches out of its container").arg(w->objectName(), r.text);
    }
    return cut;
}

class Screens : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(fontSetMismatch().toStdString(), "");
        QString error;
        ASSERT_TRUE(com::ComponentRegistry::instance().loadLibrary(QStringLiteral(TVK_TERMVIEWS_LIBRARY), &error))
            << error.toStdString();
        ASSERT_TRUE(com::ComponentRegistry::instance().loadLibrary(QStringLiteral(TVK_TERMHW_LIBRARY), &error))
            << error.toStdString();
    }

    void SetUp() override
    {
        const QString wanted = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR");
        m_pictures = wanted.isEmpty() ? m_temp.path() : wanted;
        QDir().mkpath(m_pictures);
    }
    void TearDown() override { LanguageHelper().SetThreadLanguage(7, 1); }

    // Renders the window, saves the picture and checks its texts; a window with tabs once per tab.
    void look(QWidget* window, const QString& name)
    {
        window->show();
        // A view shows all its controls at once (its container scrolls them otherwise).
        if (auto* sw = window->findChild<ScrolledWindow*>()) {
            const QRect used = sw->contents()->childrenRect();
            window->resize(std::max(window->width(), used.right() + 40), std::max(window->height(), used.bottom() + 40));
        }
        QCoreApplication::processEvents();
        const QList<QTabWidget*> tabs = window->findChildren<QTabWidget*>();
        if (tabs.isEmpty()) {
            lookAt(window, name);
            return;
        }
        for (QTabWidget* t : tabs) {
            for (int i = 0; i < t->count(); ++i) {
                t->setCurrentIndex(i);
                QCoreApplication::processEvents();
                lookAt(window, QStringLiteral("%1-%2%3").arg(name, t->objectName()).arg(i));
            }
            t->setCurrentIndex(0);
        }
    }
    void lookAt(QWidget* window, const QString& name)
    {
        SCOPED_TRACE(name.toStdString());
        const QString file = QDir(m_pictures).filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
        const QStringList cut = cutTexts(window);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
        ++m_looked;
    }

    static const char* languageName(int languageId) { return languageId == 9 ? "en" : "de"; }

    // prepare: what is done in each view before it is looked at; its pictures' names end in suffix.
    void lookAtStation(const QString& stationFile, const QString& which,
                       const std::function<void(QWidget* view)>& prepare = {}, const QString& suffix = {});

    ProgramEnvironment m_env;
    QTemporaryDir m_temp;
    QString m_pictures;
    int m_looked = 0;
};

// Scans a shipped station and looks at each view of its devices that the XPath condition `which`
// picks among the View entries, in both languages.
void Screens::lookAtStation(const QString& stationFile, const QString& which,
                            const std::function<void(QWidget* view)>& prepare, const QString& suffix)
{
    QTemporaryDir dir;
    ShippedCatalogues shipped(QStringLiteral(TVK_SHARE_DIR), dir.path());
    std::shared_ptr<sim::SimDeviceObj> dev =
        sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SHARE_DIR "/stations/") + stationFile);
    ASSERT_TRUE(dev) << stationFile.toStdString();
    xml::Node stationNode;
    station::ModDevice(shipped.ctx).fScanStation(dev.get(), stationNode);
    ASSERT_TRUE(stationNode);

    for (int languageId : {7, 9}) {
        // The program's thread language follows its captions; the pages of TvkTermHw take theirs from it.
        LanguageHelper().SetThreadLanguage(languageId, 1);
        for (const xml::Node& device : stationNode.selectNodes(QStringLiteral("Devices/Device"))) {
            for (const xml::Node& entry : device.selectNodes(QStringLiteral(".//View[%1]").arg(which))) {
                const QString progId = entry.attribute(QStringLiteral("ProgID"));
                Params params;
                params.LanguageId = languageId;
                params.UserData = entry.attribute(QStringLiteral("UserData"));
                auto doc = std::make_unique<app::frmDocument>();
                doc->setAttribute(Qt::WA_DeleteOnClose, false);
                xml::Node node = device;
                DevComPtr devCom = dev;
                doc->fKonstructor(node, devCom, progId, params.fullText());
                // Shown as the program shows it, so that the view lays itself out as it is sized.
                doc->show();
                QWidget* view = doc->oControl();
                ASSERT_NE(view, nullptr) << progId.toStdString();
                if (prepare)
                    prepare(view);
                look(view, QStringLiteral("%1-%2-%3-%4-%5")
                               .arg(stationFile.section(u'.', 0, 0), progId.section(u'.', 1),
                                    device.attribute(QStringLiteral("Pos")), params.UserData,
                                    QLatin1String(languageName(languageId)))
                               + suffix);
            }
        }
    }
}

TEST_F(Screens, EveryViewOfTheDemoStation)
{
    // Every terminal view, and the coupler's register documentation page.
    lookAtStation(QStringLiteral("demo.xml"),
                  QStringLiteral("starts-with(@ProgID,'TvkTerm.clsQT') or @ProgID='TvkTermHw.ExportScript'"));
    EXPECT_GE(m_looked, 2 * 8);
}

TEST_F(Screens, EveryViewOfTheSerialStationAndTheEthernetCouplerViews)
{
    const QString termViews = QStringLiteral("starts-with(@ProgID,'TvkTerm.cls')");
    lookAtStation(QStringLiteral("serial.xml"), termViews);
    EXPECT_GT(m_looked, 0);
    for (const char* file : {"ethernet-hv9853.xml", "ethernet-nw9550-tables.xml"})
        lookAtStation(QLatin1String(file), termViews);
}

TEST_F(Screens, EveryCouplerView)
{
    const QDir stations(QStringLiteral(TVK_SHARE_DIR "/stations"));
    const QStringList files = stations.entryList({QStringLiteral("coupler-*.xml")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files)
        lookAtStation(file, QStringLiteral("starts-with(@ProgID,'TvkTerm.clsSpecific')"));
    EXPECT_GT(m_looked, 0);
}

TEST_F(Screens, EveryPageOfTheDriveMeasurementAndStepperStations)
{
    const QString pages = QStringLiteral("starts-with(@ProgID,'TvkTermHw.config')");
    for (const char* file : {"drives.xml", "measure.xml", "stepper.xml"})
        lookAtStation(QLatin1String(file), pages);
    EXPECT_GT(m_looked, 0);
}

// A page with entries it refused: each stays in its field and the page's state line says why: whole
// under the tabs (the line grows there), or in its room in the header (which moves nothing) as much as
// the room holds, with the whole text as its tooltip.
TEST_F(Screens, EveryPageOfTheDriveMeasurementAndStepperStationsWithRefusedEntries)
{
    const QString pages = QStringLiteral("starts-with(@ProgID,'TvkTermHw.config')");
    int refused = 0;
    auto refuse = [&refused](QWidget* view) {
        int typed = 0;
        for (QLineEdit* f : view->findChildren<QLineEdit*>()) {
            if (typed == 3 || !f->objectName().startsWith(QLatin1String("lblRegValue_")) || !f->isEnabled() || f->isHidden())
                continue;
            ASSERT_TRUE(typeKeysAndLeave(f, QStringLiteral("99999999")));
            ++typed;
        }
        if (typed == 0)
            return;
        ++refused;
        auto* state = view->findChild<QLabel*>(QStringLiteral("lblDeviceState"));
        ASSERT_TRUE(state);
        EXPECT_TRUE(state->isVisibleTo(view));
        EXPECT_EQ(state->text().count(QStringLiteral("\"99999999\"")), typed) << state->text().toStdString();
        if (state->heightForWidth(state->width()) > state->height())
            EXPECT_EQ(state->toolTip(), state->text()) << "the whole text, where the line cannot show it";
    };
    for (const char* file : {"drives.xml", "measure.xml", "stepper.xml"})
        lookAtStation(QLatin1String(file), pages, refuse, QStringLiteral("-refused"));
    EXPECT_GT(refused, 0);
}

TEST_F(Screens, MainWindowAndChannelDialogs)
{
    // COM ports that lead nowhere, and no serial device of the machine in the list.
    for (int n = 1; n <= 64; ++n)
        qputenv(QByteArray("TARVIK_SERIAL_DEVICE_") + QByteArray::number(n),
                (m_temp.path() + QStringLiteral("/no-port-%1").arg(n)).toLocal8Bit());
    channels::setPresentSerialDevicesSource([] { return QStringList(); });

    app::frmMain window;
    window.MDIForm_Load();
    for (int language : {0, 1}) {
        window.mnuLanguageItem_Click(language);
        const int languageId = language == 1 ? 9 : 7;
        LanguageHelper().SetThreadLanguage(languageId, 1);
        look(&window, QStringLiteral("frmMain-%1").arg(QLatin1String(languageName(languageId))));

        xml::Node node;
        QVariant userData;
        DevComPtr serial = std::make_shared<devcom::SerialDeviceObj>();
        auto* com = new channels::frmParamHvDcCOM;
        com->RefreshData(node, serial, userData);
        look(com, QStringLiteral("frmParamHvDcCOM-%1").arg(QLatin1String(languageName(languageId))));
        delete com;

        DevComPtr nelm = std::make_shared<devcom::NelmDeviceObj>();
        auto* access = new channels::frmParamHvDcNelmGX3;
        access->RefreshData(node, nelm, userData);
        look(access, QStringLiteral("frmParamHvDcNelmGX3-%1").arg(QLatin1String(languageName(languageId))));
        delete access;
    }
    channels::setPresentSerialDevicesSource(nullptr);
    for (int n = 1; n <= 64; ++n)
        qunsetenv(QByteArray("TARVIK_SERIAL_DEVICE_") + QByteArray::number(n));
}

// The terminal script dialog with a script of one terminal type over a range of other types: the
// check box and the line that names the terminals left out, in German and in English; and with a
// script of no type, the line that names every terminal it goes into. The line shows whole.
TEST_F(Screens, TerminalScriptDialogNamesTheTerminalsOfAnotherType)
{
    const std::shared_ptr<sim::SimDeviceObj> dev =
        sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SHARE_DIR "/stations/demo.xml"));
    ASSERT_TRUE(dev);
    const struct {
        const char* name;
        const char* body;
    } scripts[] = {
        {"pwm", "<Script><Desc>pwm</Desc><TerminalType>2752</TerminalType><Register><Offset>40</Offset>"
                "<Value>4242</Value></Register></Script>"},
        {"untyped", "<Script><Desc>untyped</Desc><Register><Offset>40</Offset><Value>4242</Value></Register></Script>"},
    };
    QString script;
    const auto previous = tools::scripts::ScriptDialogBase::setFileDialogHook(
        [&script](const QString&, const QString&, const QString&, const QStringList&) -> std::optional<QString> { return script; });
    for (const auto& s : scripts) {
        script = m_temp.filePath(QLatin1String(s.name) + QStringLiteral(".xml"));
        {
            QFile f(script);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(s.body);
        }
        for (const int languageId : {7, 9}) {
            LanguageHelper().SetThreadLanguage(languageId, 1);
            auto* w = new tools::scripts::frmScriptInitTerm;
            xml::Node none;
            DevComPtr device = dev;
            QVariant data;
            w->RefreshData(none, device, data);
            ASSERT_TRUE(QTest::qWaitFor([w] { return !w->isLoading(); }, 30000)) << "the script is read";
            auto* others = w->findChild<QLabel*>(QStringLiteral("lblOtherTypes"));
            EXPECT_FALSE(others->text().isEmpty());
            look(w, QStringLiteral("frmScriptInitTerm-%1-%2").arg(QLatin1String(s.name), QLatin1String(languageName(languageId))));
            // The terminals named whole in the room the line has, without scrolling, and the
            // window within a screen of 1280 x 800.
            auto* room = w->findChild<QAbstractScrollArea*>(QStringLiteral("scrOtherTypes"));
            ASSERT_TRUE(room);
            EXPECT_LE(others->heightForWidth(room->viewport()->width()), room->viewport()->height())
                << others->text().toStdString();
            EXPECT_LE(w->height(), 800);
            delete w;
        }
    }
    tools::scripts::ScriptDialogBase::setFileDialogHook(previous);
}

// The script dialogs while a chosen script is read (its progress in place of the description) and
// the conversion window after a save (where the file went, under the text), in both languages.
TEST_F(Screens, ScriptWindowsWhileAScriptIsReadAndAfterASave)
{
    const std::shared_ptr<sim::SimDeviceObj> dev =
        sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SHARE_DIR "/stations/demo.xml"));
    ASSERT_TRUE(dev);
    // Large enough to be read for a while (a reading that ended already is looked at as well).
    const QString script = m_temp.filePath(QStringLiteral("large.xml"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<Script><Desc>large</Desc>"
                + QByteArray("<Register><Offset>40</Offset><Value>1</Value></Register>").repeated(400000) + "</Script>");
    }
    const auto previous = tools::scripts::ScriptDialogBase::setFileDialogHook(
        [&script](const QString&, const QString&, const QString&, const QStringList&) -> std::optional<QString> { return script; });
    const QString saved = m_temp.filePath(QStringLiteral("a folder of the user/Station 4 PWM settings.xml"));
    QDir().mkpath(QFileInfo(saved).path());
    const auto previousConversion = tools::scripts::frmScript::setFileDialogHook(
        [&saved](bool save, const QString&) -> std::optional<QString> {
            return save ? saved : QStringLiteral(TVK_SHARE_DIR "/Scripts/Terminal/DemoQT2752.tsi");
        });
    for (const int languageId : {7, 9}) {
        LanguageHelper().SetThreadLanguage(languageId, 1);
        const QString language = QLatin1String(languageName(languageId));
        for (const bool terminal : {true, false}) {
            std::unique_ptr<tools::scripts::ScriptDialogBase> w;
            if (terminal)
                w.reset(new tools::scripts::frmScriptInitTerm);
            else
                w.reset(new tools::scripts::frmScriptInitCoupler);
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            xml::Node none;
            DevComPtr device = dev;
            QVariant data;
            w->RefreshData(none, device, data);
            EXPECT_TRUE(w->isLoading());
            look(w.get(), QStringLiteral("%1-reading-%2").arg(w->objectName(), language));
            ASSERT_TRUE(QTest::qWaitFor([&w] { return !w->isLoading(); }, 30000)) << "the script is read";
        }
        tools::scripts::frmScript conversion;
        conversion.cmdTSIOeffnen_Click();
        ASSERT_TRUE(QTest::qWaitFor([&conversion] { return !conversion.filling(); }, 30000));
        conversion.cmdTSISpeichern_Click();
        auto* state = conversion.findChild<QLabel*>(QStringLiteral("lblState"));
        ASSERT_TRUE(state);
        EXPECT_TRUE(state->text().contains(QStringLiteral("PWM settings.xml"))) << state->text().toStdString();
        look(&conversion, QStringLiteral("frmScript-saved-%1").arg(language));
    }
    tools::scripts::ScriptDialogBase::setFileDialogHook(previous);
    tools::scripts::frmScript::setFileDialogHook(previousConversion);
}

// The terminal script dialog's file choice, as it opens: the user's scripts and the shipped samples
// in the side bar under names of their own, the names and the size, type and date of a file whole
// (a size such as "16.0 KiB" is not cut to "16....KiB"), and the dialog within a screen of 1280 x 800.
TEST_F(Screens, TheScriptChoiceShowsItsPlacesAndColumnsWhole)
{
    const std::shared_ptr<sim::SimDeviceObj> dev =
        sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SHARE_DIR "/stations/demo.xml"));
    ASSERT_TRUE(dev);
    QDir().mkpath(paths::terminalScriptFolder());
    {
        QFile f(paths::terminalScriptFolder() + QStringLiteral("/Station 4 PWM settings.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(16 * 1024 + 100, ' '));
    }
    const auto previous = tools::scripts::ScriptDialogBase::setFileDialogHook({});
    app::clsCommon::instance().setPathFolderResCommon(QStringLiteral(TVK_SHARE_DIR));
    for (const int languageId : {7, 9}) {
        SCOPED_TRACE(languageId);
        LanguageHelper().SetThreadLanguage(languageId, 1);
        auto* w = new tools::scripts::frmScriptInitTerm;
        QStringList cut;
        bool seen = false;
        QTimer::singleShot(50, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = true;
            auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            auto* bar = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
            // Not asserted: the dialog is closed below whatever the wait found.
            EXPECT_TRUE(QTest::qWaitFor([&] { return tree->model()->rowCount(tree->rootIndex()) > 0; }, 5000))
                << "the script choice listed no file within 5 s";
            QTest::qWait(100);
            // Measured with the focus in the list, whose frame is wider then, and once the dialog
            // has grown for the columns its file details widened: on a loaded machine the growth
            // may still wait for its layout.
            tree->setFocus(Qt::TabFocusReason);
            const auto columnsWidth = [tree] {
                int width = 0;
                for (int column = 0; column < tree->header()->count(); ++column)
                    width += tree->header()->sectionSize(column);
                return width;
            };
            (void)QTest::qWaitFor([&] { return columnsWidth() <= tree->viewport()->width(); },
                                  static_cast<int>(2000 * kTimeAllowance));
            const int shown = tree->viewport()->width();
            const int columns = columnsWidth();
            if (columns > shown)
                cut << QStringLiteral("the list shows %1 of its %2 pixels").arg(shown).arg(columns);
            const QRect screen = dialog->screen()->availableGeometry();
            if (dialog->width() > std::max(screen.width(), 1280) || dialog->height() > std::max(screen.height(), 800))
                cut << QStringLiteral("the dialog is %1 x %2").arg(dialog->width()).arg(dialog->height());
            const int margin = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
            for (int row = 0; row < tree->model()->rowCount(tree->rootIndex()); ++row) {
                for (int column = 1; column < tree->header()->count(); ++column) {
                    const QString text = tree->model()->index(row, column, tree->rootIndex()).data().toString();
                    if (tree->fontMetrics().horizontalAdvance(text) + margin > tree->header()->sectionSize(column))
                        cut << QStringLiteral("column %1: %2").arg(column).arg(text);
                }
            }
            for (int row = 0; row < bar->model()->rowCount(); ++row) {
                const QModelIndex index = bar->model()->index(row, 0);
                const QRect room = bar->visualRect(index);
                const int icon = bar->iconSize().isValid() ? bar->iconSize().width() : 16;
                const QString name = index.data().toString();
                if (room.left() + icon + 8 + bar->fontMetrics().horizontalAdvance(name) > bar->viewport()->width())
                    cut << QStringLiteral("side bar: ") + name;
            }
            const QString file = QDir(m_pictures).filePath(QStringLiteral("ScriptChoice-%1.png").arg(QLatin1String(languageName(languageId))));
            EXPECT_TRUE(dialog->grab().save(file));
            dialog->reject();
        });
        xml::Node none;
        DevComPtr device = dev;
        QVariant data;
        w->RefreshData(none, device, data);
        EXPECT_TRUE(seen);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
        delete w;
    }
    tools::scripts::ScriptDialogBase::setFileDialogHook(previous);
}

} // namespace

} // namespace tvk::test
