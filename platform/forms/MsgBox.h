#pragma once
// The one message box of the program. Tests answer it through a hook instead of a window.
#include <QList>
#include <QString>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>

class QWidget;

namespace tvk::forms {

class MsgBox {
public:
    enum class Icon { None, Critical, Question, Exclamation, Information };
    enum class Buttons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
    // The values are those the forms runtime returns (Ok = 1 ... No = 7).
    enum class Result { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
    // Which button of the set is the default: the first, second or third.
    enum class Default { First, Second, Third };

    // Answers a message box in place of the user. Returning nothing (std::nullopt) leaves the box
    // to its normal handling. A function returning Result fits as well.
    using Hook = std::function<std::optional<Result>(const QString& text, const QString& title,
                                                     Icon icon, Buttons buttons)>;

    // Shows the box (modal) and returns the button pressed. With a hook installed, the hook answers.
    // Without a hook on a headless platform ("offscreen", "minimal") or without a GUI application,
    // nothing is shown: the default button is returned and the message goes to stderr.
    // An empty title is shown as the application name.
    static Result show(QWidget* parent, const QString& text, const QString& title = {},
                       Icon icon = Icon::None, Buttons buttons = Buttons::Ok, Default def = Default::First);

    // Installs a process-wide hook (an empty one removes it); returns the previous one.
    static Hook setHook(Hook hook);

    // The buttons of a set, in order, and the default one (a default past the end is the first).
    static QList<Result> buttonsOf(Buttons buttons);
    static Result defaultResult(Buttons buttons, Default def);
};

// One message that was shown (or answered).
struct MsgBoxMessage {
    QString text;
    QString title;
    MsgBox::Icon icon = MsgBox::Icon::None;
    MsgBox::Buttons buttons = MsgBox::Buttons::Ok;
    MsgBox::Result result = MsgBox::Result::Ok;
};

// Keeps every message shown while it lives, whoever answers it. Recorders may nest; each one
// sees every message of its lifetime.
class MsgBoxRecorder {
public:
    MsgBoxRecorder();
    ~MsgBoxRecorder();
    MsgBoxRecorder(const MsgBoxRecorder&) = delete;
    MsgBoxRecorder& operator=(const MsgBoxRecorder&) = delete;

    const QList<MsgBoxMessage>& messages() const { return m_messages; }
    QStringList texts() const;
    void clear() { m_messages.clear(); }

private:
    friend class MsgBox;
    QList<MsgBoxMessage> m_messages;
};

// For tests: answers the message boxes of its scope from a queue, records them, and puts the
// previous hook back at the end. No window opens while it lives: a box that finds the queue empty
// (or that a given hook leaves unanswered) gets its default button; queue misses count as unanswered.
class ScopedMsgBoxAnswer {
public:
    explicit ScopedMsgBoxAnswer(std::initializer_list<MsgBox::Result> answers = {});
    explicit ScopedMsgBoxAnswer(MsgBox::Hook hook);
    ~ScopedMsgBoxAnswer();
    ScopedMsgBoxAnswer(const ScopedMsgBoxAnswer&) = delete;
    ScopedMsgBoxAnswer& operator=(const ScopedMsgBoxAnswer&) = delete;

    void push(MsgBox::Result answer) { m_answers.push_back(answer); }
    int remaining() const { return static_cast<int>(m_answers.size()); }
    int unanswered() const { return m_unanswered; }
    const QList<MsgBoxMessage>& messages() const { return m_recorder.messages(); }
    QStringList texts() const { return m_recorder.texts(); }

private:
    std::deque<MsgBox::Result> m_answers;
    int m_unanswered = 0;
    MsgBoxRecorder m_recorder;
    MsgBox::Hook m_previous;
};

} // namespace tvk::forms
