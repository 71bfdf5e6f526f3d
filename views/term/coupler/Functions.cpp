/*
 * Builds a page of six request buttons above a status field and turns a click into one call on the
 * coupler service object. The constructor lays the page out with German captions; RefreshData then
 * takes over the device connection, the language and the user data, and has to come before a
 * click, which uses all three. The click shows the request's line, makes the call and appends a
 * line made from the return code or the exception. A button's index ties everything together: the
 * caption tables, the layout, the switch over the requests and the status texts all go by it.
 */
#include "views/term/coupler/Functions.h"

#include <stdexcept>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"
#include "platform/devcom/HvService.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/MsgBox.h"
#include "viewkit/Captions.h"
#include "viewkit/NumberText.h"
#include "viewkit/Params.h"
#include "viewkit/ScrolledWindow.h"
#include "views/term/coupler/CouplerStrings.h"

namespace tvk::term::coupler {

using forms::findControl;
using forms::makeControl;

namespace {

// Every table below has one entry per request in the same index order, and the switch in
// cmdFunctionReq_Click uses the same numbers, so a request is added or moved in all of them
// together.
constexpr int kRequests = 6;
// German captions of the buttons, their English ids, and the request texts.
const char* const kGerman[kRequests] = {"&Schreibschutz setzen", "Reset Schreibschut&z ", "&Reset",
                                        "&Checksum",             "Reset &Ybus",           "&Herstellereinstellung"};
// The access key of each English caption: the letter after which "&" goes (in the table's text).
constexpr char kEnglishKey[kRequests] = {'s', 'a', 'R', 'C', 'Y', 'F'};
// Ids in couplerStrings() by button index; they are not ascending, since the buttons' order
// differs from the table's. InitLanguage repeats the same pairs in its caption list, so a change
// belongs in both places.
constexpr int kEnglishId[kRequests] = {301, 300, 302, 305, 303, 304};
constexpr int kRequestId[kRequests] = {401, 402, 403, 404, 405, 406};
// Button places: the upper row holds 0, 2, 5, the lower 1, 4, 3 (column, row); Tab follows the rows.
constexpr int kColumn[kRequests] = {0, 0, 1, 2, 1, 2};
constexpr int kRow[kRequests] = {0, 1, 0, 1, 1, 0};
// Has to name each index once and agree with kColumn and kRow: row 0 reads 0, 2, 5 and row 1 reads
// 1, 4, 3 from left to right.
constexpr int kTabOrder[kRequests] = {0, 2, 5, 1, 4, 3};

// A caption with "&" before its first letter key (its last one for a lower-case key, where the
// caption's words begin in capitals).
QString withAccessKey(const QString& caption, char key)
{
    // Both searches are case-sensitive, so the case of the key picks the letter as well as the
    // direction: "Reset Ybus" with 'Y' becomes "Reset &Ybus", while an 's' skips a capital S and
    // takes the last small one.
    const qsizetype at = QChar(QLatin1Char(key)).isLower() ? caption.lastIndexOf(QLatin1Char(key))
                                                           : caption.indexOf(QLatin1Char(key));
    // A caption without the letter comes back unchanged and the button simply has no access key.
    if (at < 0)
        return caption;
    return caption.left(at) + u'&' + caption.mid(at);
}

QString text(int id)
{
    // An id the table does not have gives an empty string, so a status line loses that piece
    // instead of the click failing.
    return couplerStrings().text(id).value_or(QString());
}

} // namespace

Functions::Functions(QWidget* parent) : ViewBase(parent), m_service(std::make_unique<devcom::HvService>())
{
    ScrolledWindow* sw = createScrolledWindow();
    QWidget* c = sw->contents();
    constexpr int kButtonWidth = 2760;
    constexpr int kButtonHeight = 495;
    auto* frame1 = makeControl<QGroupBox>(c, QStringLiteral("Frame1"), 120, 60, 8880, 2910);
    auto* frame3 = makeControl<QGroupBox>(frame1, QStringLiteral("Frame3"), 120, 120, 8640, 1380);
    frame3->setTitle(QStringLiteral("Aktionen"));
    // Places are in twips within Frame3. Button 4, for example, stands in column 1, row 1: left
    // 120 + 2880 = 3000, top 300 + 555 = 855.
    for (int i = 0; i < kRequests; ++i) {
        auto* b = makeControl<QPushButton>(frame3, forms::controlName(QStringLiteral("cmdFunctionReq"), i),
                                           120 + kColumn[i] * (kButtonWidth + 120), 300 + kRow[i] * (kButtonHeight + 60),
                                           kButtonWidth, kButtonHeight);
        b->setText(QString::fromUtf8(kGerman[i]));
        // The index is captured by value, because the loop variable is gone by the time a button
        // is clicked.
        connect(b, &QPushButton::clicked, this, [this, i] { cmdFunctionReq_Click(i); });
    }
    auto* frame2 = makeControl<QGroupBox>(frame1, QStringLiteral("Frame2"), 120, 1560, 8640, 1230);
    frame2->setTitle(QStringLiteral("Status"));
    m_label1 = makeControl<QLabel>(frame2, QStringLiteral("Label1"), 120, 300, 8400, 810);
    m_label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label1->setWordWrap(true);
    auto* cancel = makeControl<QPushButton>(c, QStringLiteral("cmdCancel"), 9120, 180, 1215, 375);
    cancel->setText(QStringLiteral("&OK"));
    // The view does not close itself; it only raises the event and leaves the unloading to whoever
    // handles it.
    connect(cancel, &QPushButton::clicked, this, [this] { raiseEvent(QStringLiteral("ReqUnloadMe")); });
    // Tab walks the buttons row by row as they stand, then OK.
    QWidget* previous = nullptr;
    // Qt's tab order is set pair by pair, each button after the one before it; the first has no
    // predecessor, and the last is linked to OK after the loop.
    for (int i : kTabOrder) {
        QWidget* b = findControl<QPushButton>(this, QStringLiteral("cmdFunctionReq"), i);
        if (previous)
            QWidget::setTabOrder(previous, b);
        previous = b;
    }
    QWidget::setTabOrder(previous, cancel);
    resize(forms::twipsSize(10500, 3100));
    ResizeScrolledWindow();
    sw->ArrangeConstituentControls();
}

Functions::~Functions() = default;

QVariant Functions::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    // Kept first, since devCom() in the click handler is the only way the requests get at the
    // device.
    keepRefreshArguments(objDeviceNode, objDevCom);
    xml::Document params;
    params.loadXML(UserData.toString());
    // The language first: a Params text without UserData is refused, but in the interface's language.
    m_languageId = requiredParamsNumber(params, "Params/LanguageId");
    InitLanguage();
    const xml::Node user = params.asNode().selectSingleNode(QStringLiteral("Params/UserData"));
    if (!user)
        throw std::runtime_error("the Params text has no Params/UserData");
    // Kept as raw text and only interpreted after a reboot request, where the number 1 asks for
    // the write protection to be lifted as well.
    m_userData = user.text();
    return {};
}

void Functions::InitLanguage()
{
    // For any other language the constructor's German captions stand as they are.
    if (!lang::isEnglish(m_languageId))
        return;
    m_label1->clear();
    static const CaptionId captions[] = {
        {"cmdCancel", 103},        {"Frame3", 101},           {"Frame2", 102},           {"cmdFunctionReq_0", 301},
        {"cmdFunctionReq_1", 300}, {"cmdFunctionReq_2", 302}, {"cmdFunctionReq_3", 305}, {"cmdFunctionReq_4", 303},
        {"cmdFunctionReq_5", 304},
    };
    applyEnglishCaptions(this, m_languageId, couplerStrings(), captions);
    // Runs after applyEnglishCaptions, because the access key is worked into the text the button
    // carries at that moment; the other way round, the new caption would overwrite it.
    for (int i = 0; i < kRequests; ++i) {
        if (auto* b = findControl<QPushButton>(this, QStringLiteral("cmdFunctionReq"), i))
            b->setText(withAccessKey(b->text(), kEnglishKey[i]));
    }
    if (auto* ok = findControl<QPushButton>(this, QStringLiteral("cmdCancel")))
        ok->setText(withAccessKey(ok->text(), 'O'));
}

// An index outside 0 to 5 gives the common beginning alone, without a request name.
QString Functions::requestLine(int index)
{
    QString line = text(400);
    if (index >= 0 && index < kRequests)
        line += text(kRequestId[index]);
    return line;
}

QString Functions::outcomeLine(int index, int32_t result, int32_t checksum)
{
    // A request whose answer was lost may have been carried out; a request not sent was not.
    if (comErrAnswerLost(result))
        return index == 3 ? QStringLiteral("No usable answer (%1): the checksum was not read.").arg(comErrText(result))
                          : QStringLiteral("No usable answer (%1): the coupler may have carried out the request; its "
                                           "outcome was not read.")
                                .arg(comErrText(result));
    if (comErrNotSent(result))
        return QStringLiteral("Not sent (%1): nothing reached the coupler.").arg(comErrText(result));
    // The order of the tests matters: lost and unsent requests are also nonzero codes and would
    // otherwise end here as a bare number. A remaining code of 5 gives text 107, a space and "5".
    if (result != 0)
        return text(107) + u' ' + QString::number(result);
    // Only a checksum request that returned 0 gets this far with a value worth showing; for the
    // other requests the checksum argument is ignored.
    if (index == 3)
        return text(kChecksumPrefixId) + u' ' + QString::number(checksum);
    return text(106);
}

QString Functions::failureLine(const QString& error)
{
    return QStringLiteral("Failed: ") + error;
}

void Functions::setButtonsEnabled(bool enabled)
{
    for (int i = 0; i < kRequests; ++i) {
        if (auto* b = findControl<QPushButton>(this, QStringLiteral("cmdFunctionReq"), i))
            b->setEnabled(enabled);
    }
}

QString Functions::factorySettingsQuestion(bool english)
{
    return english ? QStringLiteral("Restore the coupler's factory settings?\n\n"
                                    "Every setting stored in the coupler is lost: its parameter tables, among them "
                                    "the fieldbus and coupler parameters of table 100, take their factory values "
                                    "again.")
                   : QStringLiteral("Die Herstellereinstellungen des Kopplers wiederherstellen?\n\n"
                                    "Alle im Koppler gespeicherten Einstellungen gehen verloren: seine "
                                    "Parametertabellen, darunter die Feldbus- und Kopplerparameter der Tabelle 100, "
                                    "erhalten wieder ihre Werte ab Werk.");
}

void Functions::cmdFunctionReq_Click(int index)
{
    // The factory settings throw away every setting of the coupler: asked first, No sends nothing.
    if (index == 5) {
        const bool english = lang::isEnglish(m_languageId);
        // The German title comes from the button caption, so its "&" is removed
        // ("&Herstellereinstellung" becomes "Herstellereinstellung"); the English one is taken
        // from the string table, not from the button, whose text already carries the key.
        const QString title = english ? text(kEnglishId[5]) : QString::fromUtf8(kGerman[5]).remove(u'&');
        // The second button, No, is the default, so a stray Enter does not erase the settings. The
        // return leaves before the buttons are disabled and the status field is touched.
        if (forms::MsgBox::show(this, factorySettingsQuestion(english), title, forms::MsgBox::Icon::Exclamation,
                                forms::MsgBox::Buttons::YesNo, forms::MsgBox::Default::Second)
            != forms::MsgBox::Result::Yes)
            return;
    }
    setButtonsEnabled(false);
    m_label1->setText(requestLine(index));
    if (index >= 0 && index < kRequests) {
        // Draws the request line at once instead of at the next paint event, so that it is on
        // screen before the request starts.
        m_label1->repaint();
        IHvDeviceObj* dev = devCom().get();
        int32_t result = 0;
        int32_t checksum = 0;
        QString failure;
        try {
            switch (index) {
            // The second argument tells the two protection requests apart: -1 sets the protection,
            // 0 lifts it.
            case 0: result = m_service->WriteProtectionReq(dev, -1); break;
            case 1: result = m_service->WriteProtectionReq(dev, 0); break;
            case 2: result = m_service->ResetSoftwareReq(dev); break;
            case 3: result = m_service->ChecksumReq(dev, checksum); break;
            case 4: result = m_service->ResetTerminalBusReq(dev); break;
            case 5: result = m_service->FactorySettingsReq(dev); break;
            default: break;
            }
        } catch (const ComError& e) {
            // Handlers are tried in order, so ComError stands before the general one to keep its
            // number in the message.
            failure = QString::fromStdString(e.what()) + QStringLiteral(", Number: %1").arg(e.number());
        } catch (const std::exception& e) {
            failure = QString::fromStdString(e.what());
        }
        // The failure text is looked at first because a call that threw never assigned result: it
        // is still 0, and outcomeLine would report success.
        m_label1->setText(m_label1->text() + QStringLiteral("\r\n")
                          + (failure.isEmpty() ? outcomeLine(index, result, checksum) : failureLine(failure)));
        // Only an exception holds back this second request; a nonzero code returned by the reboot
        // does not.
        if (index == 2 && failure.isEmpty() && parseWholeNumber(m_userData) == 1) {
            // The protection lifted after the reboot tells its outcome only when it did not go through.
            QString lifted;
            // Has its own try block, so that a failure here is added below the reboot's outcome
            // instead of replacing it, and the buttons are still enabled again.
            try {
                const int32_t r = m_service->WriteProtectionReq(dev, 0);
                if (r != 0)
                    lifted = outcomeLine(1, r, 0);
            } catch (const std::exception& e) {
                lifted = failureLine(QString::fromStdString(e.what()));
            }
            if (!lifted.isEmpty())
                m_label1->setText(m_label1->text() + QStringLiteral("\r\n") + requestLine(1) + u' ' + lifted);
        }
    }
    // Reached after success and caught failure alike, since the std::exception handlers above let
    // the method run on to here.
    setButtonsEnabled(true);
}

} // namespace tvk::term::coupler
