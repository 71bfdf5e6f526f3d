#pragma once
// How the help window lays out and draws the pictures of a page. The browser's own way made a
// screen copy of the decoded picture for each reference each time it measured or drew one (a page
// naming one 774-byte picture of 2000 x 2000 pixels a thousand times held the window for half a
// minute). Here a picture is made ready once for each size a page shows it at, and what one page
// keeps ready is bounded: past kMaxReadyPixels a reference shows as an empty frame of its size. The
// size a reference takes is the browser's: its width and height, one of them with the picture's
// proportions, or the picture's own.
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QTextObjectInterface>

class QTextDocument;

namespace tvk::app {

class HelpPictures : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    // The most pixels of pictures made ready for one page (64 MB).
    static constexpr qint64 kMaxReadyPixels = qint64(16) << 20;

    // Takes over the pictures of the document's layout (the browser's own handler stays for
    // references whose picture cannot be read: it shows its sign for a missing picture).
    static HelpPictures* install(QTextDocument* document);

    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                    const QTextFormat& format) override;

    // Forgets what was made ready for the page before.
    void newPage();
    // What the page holds ready now (tests).
    qint64 readyPixels() const { return m_readyPixels; }
    int readyPictures() const { return int(m_ready.size()); }

private:
    explicit HelpPictures(QTextObjectInterface* fallback, QObject* parent);

    QTextObjectInterface* m_fallback;
    // By the picture (the decoded image's key) and the size in pixels it is drawn at.
    QHash<QString, QPixmap> m_ready;
    qint64 m_readyPixels = 0;
};

} // namespace tvk::app
