#pragma once
// The LON terminal view's About box: a picture, the view library's file version as
// "v<major>.<minor>.<build>.<revision>" and OK; its caption is empty.
#include <functional>
#include <QDialog>

class QLabel;
class QPushButton;

namespace tvk::lon {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* owner);

    // "v" and the four parts of the file version of the library holding this view (zeros when it
    // carries no version record).
    static QString versionText();
    // Shows the box modally over owner.
    static void run(QWidget* owner);

    // Tests: the hook gets the shown box instead of a modal loop and closes it.
    using Hook = std::function<void(AboutBox&)>;
    static Hook setHook(Hook hook);

    QLabel* versionLabel() const { return m_version; }
    QPushButton* okButton() const { return m_ok; }

private:
    QLabel* m_version;
    QPushButton* m_ok;
};

} // namespace tvk::lon
