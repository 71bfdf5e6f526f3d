#pragma once
// The note that stands at the program's end while the port still closes behind the main window: what
// the views left to the station (the outputs switched off, the drives stopped, the lease given back)
// goes out first, and the user sees that something is still being done. Once the port is closed the
// note says what the station did not answer (OK or Return closes it), or goes by itself when it
// answered everything.
#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;

namespace tvk::app {

class LeavingNote : public QDialog {
    Q_OBJECT
public:
    // The note made before the port closes (hidden, it takes what the close reports); shown() then
    // shows it while the port still closes or when it has something to tell, and lets it go otherwise.
    static LeavingNote* prepare();
    void shown();
    // Opens the note while the project's port closes on its own thread; nothing when it does not.
    static LeavingNote* openWhilePortCloses();
    // The note of the program, or nothing.
    static LeavingNote* current();

    explicit LeavingNote(QWidget* parent = nullptr);
    ~LeavingNote() override;

    // What the station did not answer: shown with OK, which has the focus.
    void tell(const QStringList& lines);
    bool telling() const { return m_telling; }
    QString text() const;
    // The program's end: the window system keeps it up while the port closes and until the user
    // closes what it tells; headless it goes at once.
    void waitUntilRead();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void portClosed();
    QLabel* m_label = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_telling = false;
};

} // namespace tvk::app
