#include "app/shell/HelpPictures.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QPaintDevice>
#include <QTextDocument>
#include <QTextFormat>
#include <QUrl>

namespace tvk::app {

namespace {

// The decoded picture a reference names (the browser reads and decodes each file once).
QImage pictureOf(QTextDocument* doc, const QTextImageFormat& format)
{
    const QVariant data = doc->resource(QTextDocument::ImageResource, QUrl(format.name()));
    if (data.userType() == QMetaType::QImage)
        return qvariant_cast<QImage>(data);
    if (data.userType() == QMetaType::QPixmap)
        return qvariant_cast<QPixmap>(data).toImage();
    return {};
}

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

} // namespace

HelpPictures::HelpPictures(QTextObjectInterface* fallback, QObject* parent) : QObject(parent), m_fallback(fallback) {}

HelpPictures* HelpPictures::install(QTextDocument* document)
{
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    QTextObjectInterface* current = layout->handlerForObject(QTextFormat::ImageObject);
    if (auto* mine = dynamic_cast<HelpPictures*>(current))
        return mine;
    auto* pictures = new HelpPictures(current, layout);
    layout->registerHandler(QTextFormat::ImageObject, pictures);
    return pictures;
}

void HelpPictures::newPage()
{
    m_ready.clear();
    m_readyPixels = 0;
}

QSizeF HelpPictures::intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format)
{
    const QTextImageFormat image = format.toImageFormat();
    const QImage picture = pictureOf(doc, image);
    if (picture.isNull())
        return m_fallback ? m_fallback->intrinsicSize(doc, posInDocument, format) : QSizeF();
    return QSizeF(shownSize(doc, image, picture.size()));
}

void HelpPictures::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                              const QTextFormat& format)
{
    const QTextImageFormat image = format.toImageFormat();
    const QImage picture = pictureOf(doc, image);
    if (picture.isNull()) {
        if (m_fallback)
            m_fallback->drawObject(painter, rect, doc, posInDocument, format);
        return;
    }
    // Made ready at the screen's pixels, so that a picture shows as sharp as the browser drew it.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize size = (rect.size() * ratio).toSize();
    if (size.isEmpty())
        return;
    const QString key = QStringLiteral("%1/%2x%3").arg(picture.cacheKey()).arg(size.width()).arg(size.height());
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
        const QImage scaled = size == picture.size() ? picture : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QPixmap pixmap = QPixmap::fromImage(scaled);
        pixmap.setDevicePixelRatio(ratio);
        ready = m_ready.insert(key, pixmap);
    }
    painter->drawPixmap(rect.topLeft(), *ready);
}

} // namespace tvk::app
