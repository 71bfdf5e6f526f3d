#include "platform/forms/MsgBox.h"
#include "platform/forms/MsgBoxWindow.h"
#include "platform/forms/LongWords.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QTextEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace tvk::forms {

namespace {

struct State {
    std::mutex mutex;
    MsgBox::Hook hook;
    std::vector<MsgBoxRecorder*> recorders;
    int windowlessScopes = 0; // answer scopes alive: their unanswered boxes never open a window
};

State& state()
{
    static State s;
    return s;
}

bool canShowWindow()
{
    {
        std::lock_guard lock(state().mutex);
        if (state().windowlessScopes > 0)
            return false;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

QMessageBox::StandardButton toStandard(MsgBox::Result r)
{
    switch (r) {
    case MsgBox::Result::Ok: return QMessageBox::Ok;
    case MsgBox::Result::Cancel: return QMessageBox::Cancel;
    case MsgBox::Result::Abort: return QMessageBox::Abort;
    case MsgBox::Result::Retry: return QMessageBox::Retry;
    case MsgBox::Result::Ignore: return QMessageBox::Ignore;
    case MsgBox::Result::Yes: return QMessageBox::Yes;
    case MsgBox::Result::No: return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon toQtIcon(MsgBox::Icon icon)
{
    switch (icon) {
    case MsgBox::Icon::None: return QMessageBox::NoIcon;
    case MsgBox::Icon::Critical: return QMessageBox::Critical;
    case MsgBox::Icon::Question: return QMessageBox::Question;
    case MsgBox::Icon::Exclamation: return QMessageBox::Warning;
    case MsgBox::Icon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

MsgBox::Result showWindow(QWidget* parent, const QString& text, const QString& title, MsgBox::Icon icon,
                          MsgBox::Buttons buttons, MsgBox::Result def)
{
    const QList<MsgBox::Result> set = MsgBox::buttonsOf(buttons);
    QPointer<QMessageBox> box = buildMsgBoxWindow(parent, text, title, icon, buttons, def);
    const int answer = box->exec();
    delete box.data();

    for (MsgBox::Result r : set) {
        if (answer == toStandard(r))
            return r;
    }
    // Closed without a button: Cancel when the set has one, else the default.
    return set.contains(MsgBox::Result::Cancel) ? MsgBox::Result::Cancel : def;
}

} // namespace

QString msgBoxShownText(const QString& text, int widest)
{
    if (Qt::mightBeRichText(text))
        return text;
    const QFontMetrics metrics(QApplication::font("QMessageBox"));
    // Only a word that could be that wide is measured: one of more characters than the widest
    // character of the font fits into the width (each word is measured once, so the cost grows with
    // the text).
    const qsizetype candidate = std::max<qsizetype>(widest / std::max(metrics.maxWidth(), 1), 1);
    QString shown;
    shown.reserve(text.size());
    qsizetype from = 0;
    const qsizetype size = text.size();
    while (from < size) {
        qsizetype end = from;
        while (end < size && !isBreakSpace(text[end]))
            ++end;
        const QStringView word = QStringView(text).mid(from, end - from);
        if (word.size() > candidate && metrics.horizontalAdvance(word.toString()) > widest)
            shown += metrics.elidedText(word.toString(), Qt::ElideMiddle, widest);
        else
            shown += word;
        from = end;
        while (from < size && isBreakSpace(text[from]))
            shown += text[from++];
    }
    return shown;
}

int msgBoxWidestWord()
{
    // The width a box's text wraps at without growing wider (as the box keeps it): half the screen, at
    // most 500 pixels.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int half = screen ? screen->availableGeometry().width() / 2 : 500;
    return std::clamp(half, 200, 500);
}

QMessageBox* buildMsgBoxWindow(QWidget* parent, const QString& text, const QString& title, MsgBox::Icon icon,
                               MsgBox::Buttons buttons, MsgBox::Result defaultButton)
{
    QMessageBox::StandardButtons standard;
    for (MsgBox::Result r : MsgBox::buttonsOf(buttons))
        standard |= toStandard(r);
    auto* box = new QMessageBox(toQtIcon(icon), title, msgBoxShownText(text, msgBoxWidestWord()), standard, parent);
    box->setDefaultButton(toStandard(defaultButton));
    if (box->text() != text) {
        // A word was cut: the whole text stays at hand in the box's details, broken anywhere when a
        // word of it is too long to look through for a place to break.
        box->setDetailedText(text);
        if (auto* details = box->findChild<QTextEdit*>())
            details->setWordWrapMode(holdsLongWord(text) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    }
    // A short text would make the box narrower than its title: a row of the width the title needs
    // below the box's own rows keeps it wide enough (the box sizes itself, a minimum width is lost).
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(msgBoxTitleWidth(title), 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    return box;
}

int msgBoxTitleWidth(const QString& title)
{
    // Title bars show their text bold as a rule; beside it stand the window's icon and its three
    // buttons, each about a line and a half square, and the bar's margins.
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(title) + 8 * metrics.height();
}

QList<MsgBox::Result> MsgBox::buttonsOf(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return {Result::Ok};
    case Buttons::OkCancel: return {Result::Ok, Result::Cancel};
    case Buttons::AbortRetryIgnore: return {Result::Abort, Result::Retry, Result::Ignore};
    case Buttons::YesNoCancel: return {Result::Yes, Result::No, Result::Cancel};
    case Buttons::YesNo: return {Result::Yes, Result::No};
    case Buttons::RetryCancel: return {Result::Retry, Result::Cancel};
    }
    return {Result::Ok};
}

MsgBox::Result MsgBox::defaultResult(Buttons buttons, Default def)
{
    const QList<Result> set = buttonsOf(buttons);
    const qsizetype index = static_cast<qsizetype>(def);
    return index < set.size() ? set.at(index) : set.first();
}

MsgBox::Hook MsgBox::setHook(Hook hook)
{
    std::lock_guard lock(state().mutex);
    std::swap(state().hook, hook);
    return hook;
}

MsgBox::Result MsgBox::show(QWidget* parent, const QString& text, const QString& title, Icon icon,
                            Buttons buttons, Default def)
{
    const QString shownTitle = title.isEmpty() ? QCoreApplication::applicationName() : title;
    const Result defaultButton = defaultResult(buttons, def);

    Hook hook;
    {
        std::lock_guard lock(state().mutex);
        hook = state().hook;
    }

    std::optional<Result> answer;
    if (hook)
        answer = hook(text, shownTitle, icon, buttons);
    if (!answer) {
        if (canShowWindow()) {
            answer = showWindow(parent, text, shownTitle, icon, buttons, defaultButton);
        } else {
            answer = defaultButton;
            std::fprintf(stderr, "MsgBox (no window, answered %d): %s: %s\n", static_cast<int>(*answer),
                         qUtf8Printable(shownTitle), qUtf8Printable(text));
        }
    }

    std::lock_guard lock(state().mutex);
    for (MsgBoxRecorder* recorder : state().recorders)
        recorder->m_messages.append(MsgBoxMessage{text, shownTitle, icon, buttons, *answer});
    return *answer;
}

MsgBoxRecorder::MsgBoxRecorder()
{
    std::lock_guard lock(state().mutex);
    state().recorders.push_back(this);
}

MsgBoxRecorder::~MsgBoxRecorder()
{
    std::lock_guard lock(state().mutex);
    auto& list = state().recorders;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

QStringList MsgBoxRecorder::texts() const
{
    QStringList result;
    for (const MsgBoxMessage& m : m_messages)
        result.append(m.text);
    return result;
}

ScopedMsgBoxAnswer::ScopedMsgBoxAnswer(std::initializer_list<MsgBox::Result> answers)
    : m_answers(answers)
{
    m_previous = MsgBox::setHook([this](const QString&, const QString&, MsgBox::Icon,
                                        MsgBox::Buttons) -> std::optional<MsgBox::Result> {
        if (m_answers.empty()) {
            ++m_unanswered;
            return std::nullopt; // the default button: no window opens inside this scope
        }
        const MsgBox::Result r = m_answers.front();
        m_answers.pop_front();
        return r;
    });
    std::lock_guard lock(state().mutex);
    ++state().windowlessScopes;
}

ScopedMsgBoxAnswer::ScopedMsgBoxAnswer(MsgBox::Hook hook)
{
    m_previous = MsgBox::setHook(std::move(hook));
    std::lock_guard lock(state().mutex);
    ++state().windowlessScopes;
}

ScopedMsgBoxAnswer::~ScopedMsgBoxAnswer()
{
    MsgBox::setHook(std::move(m_previous));
    std::lock_guard lock(state().mutex);
    --state().windowlessScopes;
}

} // namespace tvk::forms
