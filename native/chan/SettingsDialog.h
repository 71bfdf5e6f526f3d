#pragma once
// The settings dialog of the I/O channel view: the display format of the value texts.
#include <functional>
#include <QDialog>

class QRadioButton;

namespace tvk::native {

class IO_CSettingsDialog : public QDialog {
public:
    IO_CSettingsDialog(int format, int language, QWidget* parent = nullptr);
    // The format checked (1 hexadecimal, 2 decimal, 3 binary).
    int format() const;

    // Tests answer the dialog through this hook instead of a modal run: it gets the dialog and
    // returns its result (QDialog::Accepted or Rejected).
    using Hook = std::function<int(IO_CSettingsDialog& dialog)>;
    static void setHook(Hook hook);
    // Shows the dialog centred over the owner and kept inside the desktop; the dialog's result.
    int run(QWidget* owner);

private:
    QRadioButton* m_options[3]{};
};

} // namespace tvk::native
