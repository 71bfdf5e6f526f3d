/*
 * Runs the life of a channel settings dialog, from loading through Test and OK to closing, and
 * leaves the channel's own part to virtual methods. RefreshData binds the device and loads the
 * form on its first call. Test and OK both go through takeEntries and then SaveSettings; a Test
 * first snapshots the stored values, and closeEvent puts them back unless Confirmed was raised.
 * Waiting and testing process events, so m_testing and m_waitingForClose hold off a close
 * meanwhile. The controls have to exist before the methods that use them run.
 */
#include "app/channels/ChannelDialogBase.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include "app/channels/ChannelSettings.h"
#include "app/core/AppStrings.h"
#include "app/station/clsProject.h"
#include "platform/forms/BusyControls.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/NumericEdit.h"
#include "viewkit/Captions.h"
#include "viewkit/RegisterEntry.h"
#include "viewkit/ScrolledWindow.h"

namespace tvk::channels {

using forms::MsgBox;

ChannelDialogBase::ChannelDialogBase(QString germanTitle, QString englishTitle, QWidget* parent)
    : QDialog(parent), m_germanTitle(std::move(germanTitle)), m_englishTitle(std::move(englishTitle))
{
    // An accepted close deletes the dialog, so a plain pointer kept to it goes stale.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // The title stays empty until loadSettings has read the language and can pick one of the two.
    setWindowTitle(QString());
    // cmdOK_Click raises Confirmed before it calls close(), so closeEvent finds m_confirmed set
    // and leaves the new settings stored.
    connect(this, &ChannelDialogBase::Confirmed, this, [this] { m_confirmed = true; });
}

QVariant ChannelDialogBase::RefreshData(xml::Node& /*objDeviceNode*/, DevComPtr& objDevCom, QVariant& /*UserData*/)
{
    m_devCom = objDevCom;
    bindParams(objDevCom.get());
    bool first = false;
    if (!m_loaded) {
        // Set ahead of Form_Load, so a call that arrives while the form loads does not load it a
        // second time.
        m_loaded = true;
        first = true;
        Form_Load();
        // The captions are set: controls whose text does not fit grow, and the dialog with them.
        if (m_scrolledWindow) {
            const int dx = m_scrolledWindow->growToText();
            if (dx > 0)
                resize(width() + dx, height());
        }
    }
    // A later call skips the loading and brings the open dialog forward without refilling its
    // fields. show() has to precede the focus step, whose isVisible() test fails while the dialog
    // is hidden.
    show();
    raise();
    activateWindow();
    // The dialog opens with the focus, and its mark (the caret, the frame), in its first field.
    if (QWidget* field = firstField(); first && field && field->isVisible() && field->isEnabled())
        field->setFocus(Qt::TabFocusReason);
    return {};
}

void ChannelDialogBase::waitForTheProjectsPortClose()
{
    app::clsProject& project = app::clsProject::instance();
    // Waiting answers events, so this can be entered again; the flag makes the nested call return
    // at once instead of starting a second wait.
    if (!project.portClosing() || m_waitingForClose)
        return;
    m_waitingForClose = true;
    // A Test has its buttons out of use already.
    std::optional<forms::BusyControls> busy;
    if (!m_testing)
        busy.emplace(QList<QWidget*>{cmdTest, cmdOK, cmdCancel});
    // During a Test the indicator runs already; remembering that keeps this wait from hiding it
    // before the Test is over.
    const bool busyShown = m_busy && m_busy->isVisible();
    if (m_busy)
        m_busy->show();
    project.waitForPortClosedAnswering();
    if (m_busy && !busyShown)
        m_busy->hide();
    m_waitingForClose = false;
}

void ChannelDialogBase::closePort()
{
    if (!m_devCom)
        return;
    waitForTheProjectsPortClose();
    // A ComError ends here and the caller carries on; m_lastPortResult then keeps the value it
    // had.
    try {
        m_lastPortResult = m_devCom->PortClose();
    } catch (const ComError&) {
    }
}

// Both pointers are used at once and must not be null. takeChannelNumbers reads the same two
// fields, so this has to run before Test or OK can be pressed.
void ChannelDialogBase::setNumberFields(forms::NumericEdit* timeout, forms::NumericEdit* multiPoint)
{
    m_timeoutField = timeout;
    m_multiPointField = multiPoint;
    // Left as typed: the field would turn an emptied text into 0 and a longer number into its limit
    // when editing ends, and that would be stored unseen.
    for (forms::NumericEdit* field : {timeout, multiPoint})
        field->keepTypedText();
}

std::optional<ChannelDialogBase::ChannelNumbers> ChannelDialogBase::takeChannelNumbers(const QString& storedTimeout,
                                                                                       const QString& storedMultiPoint)
{
    const std::optional<QString> timeout =
        takeNumber(m_timeoutField, QStringLiteral("Timeout"), kTimeoutRange, storedTimeout);
    // A refused time-out ends the check, so the user gets one message at a time and the focus
    // stays in the field it names.
    if (!timeout)
        return std::nullopt;
    const std::optional<QString> multiPoint =
        takeNumber(m_multiPointField, QStringLiteral("Multipoint"), kMultiPointRange, storedMultiPoint);
    if (!multiPoint)
        return std::nullopt;
    return ChannelNumbers{*timeout, *multiPoint};
}

std::optional<QString> ChannelDialogBase::takeNumber(QLineEdit* field, const QString& name, EntryRange range,
                                                     const QString& stored)
{
    const RegisterEntry entry = RegisterEntry::read(field->text(), EntryFormat::Decimal, range);
    // The text to store is rebuilt from the parsed value, not copied from the field.
    if (entry.ok())
        return QString::number(entry.value());
    // The entry was read before this, so the message below still speaks of what was typed although
    // the field shows the stored text again.
    if (entry.empty())
        field->setText(stored);
    MsgBox::show(this, entry.notTakenMessage(name, m_languageId),
                 lang::pick(m_languageId, QStringLiteral("Falsche Eingabe"), QStringLiteral("Wrong input")),
                 MsgBox::Icon::Exclamation);
    // Done after the message box, which has the focus while it is open. With the text selected,
    // the next key typed replaces it.
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    return std::nullopt;
}

QWidget* ChannelDialogBase::createScrolledWindow()
{
    // Created on the first call and reused afterwards; the caller gets the contents widget to put
    // controls on, not the scrolled window itself.
    if (!m_scrolledWindow)
        m_scrolledWindow = ScrolledWindow::createIn(this, 120);
    return m_scrolledWindow->contents();
}

QTabWidget* ChannelDialogBase::createTabs(const QString& dialogName, int widthTw, int heightTw, int tabsWidthTw,
                                          int tabsHeightTw)
{
    setObjectName(dialogName);
    // The size is set before the scrolled window is created, because that one is measured from the
    // dialog.
    resize(forms::twipsSize(widthTw, heightTw));
    return forms::makeControl<QTabWidget>(createScrolledWindow(), QStringLiteral("SSTab1"), 120, 120, tabsWidthTw,
                                          tabsHeightTw);
}

QWidget* ChannelDialogBase::addTabPage(QTabWidget* tabs, const QString& caption)
{
    auto* page = new QWidget;
    // count() is read before addTab, so the first page is SSTab1_Page0. The page has no parent
    // until addTab hands it to the tab control.
    page->setObjectName(QStringLiteral("SSTab1_Page%1").arg(tabs->count()));
    tabs->addTab(page, caption);
    return page;
}

void ChannelDialogBase::ResizeScrolledWindow()
{
    // A resize can come before createScrolledWindow has run.
    if (m_scrolledWindow)
        m_scrolledWindow->fitToHost();
}

// runTest relies on m_busy, so a dialog that offers a Test has to call this first.
QProgressBar* ChannelDialogBase::createBusyIndicator(QWidget* parent, int leftTw, int topTw, int widthTw, int heightTw)
{
    m_busy = forms::makeControl<QProgressBar>(parent, QStringLiteral("Animation1"), leftTw, topTw, widthTw, heightTw);
    m_busy->setRange(0, 0);   // busy: no progress value, the bar keeps moving
    m_busy->setTextVisible(false);
    m_busy->hide();
    return m_busy;
}

void ChannelDialogBase::createButtons(QWidget* parent, int leftTw, int widthTw)
{
    cmdTest = forms::makeControl<QPushButton>(parent, QStringLiteral("cmdTest"), leftTw, 240, widthTw, 375);
    cmdTest->setText(QStringLiteral("&Test"));
    cmdOK = forms::makeControl<QPushButton>(parent, QStringLiteral("cmdOK"), leftTw, 720, widthTw, 375);
    cmdOK->setText(QStringLiteral("&OK"));
    cmdCancel = forms::makeControl<QPushButton>(parent, QStringLiteral("cmdCancel"), leftTw, 1200, widthTw, 375);
    cmdCancel->setText(QStringLiteral("&Abbruch"));
    // Push buttons in a QDialog are auto-default, and Enter in a field would press one of them;
    // switched off, Enter is left to the field.
    for (QPushButton* b : {cmdTest, cmdOK, cmdCancel})
        b->setAutoDefault(false);
    connect(cmdTest, &QPushButton::clicked, this, [this] { cmdTest_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { close(); });
}

std::optional<ChannelDialogBase::ChannelNumbers> ChannelDialogBase::takeEntries()
{
    // Loading is settled before any field is read. The dialog's own fields may refuse next, and
    // the two numbers come last.
    settleLoading();
    if (!takeOwnFields())
        return std::nullopt;
    const ChannelNumbers stored = storedNumbers();
    return takeChannelNumbers(stored.timeout, stored.multiPoint);
}

void ChannelDialogBase::cmdTest_Click()
{
    const std::optional<ChannelNumbers> numbers = takeEntries();
    if (!numbers)
        return;
    // The saving is passed as a function, with the numbers copied into it, because runTest has to
    // take its snapshot before anything is written.
    runTest(QList<QWidget*>{cmdCancel, cmdOK, cmdTest} + testLocked(), [this, n = *numbers] { SaveSettings(n); },
            reportsNoCommunication());
}

void ChannelDialogBase::cmdOK_Click()
{
    const std::optional<ChannelNumbers> numbers = takeEntries();
    if (!numbers)
        return;
    // Stored first, so whoever listens to Confirmed finds the new settings in place.
    SaveSettings(*numbers);
    emit Confirmed();
    close();
}

void ChannelDialogBase::InitButtonCaptions()
{
    // Each entry pairs an object name with a string table id; the names have to match those given
    // in createButtons.
    static const CaptionId ids[] = {{"cmdTest", 713}, {"cmdOK", 500}, {"cmdCancel", 501}};
    applyEnglishCaptions(this, languageId(), app::appStrings(), ids);
    // The string table's "Test..." has no access key; the button keeps the T it has in German.
    if (!cmdTest->text().contains(u'&'))
        cmdTest->setText(QLatin1Char('&') + cmdTest->text());
}

void ChannelDialogBase::readLanguage()
{
    LanguageHelper helper;
    // Starting values that stand when the helper does not fill them; sub is needed for the call
    // and not used afterwards.
    int32_t primary = 7;
    int32_t sub = 1;
    helper.GetThreadLanguage(primary, sub);
    m_languageId = primary;
}

void ChannelDialogBase::loadSettings()
{
    // The title and the decision to call InitLanguage depend on the language, so it is read first.
    // When it is not English, the captions stay as the controls were created.
    readLanguage();
    setWindowTitle(lang::pick(languageId(), m_germanTitle, m_englishTitle));
    if (lang::isEnglish(languageId()))
        InitLanguage();
    // FillFields shows what ReadSettings has read, so the two cannot change places.
    ReadSettings();
    FillFields();
}

ChannelTestOutcome ChannelDialogBase::runTest(const QList<QWidget*>& buttons, const std::function<void()>& saveSettings,
                                              bool reportNoCommunication)
{
    // Makes closeEvent refuse until the reports are dismissed, and tells
    // waitForTheProjectsPortClose that the buttons are disabled already.
    m_testing = true;
    // The buttons are out of use while the test runs; the focus comes back to the one pressed.
    forms::BusyControls busy(buttons);
    m_busy->show();
    repaint();
    // Lets the disabled buttons and the indicator be painted before the work starts.
    QCoreApplication::processEvents();

    // A log-out still closing the port first: the Test opens it.
    waitForTheProjectsPortClose();
    // Taken once, before the first save. At a second Test the registry already holds the first
    // one's values, and a new snapshot would lose those to go back to.
    if (!m_storedBeforeTest)
        m_storedBeforeTest = StoredChannelValues::take(m_reg);
    saveSettings();
    const ChannelTestOutcome outcome = testChannel(m_devCom.get(), [] { QCoreApplication::processEvents(); });

    m_busy->hide();
    // A port that did not open gives the failure text below alone, without this message before it.
    if (reportNoCommunication && outcome.portOpened && !outcome.succeeded())
        MsgBox::show(this, QStringLiteral("No communication!"), QString(), MsgBox::Icon::Critical);
    if (outcome.succeeded())
        MsgBox::show(this, testSuccessText(), testTitle(), MsgBox::Icon::Information);
    else
        MsgBox::show(this, testFailureText(outcome), testTitle(), MsgBox::Icon::Critical);

    busy.release();
    m_testing = false;
    return outcome;
}

void ChannelDialogBase::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    ResizeScrolledWindow();
}

void ChannelDialogBase::closeEvent(QCloseEvent* event)
{
    // An accepted close would delete the dialog while the Test or the wait is still running in it.
    if (m_testing || m_waitingForClose) {
        event->ignore();
        return;
    }
    // Closing without OK leaves the channel as it was before a Test stored the dialog's settings:
    // the choice the Options menu shows and the settings of both channels.
    if (m_storedBeforeTest && !m_confirmed) {
        // The registry comes first, then ReadSettings loads the old values into the dialog, then
        // applySettings hands them to the channel object, which the Test had given the new ones.
        // The reset keeps a further close event from restoring again.
        m_storedBeforeTest->restore(m_reg);
        m_storedBeforeTest.reset();
        ReadSettings();
        applySettings();
    }
    // Closing unloads the dialog; QDialog's own handler would turn it into a reject().
    event->accept();
}

void ChannelDialogBase::reject()
{
    // Escape does what the cancel button does, and nothing while that is disabled.
    if (cmdCancel && cmdCancel->isEnabled())
        cmdCancel->click();
}

} // namespace tvk::channels
