#pragma once
// The value box of the I/O channel view: the selected variable's latest value as decimal,
// hexadecimal and binary text, each edit taking a new value in its own format (Enter writes it,
// Escape restores the shown value), and a slider over the variable's range for outputs, grey while
// no value is read (it always stands somewhere, so it would show a value that was not read).
#include <cstdint>
#include <functional>
#include <QGroupBox>
#include "interfaces/Discard.h"

class QLabel;
class QLineEdit;
class QSlider;

namespace tvk::native {

class IO_CValueBox : public QGroupBox {
public:
    static constexpr int kSliderWidth = 26;
    static constexpr int kSliderHeight = 96;
    static constexpr int kMaxInput = 259;

    explicit IO_CValueBox(QWidget* parent = nullptr);

    // Hands a value of the shown variable over for writing; done hears what became of it: 0, or the
    // device error code of the write (a negative status for a value that could not be put into one
    // or values that were not current), at once or when the station answered.
    using Writer = std::function<void(uint32_t cell, std::function<void(int code)> done)>;

    // The shown variable (type -1: none), whether it can be written, and how.
    void setVariable(int type, bool writable, Writer writer);
    void setLanguage(int language);
    // A value arrived: the edits not being edited and the slider (unless dragged) show it; force
    // also rewrites the edit being edited and ends its editing.
    void refresh(uint32_t cell, bool force);
    // The texts shown without a value ("?").
    void clearValue();
    // The value could not be read: the edits not being edited show nothing until a value arrives
    // (refresh); the edit being edited keeps what was typed.
    void markNotRead();
    // Whether the edits show a value read (false without one and after markNotRead).
    bool showsValue() const { return m_hasValue && m_read; }

    // Enter in the edit: scans its text in the edit's format and hands the value over for writing;
    // false when the text was refused or the write failed at once (a message says which; a write
    // that fails later says so when the station answered).
    bool applyEdit(QLineEdit* edit);

    int type() const { return m_type; }
    bool writable() const { return m_writable; }
    bool editing() const { return m_editing != nullptr; }
    QLineEdit* edit(int format) const;
    // Whether w is one of the three edits.
    bool isEdit(const QObject* w) const { return w == m_edits[0] || w == m_edits[1] || w == m_edits[2]; }
    QSlider* slider() const { return m_slider; }

    // Lays the controls out and answers the box's size.
    QSize layoutControls();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setEditing(QLineEdit* edit);
    // Whether the edit holds a value typed and not written.
    bool holdsTyped(const QLineEdit* edit) const;
    // Whether w lies in the view that holds the box.
    bool insideView(const QWidget* w) const;
    // The edits not being edited (all with all) show the value, nothing while it is not read, or "?".
    void showCurrent(bool all);
    void colourEdits();
    void showTexts(uint32_t cell, bool all);
    void sliderAction(int action);
    // Tells what became of a write that did not succeed, by the one rule of interfaces/DevErr.h.
    void tellWriteProblem(int code);
    // Hands cell to the writer; false when the write failed at once.
    TVK_NODISCARD bool write(uint32_t cell);
    int editWidth(int format) const;

    QLabel* m_labels[3]{};
    QLineEdit* m_edits[3]{};   // decimal, hexadecimal, binary
    QSlider* m_slider = nullptr;
    int m_type = -1;
    bool m_writable = false;
    bool m_hasValue = false;
    bool m_read = true;
    uint32_t m_value = 0;
    Writer m_writer;
    QLineEdit* m_editing = nullptr;   // the edit in editing state; the others display
    bool m_tracking = false;
    bool m_writing = false;
    int m_language = 0;
};

} // namespace tvk::native
