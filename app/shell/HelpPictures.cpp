#include "app/shell/HelpPictures.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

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

// The bytes of a picture as its decoder reads them; once stop is set, a read fails, so that a
// decoding under way ends at once.
class StoppableBuffer : public QBuffer {
public:
    StoppableBuffer(QByteArray* bytes, const std::atomic<bool>& stop) : QBuffer(bytes), m_stop(stop) {}

protected:
    qint64 readData(char* data, qint64 maxSize) override { return m_stop ? -1 : QBuffer::readData(data, maxSize); }

private:
    const std::atomic<bool>& m_stop;
};

// The picture in the file decoded at size: a decoder that can decode at a smaller size does, the
// others decode it whole and it is scaled; only the picture at size is kept.
QImage decodedAt(const QString& file, const QSize& size, const std::atomic<bool>& stop)
{
    QByteArray bytes;
    if (!files::readBoundedFile(file, HelpPictures::kMaxPictureBytes, bytes))
        return {};
    StoppableBuffer buffer(&bytes, stop);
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

// The pictures of a page decoded one after the other on a thread of its own (started with the first),
// each handed to the window's thread when it is ready.
class HelpPictures::Decoder {
public:
    struct Job {
        quint64 page = 0;
        QString key;
        QString file;
        QSize size;
        qreal ratio = 1;
    };

    explicit Decoder(HelpPictures* owner) : m_owner(owner) {}
    ~Decoder() { stop(); }

    void add(Job job)
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        m_wake.notify_one();
    }

    // The jobs of the pages before are dropped.
    void dropBefore(quint64 page)
    {
        std::lock_guard lock(m_mutex);
        m_jobs.erase(std::remove_if(m_jobs.begin(), m_jobs.end(), [page](const Job& j) { return j.page < page; }), m_jobs.end());
    }

    // Ends the thread: the jobs waiting are dropped and a decoding under way ends at its next read.
    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_owner = nullptr;
            m_stopped = true;
            m_jobs.clear();
        }
        m_stop = true;
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void run()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopped || !m_jobs.empty(); });
                if (m_stopped)
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            const QImage picture = decodedAt(job.file, job.size, m_stop);
            // Handed over while the owner is known to live: it forgets the owner under the lock
            // before it goes, and an event posted to it is dropped with it.
            std::lock_guard lock(m_mutex);
            if (HelpPictures* owner = m_owner)
                QMetaObject::invokeMethod(
                    owner, [owner, job, picture] { owner->decoded(job.page, job.key, picture, job.ratio); }, Qt::QueuedConnection);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    HelpPictures* m_owner;
    bool m_stopped = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

HelpPictures::HelpPictures(QTextObjectInterface* fallback, QObject* parent) : QObject(parent), m_fallback(fallback) {}

HelpPictures::~HelpPictures()
{
    if (m_decoder)
        m_decoder->stop();
}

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
    m_pending.clear();
    m_decodedPixels = 0;
    ++m_page;
    if (m_decoder)
        m_decoder->dropBefore(m_page);
    if (!m_notShown.isEmpty()) {
        m_notShown.clear();
        emit notShownChanged(0);
    }
}

void HelpPictures::notShownOf(const QString& file)
{
    if (m_notShown.contains(file))
        return;
    m_notShown.insert(file);
    emit notShownChanged(int(m_notShown.size()));
}

void HelpPictures::decoded(quint64 page, const QString& key, const QImage& picture, qreal ratio)
{
    if (page != m_page || !m_pending.remove(key))
        return;   // of a page shown before
    if (picture.isNull())
        notShownOf(key.mid(key.indexOf(u'/') + 1));   // refused by the reader, or no picture after all
    QPixmap pixmap = QPixmap::fromImage(picture);
    pixmap.setDevicePixelRatio(ratio);
    m_ready.insert(key, pixmap);
    // The page is drawn again, now with the picture.
    if (auto* layout = qobject_cast<QAbstractTextDocumentLayout*>(parent()))
        emit layout->update();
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
    const auto frame = [&] {
        // An empty frame where the picture stands: while it is decoded, or past what one page decodes
        // and keeps ready.
        painter->save();
        painter->setPen(QPen(Qt::gray, 0, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
        painter->restore();
    };
    const auto ready = m_ready.constFind(key);
    if (ready != m_ready.cend()) {
        if (ready->isNull())
            frame();   // a picture that could not be decoded
        else
            painter->drawPixmap(rect.topLeft(), *ready);
        return;
    }
    frame();
    if (m_pending.contains(key))
        return;
    const QSize own = ownSize(file);
    const qint64 pixels = qint64(size.width()) * size.height();
    const qint64 decoding = qint64(own.width()) * own.height();
    if (m_readyPixels + pixels > kMaxReadyPixels || m_decodedPixels + decoding > kMaxDecodedPixels) {
        notShownOf(file);
        return;
    }
    m_readyPixels += pixels;
    m_decodedPixels += decoding;
    m_pending.insert(key);
    if (!m_decoder)
        m_decoder = std::make_shared<Decoder>(this);
    m_decoder->add({m_page, key, file, size, ratio});
}

} // namespace tvk::app
