#pragma once
// The program's help window: shows the help file of the current language (HTML, kept under the help
// file name "Tarvik.chm") in a browser of its own. It is a window of the program, not a document of
// the main window: closing the documents leaves it open.
#include <QWidget>

class QLabel;
class QTextBrowser;

namespace tvk::app {

class HelpPictures;

class frmHelp : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kObjectName = "frmHelp";

    explicit frmHelp(QWidget* parent = nullptr);

    // Shows the file's default topic (its start). False with the reason when the file cannot be
    // read; the window then keeps what it showed.
    bool showFile(const QString& path, QString* error = nullptr);
    QString file() const { return m_file; }
    QTextBrowser* browser() const { return m_browser; }

private:
    // The page's picture handler, its notes bound to the window.
    HelpPictures* pictures();
    void showPicturesNote(int notShown);

    QTextBrowser* m_browser = nullptr;
    QLabel* m_picturesNote = nullptr;
    QObject* m_boundPictures = nullptr;
    QString m_file;
};

} // namespace tvk::app
