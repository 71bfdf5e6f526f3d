#include "native/chan/ValueBox.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>

#include "native/chan/ChanModule.h"
#include "native/chan/History.h"
#include "interfaces/DevErr.h"
#include "platform/forms/MsgBox.h"
#include "viewkit/Captions.h"
#include "viewkit/TypedEntries.h"
#include "viewkit/ViewBase.h"

namespace tvk::native {

namespace {

constexpr int kBoxFormats[3] = {kDecimal, kHex, kBinary};
const char* const kEditNames[3] = {"edtDecimal", "edtHexadecimal", "edtBinary"};
const char* const kLabelNames[3] = {"lblDecimal", "lblHexadecimal", "lblBinary"};

int indexOfFormat(int format)
{
    return format == kDecimal ? 0 : format == kHex ? 1 : 2;
}

} // namespace

IO_CValueBox::IO_CValueBox(QWidget* parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("grpValue"));
    setTitle(QStringLiteral("IDS_VALUE"));
    for (int i = 0; i < 3; ++i) {
        m_labels[i] = new QLabel(this);
        m_labels[i]->setObjectName(QLatin1String(kLabelNames[i]));
        m_edits[i] = new QLineEdit(this);
        m_edits[i]->setObjectName(QLatin1String(kEditNames[i]));
        m_edits[i]->setEnabled(false);
        m_edits[i]->installEventFilter(this);
        QLineEdit* e = m_edits[i];
        connect(e, &QLineEdit::textEdited, this, [this, e] {
            setEditing(e);
            colourEdits();
        });
    }
    m_slider = new QSlider(Qt::Vertical, this);
    m_slider->setObjectName(QStringLiteral("sldValue"));
    m_slider->setRange(0, 65535);
    // Position 0 at the top: the slider shows 65535 - the scaled value, so the top is the largest.
    m_slider->setInvertedAppearance(true);
    m_slider->setInvertedControls(true);
    m_slider->setTickPosition(QSlider::NoTicks);
    m_slider->hide();
    connect(m_slider, &QSlider::sliderPressed, this, [this] { m_tracking = true; });
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        m_tracking = false;
        if (!showsValue())
            m_slider->setEnabled(false);
    });
    connect(m_slider, &QSlider::actionTriggered, this, &IO_CValueBox::sliderAction);
    setLanguage(0);
    clearValue();
    colourEdits();
}

void IO_CValueBox::setEditing(QLineEdit* edit)
{
    if (edit == m_editing)
        return;
    m_editing = edit;
    colourEdits();
}

bool IO_CValueBox::holdsTyped(const QLineEdit* edit) const
{
    return edit && edit == m_editing && edit->isModified();
}

void IO_CValueBox::colourEdits()
{
    // Display state: grey text on the window colour, where the value cannot be written; an edit
    // that takes a value looks like any edit (grey would tell the user that it takes nothing). An
    // edit holding a value typed and not written stands out, and says so: the other two go on
    // showing the value read, which may differ from it.
    for (QLineEdit* e : m_edits) {
        QPalette p = palette();
        if (e != m_editing && !m_writable) {
            p.setColor(QPalette::Text, p.color(QPalette::Disabled, QPalette::WindowText));
            p.setColor(QPalette::Base, p.color(QPalette::Window));
        }
        const bool typed = holdsTyped(e);
        if (typed)
            p.setColor(QPalette::Base, QColor(0xFF, 0xF4, 0xC0));
        e->setPalette(p);
        e->setToolTip(typed ? lang::pick(m_language == 1 ? 7 : 9,
                                         QStringLiteral("Eingegeben, nicht geschrieben: Enter schreibt den Wert, Esc zeigt "
                                                        "wieder den gelesenen."),
                                         QStringLiteral("Typed, not written: Enter writes the value, Esc shows the value read "
                                                        "again."))
                            : QString());
    }
}

void IO_CValueBox::setLanguage(int language)
{
    m_language = language;
    setTitle(chanText(kChValue, language));
    for (int i = 0; i < 3; ++i)
        m_labels[i]->setText(formatName(kBoxFormats[i], language));
}

QLineEdit* IO_CValueBox::edit(int format) const
{
    return m_edits[indexOfFormat(format)];
}

void IO_CValueBox::setVariable(int type, bool writable, Writer writer)
{
    m_type = type;
    m_writable = writable && type >= 0;
    m_writer = std::move(writer);
    setEditing(nullptr);
    m_hasValue = false;
    m_read = true;
    for (QLineEdit* e : m_edits)
        e->setEnabled(m_writable);
    colourEdits();
    for (QLabel* l : m_labels)
        l->setEnabled(m_writable);
    m_slider->setVisible(m_writable);
    // The slider always stands somewhere: it is grey until a value read puts it there.
    m_slider->setEnabled(false);
    const SliderSteps steps = sliderStepsOf(type);
    if (steps.line > 0) {
        m_slider->setSingleStep(steps.line);
        m_slider->setPageStep(steps.page);
    }
    clearValue();
}

void IO_CValueBox::clearValue()
{
    for (QLineEdit* e : m_edits)
        if (e != m_editing)
            e->setText(QStringLiteral("?"));
}

void IO_CValueBox::markNotRead()
{
    m_read = false;
    if (!m_tracking)
        m_slider->setEnabled(false);
    if (m_type < 0)
        return;
    for (QLineEdit* e : m_edits)
        if (e != m_editing)
            e->clear();
}

void IO_CValueBox::showCurrent(bool all)
{
    if (m_hasValue && m_read) {
        showTexts(m_value, all);
        return;
    }
    for (QLineEdit* e : m_edits)
        if (all || e != m_editing)
            e->setText(m_type >= 0 && !m_read ? QString() : QStringLiteral("?"));
}

void IO_CValueBox::showTexts(uint32_t cell, bool all)
{
    LOG_CReport& log = chanModule().log();
    for (int i = 0; i < 3; ++i) {
        if (!all && m_edits[i] == m_editing)
            continue;
        m_edits[i]->setText(DYN_CValue::GetValStr(cell, m_type, kBoxFormats[i], log));
    }
}

void IO_CValueBox::refresh(uint32_t cell, bool force)
{
    if (m_type < 0)
        return;
    m_value = cell;
    m_hasValue = true;
    m_read = true;
    if (force)
        setEditing(nullptr);
    showTexts(cell, force);
    if (m_writable && !m_tracking) {
        const QSignalBlocker block(m_slider);
        m_slider->setValue(sliderPositionOf(cell, m_type));
        m_slider->setEnabled(true);
    }
}

namespace {

// Whether the text holds a digit of the format after its prefix or sign.
bool hasDigits(const QString& text, int format)
{
    QString t = text.trimmed();
    if (format == kHex && t.startsWith(QLatin1String("0x")))
        t = t.mid(2);
    else if (format == kDecimal && (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))))
        t = t.mid(1);
    return !t.trimmed().isEmpty();
}

} // namespace

bool IO_CValueBox::applyEdit(QLineEdit* edit)
{
    if (!m_writable || !edit)
        return false;
    const QString caption = chanText(kChProcessData, m_language);
    const QString text = edit->text();
    const int format = kBoxFormats[std::find(std::begin(m_edits), std::end(m_edits), edit) - std::begin(m_edits)];
    // A refusal names the field it is about.
    const QString field = formatName(format, m_language) + QStringLiteral(": ");
    if (text.size() > kMaxInput) {
        forms::MsgBox::show(this, field + chanText(kChInputLineExceeded, m_language), caption, forms::MsgBox::Icon::Critical);
        return false;
    }
    if (text.trimmed().isEmpty()) {
        // An emptied edit is no value: it shows the value again and nothing is written.
        showCurrent(true);
        return false;
    }
    uint32_t cell = 0;
    // A text without a digit (a lone "0x" or sign) is no number, although the scan reads it as 0.
    const int code = hasDigits(text, format) ? DYN_CValue::ScanVal(cell, m_type, format, text, chanModule().log()) : 1;
    if (code != 0) {
        forms::MsgBox::show(this,
                            field + QLatin1Char('"') + text + QStringLiteral("\": ") + chanText(kChInvalidInput, m_language)
                                + QStringLiteral(" (")
                                + chanText(kChScanBase + code, m_language) + QLatin1Char(')'),
                            caption, forms::MsgBox::Icon::Critical);
        return false;
    }
    return write(cell);
}

bool IO_CValueBox::write(uint32_t cell)
{
    if (!m_writer) {
        tellWriteProblem(ComErrNotSent);
        return false;
    }
    // What became of the write is told when it is known (the box may be gone by then).
    auto outcome = std::make_shared<int>(1);
    QPointer<IO_CValueBox> self(this);
    m_writer(cell, [self, outcome](int code) {
        *outcome = code;
        if (self && code != ComErrNo)
            self->tellWriteProblem(code);
    });
    return *outcome == 1 || *outcome == ComErrNo;
}

void IO_CValueBox::tellWriteProblem(int code)
{
    // The one rule: a write whose answer was lost may have been taken (the next poll shows what the
    // station holds), one that never left was not sent, and only a refusal failed.
    const int languageId = m_language == 1 ? 7 : 9;
    const QString title = chanText(kChProcessData, m_language);
    const QString what = lang::pick(languageId, QStringLiteral("Wert schreiben"), QStringLiteral("Write value"));
    if (code == DYN_CDispatcher::kNotCurrent) {
        forms::MsgBox::show(this,
                            what + QStringLiteral(": ")
                                + lang::pick(languageId,
                                             QStringLiteral("die angezeigten Werte sind nicht aktuell; es wurde nichts "
                                                            "geschrieben."),
                                             QStringLiteral("the values shown are not current; nothing was written.")),
                            title, forms::MsgBox::Icon::Exclamation);
        return;
    }
    switch (requestFate(code)) {
    case RequestFate::AnswerLost:
        forms::MsgBox::show(this, what + QStringLiteral(": ") + answerLostText(code, languageId) + u'.', title,
                            forms::MsgBox::Icon::Exclamation);
        return;
    case RequestFate::NotSent:
        forms::MsgBox::show(this, what + QStringLiteral(": ") + notSentText(code, languageId) + u'.', title,
                            forms::MsgBox::Icon::Critical);
        return;
    case RequestFate::Done:
    case RequestFate::Failed:
        break;
    }
    // A code of the device names itself; a value that could not be put into a write does not.
    const QString detail = code >= ComErrNotImplemented && code <= ComErrOtherAnswer
        ? QStringLiteral(" (") + comErrText(code) + u')'
        : QString();
    forms::MsgBox::show(this, chanText(kChWriteFailed, m_language) + detail, title, forms::MsgBox::Icon::Critical);
}

void IO_CValueBox::sliderAction(int action)
{
    if (action == QAbstractSlider::SliderNoAction || !m_writable || m_writing)
        return;
    m_writing = true;
    const uint32_t cell = valueOfSliderPosition(m_slider->sliderPosition(), m_type);
    ignoreResult(write(cell), "the box tells what became of the write, and the next poll shows the value");
    m_writing = false;
}

bool IO_CValueBox::insideView(const QWidget* w) const
{
    // The view the box lies in: its nearest view control, else its window.
    const QWidget* view = this;
    while (view->parentWidget() && !qobject_cast<const ViewBase*>(view) && !view->isWindow())
        view = view->parentWidget();
    return w && (w == view || view->isAncestorOf(w));
}

bool IO_CValueBox::eventFilter(QObject* watched, QEvent* event)
{
    auto* e = qobject_cast<QLineEdit*>(watched);
    if (!e)
        return QGroupBox::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        setEditing(e);
        // Getting the focus selects the whole text, so that typing replaces the value: once more
        // after the event, since a mouse click that gave the focus then places the cursor.
        e->selectAll();
        QMetaObject::invokeMethod(e, &QLineEdit::selectAll, Qt::QueuedConnection);
        break;
    case QEvent::FocusOut: {
        // An action takes the value being typed, as Enter does: a button that takes the focus (by a
        // click or its access key), or an action that takes the entry where it stands (the focus
        // stays). Refused, the text stays and the action stops. Tab only moves the focus: the
        // value typed is dropped then, as when the focus goes anywhere else.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // The window losing the activation (a box, another program) or a menu of the field leaves
        // the value being typed as it is: back, the field still holds it.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        QWidget* to = QApplication::focusWidget();
        // The focus leaving the view (for the tree, another part of the window, or none as the view
        // closes) takes nothing and drops nothing: the value typed stays in its edit, marked as such.
        if (!insideView(to))
            break;
        const bool byAction = to == e
            || (qobject_cast<QAbstractButton*>(to) && reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason
                && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason);
        if (m_editing == e && e->isModified() && m_writable && byAction) {
            if (!applyEdit(e)) {
                noteEntryRefused();
                if (to != e)
                    QMetaObject::invokeMethod(e, [e] { e->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
                break;
            }
            e->setModified(false);
            colourEdits();
            if (to == e)
                break;
        }
        if (to == e)
            break;
        setEditing(nullptr);
        if (m_hasValue || !m_read)
            showCurrent(true);
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_editing == e) {
            if (applyEdit(e))
                e->setModified(false);   // handed over: no longer a value typed and not written
            colourEdits();
            // The value taken is selected whole, so that the next one typed replaces it.
            if (e->hasFocus()) {
                e->selectAll();
                QMetaObject::invokeMethod(e, &QLineEdit::selectAll, Qt::QueuedConnection);
            }
            return true;
        }
        if (key == Qt::Key_Escape && m_editing == e) {
            if (m_hasValue && m_read)
                refresh(m_value, true);
            else
                showCurrent(true);
            e->setModified(false);
            setEditing(e->hasFocus() ? e : nullptr);
            colourEdits();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QGroupBox::eventFilter(watched, event);
}

int IO_CValueBox::editWidth(int format) const
{
    const QFontMetrics fm(m_edits[0]->font());
    if (m_type < 0)
        return 294;
    LOG_CReport& log = chanModule().log();
    int w = 0;
    for (int p : {0, 65535})
        w = std::max(w, fm.horizontalAdvance(DYN_CValue::GetValStr(valueOfSliderPosition(p, m_type), m_type, format, log)));
    // The frame and margins of the edit.
    return w + 10 + 2 * fm.horizontalAdvance(QLatin1Char(' '));
}

QSize IO_CValueBox::layoutControls()
{
    int labelWidth = 0;
    for (QLabel* l : m_labels)
        labelWidth = std::max(labelWidth, l->sizeHint().width());
    int editW = 0;
    for (int f : kBoxFormats)
        editW = std::max(editW, editWidth(f));
    const int editH = m_edits[0]->sizeHint().height();
    const int sliderH = kSliderHeight;
    const int decY = 16;
    const int binY = sliderH - editH + 16;
    const int hexY = (binY + 16) / 2;
    const int ys[3] = {decY, hexY, binY};
    const int editX = labelWidth + 14;
    for (int i = 0; i < 3; ++i) {
        m_edits[i]->setGeometry(editX, ys[i], editW, editH);
        const int lh = m_labels[i]->sizeHint().height();
        m_labels[i]->setGeometry(7, ys[i] + (editH - lh) / 2, labelWidth, lh);
    }
    int width = labelWidth + editW + 21;
    if (m_slider->isVisibleTo(this))
        width += kSliderWidth + 7;
    m_slider->setGeometry(width - kSliderWidth - 7, 16, kSliderWidth, sliderH);
    return {width, sliderH + 23};
}

} // namespace tvk::native
