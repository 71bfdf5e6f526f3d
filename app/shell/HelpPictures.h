#pragma once
// How the help window lays out and draws the pictures of a page. The browser's own way made a
// screen copy of the decoded picture for each reference each time it measured or drew one (a page
// naming one 774-byte picture of 2000 x 2000 pixels a thousand times held the window for half a
// minute), and kept every picture decoded at its own size for the window's life (100 pictures of
// 2000 x 2000 held 1.59 GB). Here a picture is decoded from its file at the size a page shows it
// at, once for each size, and only that is kept; what one page keeps ready is bounded: past
// kMaxReadyPixels a reference shows as an empty frame of its size. The size a reference takes is
// the browser's: its width and height, one of them with the picture's proportions, or the
// picture's own (read from the file's header, not decoded).
//
// Decoding grows with the picture's own size, whatever the size shown (a PNG is read whole before it
// is scaled: one of 7000 x 7000 pixels takes over half a second): the pictures are decoded beside the
// window, one after the other, and a reference shows an empty frame until its picture is ready,
// then the page is drawn again. The decoding counts in the page's budget: past kMaxDecodedPixels of
// the pictures' own sizes, and for a picture larger than that, a reference stays an empty frame.
// So does a picture the image reader refuses to decode (one that would take more memory than it
// allows, as a 16-bit picture of 5000 x 5000 pixels does). The window tells of such pictures
// (notShownChanged): an empty frame alone said nothing.
#include <functional>
#include <memory>

#include <QHash>
#include <QImage>
#include <QSet>
#include <QObject>
#include <QPixmap>
#include <QTextObjectInterface>

class QTextDocument;
class QTextImageFormat;

namespace tvk::app {

class HelpPictures : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    // The most pixels of pictures made ready for one page (64 MB).
    static constexpr qint64 kMaxReadyPixels = qint64(16) << 20;

    // The largest picture file that is read.
    static constexpr qint64 kMaxPictureBytes = qint64(32) << 20;
    // The most pixels of the pictures' own sizes decoded for one page.
    static constexpr qint64 kMaxDecodedPixels = qint64(64) << 20;

    ~HelpPictures() override;

    // Takes over the pictures of the document's layout (the browser's own handler stays for
    // references whose picture cannot be read: it shows its sign for a missing picture). fileOf
    // gives the file a reference names (empty when it names none).
    static HelpPictures* install(QTextDocument* document, std::function<QString(const QString& name)> fileOf = {});

    // The size of the picture in the file, read from its header; invalid when it is no picture of
    // at most kMaxPictureBytes (a pipe or a device is not waited on).
    static QSize pictureSize(const QString& file);

    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                    const QTextFormat& format) override;

    // Forgets what was made ready for the page before (a decoding of it still running is dropped).
    void newPage();
    // What the page holds ready now, and has decoded of the pictures' own sizes (tests).
    qint64 readyPixels() const { return m_readyPixels; }
    int readyPictures() const { return int(m_ready.size()); }
    qint64 decodedPixels() const { return m_decodedPixels; }
    // Whether pictures of the page are still being decoded.
    bool decoding() const { return !m_pending.isEmpty(); }
    // The pictures (files) of the page that stay empty frames: past the page's budget, or refused
    // by the image reader.
    int notShown() const { return int(m_notShown.size()); }

signals:
    void notShownChanged(int pictures);

private:
    explicit HelpPictures(QTextObjectInterface* fallback, QObject* parent);

    QString fileOf(const QTextImageFormat& format) const;
    QSize ownSize(const QString& file);
    // A picture decoded beside the window (on the window's thread).
    void decoded(quint64 page, const QString& key, const QImage& picture, qreal ratio);
    void notShownOf(const QString& file);

    class Decoder;
    std::shared_ptr<Decoder> m_decoder;
    quint64 m_page = 0;
    QSet<QString> m_pending;   // by the key of m_ready
    qint64 m_decodedPixels = 0;

    QTextObjectInterface* m_fallback;
    std::function<QString(const QString& name)> m_fileOf;
    // The pictures' own sizes by their file, read from the headers.
    QHash<QString, QSize> m_sizes;
    // By the picture's file and the size in pixels it is drawn at.
    QHash<QString, QPixmap> m_ready;
    qint64 m_readyPixels = 0;
    QSet<QString> m_notShown;
};

} // namespace tvk::app
