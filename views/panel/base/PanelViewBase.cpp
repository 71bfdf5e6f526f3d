/*
 * Runs the panel requests of one operation and gathers their failures into a single message. An
 * operation calls beginRequests, then goes through readStep and writeStep, which share request(),
 * and ends with tellOutcome. A lost answer sets m_silent, and later steps are then only noted, not
 * sent. ReadImage and WriteImage move bytes between the panel and m_image on top of these steps.
 * takeRefreshArguments has to run first, since it supplies the link and the language of the
 * messages.
 */
#include "views/panel/base/PanelViewBase.h"

#include <QGroupBox>

#include "platform/forms/ControlNames.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/MsgBox.h"
#include "viewkit/Captions.h"
#include "viewkit/ScrolledWindow.h"
#include "views/panel/base/PanelStrings.h"
#include "interfaces/Language.h"

namespace tvk::panel {

PanelViewBase::PanelViewBase(QWidget* parent) : ViewBase(parent)
{
    // Needed before a derived constructor places its controls, because surface() goes through this
    // window.
    createScrolledWindow();
}

QWidget* PanelViewBase::surface() const
{
    return scrolledWindow()->contents();
}

void PanelViewBase::takeRefreshArguments(const xml::Node& node, const DevComPtr& objDevCom, const QVariant& userData)
{
    keepRefreshArguments(node, objDevCom);
    m_link = panelLinkOf(objDevCom);
    const Params params = Params::parse(userData).params;
    m_companyId = params.CompanyId;
    m_languageId = params.LanguageId;
    // Needs m_languageId set above; the fitting comes last because the captions change the texts.
    applyEnglishCaptions(this, m_languageId, panelStrings(), englishCaptions());
    fitControlsToText();
}

namespace {

// Tells a dead connection from a refusal: these two numbers stop the rest of the operation, while
// after another error the next request is still sent.
bool answerLost(const ComError& e)
{
    return e.number() == kPanelAnswerLost || e.number() == kPanelNotSent;
}

} // namespace

void PanelViewBase::beginRequests()
{
    m_notRead.clear();
    m_lostRead.clear();
    m_notDone.clear();
    m_silent = false;
}

// Without a link neither callback runs, so an offline step returns false and leaves nothing for
// tellOutcome. Only ComError is caught; another exception passes through to the caller.
bool PanelViewBase::request(const std::function<void()>& statement, const std::function<void()>& skipped,
                            const std::function<void(const ComError&, bool lost)>& failed)
{
    if (!m_link)
        return false;
    if (m_silent) {
        skipped();
        return false;
    }
    try {
        statement();
        return true;
    } catch (const ComError& e) {
        const bool lost = answerLost(e);
        if (lost)
            m_silent = true;
        failed(e, lost);
        return false;
    }
}

bool PanelViewBase::readStep(const QString& what, const std::function<void()>& statement)
{
    return request(statement, [&] { m_notRead << what; },
                [&](const ComError&, bool lost) {
                    // One name is enough for the lost read: m_silent is set by then, so later
                    // reads of the operation land in m_notRead.
                    if (lost)
                        m_lostRead = what;
                    else
                        m_notRead << what;
                });
}

bool PanelViewBase::writeStep(const QString& what, const std::function<void()>& statement)
{
    const bool en = lang::isEnglish(m_languageId);
    const auto notSent = [&] { return en ? QStringLiteral("%1: not sent").arg(what) : QStringLiteral("%1: nicht gesendet").arg(what); };
    return request(
        statement, [&] { m_notDone << notSent(); },
        [&](const ComError& e, bool lost) {
            if (lost) {
                // Both numbers count as lost, but a request that was never sent cannot have
                // changed the panel, so only the other one warns that it may have.
                m_notDone << (e.number() == kPanelNotSent
                                  ? notSent()
                                  : (en ? QStringLiteral("%1: no usable answer; the panel may have taken it").arg(what)
                                        : QStringLiteral("%1: keine verwertbare Antwort; das Panel hat es vielleicht "
                                                         "übernommen")
                                              .arg(what)));
            } else {
                m_notDone << (en ? QStringLiteral("%1: refused by the panel").arg(what)
                                 : QStringLiteral("%1: vom Panel abgelehnt").arg(what));
            }
        });
}

void PanelViewBase::tellOutcome()
{
    if (m_notDone.isEmpty() && m_notRead.isEmpty() && m_lostRead.isEmpty())
        return;
    const bool en = lang::isEnglish(m_languageId);
    // Failed writes come first, then the lost read, then the reads without a value. The lists are
    // not cleared here; beginRequests does that for the next operation.
    QStringList lines = m_notDone;
    if (!m_lostRead.isEmpty())
        lines << (en ? QStringLiteral("The panel does not answer: no usable answer when reading %1.").arg(m_lostRead)
                     : QStringLiteral("Das Panel antwortet nicht: keine verwertbare Antwort beim Lesen von %1.").arg(m_lostRead));
    if (!m_notRead.isEmpty() && m_silent)
        lines << (en ? QStringLiteral("Not read after it: %1.") : QStringLiteral("Danach nicht gelesen: %1."))
                     .arg(m_notRead.join(QStringLiteral(", ")));
    else if (!m_notRead.isEmpty())
        lines << (en ? QStringLiteral("Not read: %1.") : QStringLiteral("Nicht gelesen: %1.")).arg(m_notRead.join(QStringLiteral(", ")));
    if (!m_notRead.isEmpty() || !m_lostRead.isEmpty())
        lines << (en ? QStringLiteral("What was not read is left blank.") : QStringLiteral("Was nicht gelesen wurde, bleibt leer."));
    forms::MsgBox::show(this, lines.join(QLatin1Char('\n')), boxTitle());
}

void PanelViewBase::showNotRead(QCheckBox* box)
{
    // setCheck switches the third state off again once a value has been read.
    box->setTristate(true);
    box->setCheckState(Qt::PartiallyChecked);
}

bool PanelViewBase::ReadImage(int count)
{
    // Offline counts as success with the image untouched; online without a link is a failure, but
    // one that tellOutcome does not mention.
    if (!isOnline() || !m_link)
        return !isOnline();
    const QString what = lang::isEnglish(m_languageId) ? QStringLiteral("memory image") : QStringLiteral("Speicherabbild");
    forms::Hourglass hourglass;
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    bool refused = false;
    if (!readStep(what, [&] {
            try {
                m_link->ReadDpramBytes(0, count, bytes.data());
            } catch (const ComError& e) {
                // A lost answer is passed on so that readStep records it and silences the
                // operation. A refusal is swallowed instead: readStep then reports success,
                // nothing is noted as unread, and the flag leads to the read byte by byte.
                if (answerLost(e))
                    throw;
                refused = true;
            }
        }))
        return false;
    if (refused) {
        // The panel takes no long read: byte by byte, keeping what can be read before a failing address.
        for (int a = 0; a < count; ++a) {
            // Each byte enters the image as soon as it is read: a failure at address 300 leaves 0
            // to 299 new, and the name is noted once because the loop ends.
            if (!readStep(what, [&] { m_link->ReadDpramByte(a, bytes[static_cast<size_t>(a)]); }))
                return false;
            m_image.load(a, bytes[static_cast<size_t>(a)]);
        }
        return true;
    }
    // Loaded only after the whole transfer succeeded, so a failed one leaves the old image intact.
    for (int a = 0; a < count; ++a)
        m_image.load(a, bytes[static_cast<size_t>(a)]);
    return true;
}

bool PanelViewBase::WriteImage(int below)
{
    if (!m_link)
        return !isOnline();
    forms::Hourglass hourglass;
    for (int a : m_image.changedAddresses(below)) {
        if (!writeStep(QStringLiteral("DPRAM %1").arg(a), [&] { m_link->WriteDpramByte(a, m_image.at(a)); }))
            return false;
        // Taken over byte by byte as the panel's own value, so a failure at the third change
        // leaves only that one and those after it still to be written.
        m_image.load(a, m_image.at(a));
    }
    return true;
}

// Call it inside the statement of a step, where request() catches the throw. The result becomes
// the error number, so answerLost sorts it like an exception from the link itself.
void PanelViewBase::panelResult(const char* member, int32_t result)
{
    if (result != 0)
        throw ComError(result, std::string(member) + " returned " + std::to_string(result));
}

// "&Abbrechen" gives "Abbrechen", "Firmware:" gives "Firmware". A null control or one of another
// kind gives an empty text.
QString PanelViewBase::captionName(const QWidget* control)
{
    QString text;
    if (const auto* l = qobject_cast<const QLabel*>(control))
        text = l->text();
    else if (const auto* b = qobject_cast<const QAbstractButton*>(control))
        text = b->text();
    else if (const auto* g = qobject_cast<const QGroupBox*>(control))
        text = g->title();
    text.remove(u'&');
    text = text.trimmed();
    while (text.endsWith(u':'))
        text.chop(1);
    return text.trimmed();
}

QString PanelViewBase::boxTitle() const
{
    const auto* type = findChild<QLabel*>(QStringLiteral("lblValueType"));
    const QString text = type ? type->text().trimmed() : QString();
    // The type caption names the panel ("VD9590-0000     (Control panel with UPS)"): its name.
    const QString name = text.section(QLatin1Char(' '), 0, 0);
    // "ValueType" is the caption the label is created with, so it means that no panel type has
    // been set yet.
    return name.isEmpty() || name == QLatin1String("ValueType") ? QStringLiteral("Panel") : name;
}

QString PanelViewBase::statusName() const
{
    return lang::isEnglish(m_languageId) ? QStringLiteral("the panel's status") : QStringLiteral("Status des Panels");
}

std::optional<std::array<uint8_t, 6>> PanelViewBase::readNetId(const QString& what)
{
    if (!m_link)
        return std::nullopt;
    std::vector<uint8_t> buffer(7, 0);
    if (!readStep(what, [&] { panelResult("PLCIntfRead", m_link->PLCIntfRead(0, 0, 33, 3, buffer)); }))
        return std::nullopt;
    std::array<uint8_t, 6> id{};
    // The seventh byte of the buffer is dropped.
    std::copy_n(buffer.begin(), 6, id.begin());
    return id;
}

// Stands outside the operation's bookkeeping: it is sent even when m_silent is set, and a failure
// does not reach tellOutcome.
bool PanelViewBase::step(const std::function<void()>& statement)
{
    if (!m_link)
        return false;
    try {
        statement();
        return true;
    } catch (const ComError&) {
        return false;
    }
}

// The name becomes more than decoration: boxTitle finds lblValueType by it, and the caption lists
// refer to controls by name.
QLabel* PanelViewBase::label(QWidget* parent, const QString& name, const QString& text, int l, int t, int w, int h)
{
    auto* c = forms::makeControl<QLabel>(parent, name, l, t, w, h);
    c->setText(text);
    return c;
}

QCheckBox* PanelViewBase::check(QWidget* parent, const QString& name, const QString& text, int l, int t, int w, int h)
{
    auto* c = forms::makeControl<QCheckBox>(parent, name, l, t, w, h);
    c->setText(text);
    return c;
}

QPushButton* PanelViewBase::button(QWidget* parent, const QString& name, const QString& text, int l, int t, int w, int h)
{
    auto* c = forms::makeControl<QPushButton>(parent, name, l, t, w, h);
    c->setText(text);
    return c;
}

bool PanelViewBase::refuseApplyUnread(bool readWhole, const std::function<void()>& readAgain)
{
    // Without a link Apply may go on, as there is no panel to overwrite with unread values.
    if (!m_link || readWhole)
        return false;
    forms::MsgBox::show(this, lang::isEnglish(m_languageId)
                                  ? QStringLiteral("The settings were not read whole: nothing was written. They are "
                                                   "read again now.")
                                  : QStringLiteral("Die Einstellungen wurden nicht vollständig gelesen: es wurde nichts "
                                                   "geschrieben. Sie werden jetzt neu gelesen."),
                        boxTitle());
    readAgain();
    return true;
}

} // namespace tvk::panel
