#pragma once
// A spin button (up and down arrows) bound to a buddy line edit: the arrows step the value within
// minimum..maximum and write it into the buddy as decimal text; a number typed into the buddy
// becomes the value (clamped to the range; text that is no number leaves the value alone). The
// limits bind the spin button only: changing them never rewrites the buddy's text.
#include <functional>
#include <optional>
#include <QPointer>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace tvk::forms {

class SpinButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int increment READ increment WRITE setIncrement)
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(bool wrap READ wrap WRITE setWrap)

public:
    explicit SpinButton(QWidget* parent = nullptr);

    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    int increment() const { return m_increment; }
    int value() const { return m_value; }
    bool wrap() const { return m_wrap; }

    // A minimum above the maximum raises the maximum, and the other way round. The buddy keeps its
    // text; the value becomes the buddy's number (or the value) within the new limits.
    void setMinimum(int min);
    void setMaximum(int max);
    void setRange(int min, int max);
    // Steps smaller than 1 are taken as 1.
    void setIncrement(int increment);
    void setWrap(bool wrap) { m_wrap = wrap; }

    // The buddy shows the value at once; Up/Down keys in the buddy step as well.
    void setBuddy(QLineEdit* buddy);
    // How the buddy shows a value and which value its text stands for (by default its decimal
    // text): a field that shows its register in another unit steps from one register value to the
    // next, never to a text between two of them. A text that stands for none leaves the value alone.
    void setTextMapping(std::function<QString(int)> toText, std::function<std::optional<int>(const QString&)> fromText);
    QLineEdit* buddy() const { return m_buddy; }

    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

public slots:
    // Clamped to the range; the buddy shows the result.
    void setValue(int value);
    void stepUp() { step(+1); }
    void stepDown() { step(-1); }

signals:
    void valueChanged(int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step(int direction);
    void assign(int value, bool writeBuddy);
    void writeBuddy();
    void buddyTextChanged(const QString& text);
    // The value a text of the buddy stands for, if any.
    std::optional<long long> buddyNumber(const QString& text) const;

    int m_min = 0;
    int m_max = 10;
    int m_increment = 1;
    int m_value = 0;
    bool m_wrap = false;
    bool m_writing = false;
    QPointer<QLineEdit> m_buddy;
    const QObject* m_buddyObject = nullptr;   // the buddy's address, only compared
    std::function<QString(int)> m_toText;
    std::function<std::optional<int>(const QString&)> m_fromText;
    QToolButton* m_up;
    QToolButton* m_down;
};

} // namespace tvk::forms
