#include "app/shell/HelpPictures.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPaintDevice>
#include <QTextDocument>
#include <QTextFormat>
#include <QUrl>

#include "platform/files/BoundedRead.h"

namespace tvk::app {

namespace {

// The size the reference takes, as the browser gives it: its width and height; one of them with the
// picture's proportions; or the picture's own size; at the paint device's resolution.
QSize shownSize(QTextDocument* doc, const QTextImageFormat& format, const QSize& picture)
{
    const bool hasWidth = format.hasProperty(QTextFormat::ImageWidth);
    const bool hasHeight = format.hasProperty(QTextFormat::ImageHeight);
    const int width = qRound(format.width());
    const int height = qRound(format.height());
    QSize size(width, height);
    if (!hasWidth)
        size.setWidth(hasHeight && picture.height() > 0 ? qRound(height * (picture.width() / qreal(picture.height())))
                                                        : picture.width());
    if (!hasHeight)
        size.setHeight(hasWidth && picture.width() > 0 ? qRound(width * (picture.height() / qreal(picture.width())))
                                                       : picture.height());
    if (const QPaintDevice* device = doc->documentLayout()->paintDevice())
        size *= qreal(device->logicalDpiY()) / 96.0;
    return size;
}

// The picture in the file decoded at size: a decoder that can decode at a smaller size does, the
// others decode it whole and it is scaled; only the picture at size is kept.
QImage decodedAt(const QString& file, const QSize& size)
{
    QByteArray bytes;
    if (!files::readBoundedFile(file, HelpPictures::kMaxPictureBytes, bytes))
        return {};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(size);
    QImage picture = reader.read();
    if (picture.isNull() || picture.size() == size)
        return picture;
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace

HelpPictures::HelpPictures(QTextObjectInterface* fallback, QObject* parent) : QObject(parent), m_fallback(fallback) {}

HelpPictures* HelpPictures::install(QTextDocument* document, std::function<QString(const QString& name)> fileOf)
{
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    QTextObjectInterface* current = layout->handlerForObject(QTextFormat::ImageObject);
    auto* pictures = dynamic_cast<HelpPictures*>(current);
    if (!pictures) {
        pictures = new HelpPictures(current, layout);
        layout->registerHandler(QTextFormat::ImageObject, pictures);
    }
    if (fileOf)
        pictures->m_fileOf = std::move(fileOf);
    return pictures;
}

QSize HelpPictures::pictureSize(const QString& file)
{
    if (file.isEmpty() || !files::isBoundedFile(file, kMaxPictureBytes))
        return {};
    QImageReader reader(file);
    return reader.canRead() ? reader.size() : QSize();
}

QString HelpPictures::fileOf(const QTextImageFormat& format) const
{
    return m_fileOf ? m_fileOf(format.name()) : QString();
}

QSize HelpPictures::ownSize(const QString& file)
{
    const auto found = m_sizes.constFind(file);
    if (found != m_sizes.cend())
        return *found;
    const QSize size = pictureSize(file);
    m_sizes.insert(file, size);
    return size;
}

void HelpPictures::newPage()
{
    m_ready.clear();
    m_readyPixels = 0;
    m_sizes.clear();
}

QSizeF HelpPictures::intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format)
{
    const QTextImageFormat image = format.toImageFormat();
    const QSize own = ownSize(fileOf(image));
    if (!own.isValid())
        return m_fallback ? m_fallback->intrinsicSize(doc, posInDocument, format) : QSizeF();
    return QSizeF(shownSize(doc, image, own));
}

void HelpPictures::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                              const QTextFormat& format)
{
    const QTextImageFormat image = format.toImageFormat();
    const QString file = fileOf(image);
    if (!ownSize(file).isValid()) {
        if (m_fallback)
            m_fallback->drawObject(painter, rect, doc, posInDocument, format);
        return;
    }
    // Made ready at the screen's pixels, so that a picture shows as sharp as the browser drew it.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize size = (rect.size() * ratio).toSize();
    if (size.isEmpty())
        return;
    const QString key = QStringLiteral("%1x%2/").arg(size.width()).arg(size.height()) + file;
    auto ready = m_ready.constFind(key);
    if (ready == m_ready.cend()) {
        const qint64 pixels = qint64(size.width()) * size.height();
        if (m_readyPixels + pixels > kMaxReadyPixels) {
            // Past what one page keeps ready: an empty frame where the picture would stand.
            painter->save();
            painter->setPen(QPen(Qt::gray, 0, Qt::DashLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(rect.adjusted(0, 0, -1, -1));
            painter->restore();
            return;
        }
        m_readyPixels += pixels;
        QPixmap pixmap = QPixmap::fromImage(decodedAt(file, size));
        pixmap.setDevicePixelRatio(ratio);
        ready = m_ready.insert(key, pixmap);
    }
    painter->drawPixmap(rect.topLeft(), *ready);
}

} // namespace tvk::app
