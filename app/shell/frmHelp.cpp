#include "app/shell/frmHelp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QStringDecoder>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "app/shell/HelpPage.h"
#include "app/shell/HelpPictures.h"
#include "app/shell/IconSet.h"
#include "platform/files/BoundedRead.h"
#include "platform/forms/Twips.h"

namespace tvk::app {

namespace {

// The browser reads a page whole: a file beyond this is no help page.
constexpr qint64 kMaxPageBytes = 64 * files::kMiB;

// A browser that reads the pages and pictures of the help folder through the one bounded reader,
// so that a pipe or a device put in a page's place is refused as it is opened, never waited on.
class HelpBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl& name) override
    {
        const QUrl url = name.isRelative() ? source().resolved(name) : name;
        if (!url.isLocalFile())
            return QTextBrowser::loadResource(type, name);
        // A picture is read and decoded once, however many references name it (the query of
        // "p.png?2" names the same file as "p.png").
        const QString file = url.toLocalFile();
        if (type == QTextDocument::ImageResource) {
            if (const auto it = m_pictures.constFind(file); it != m_pictures.cend())
                return *it;
        }
        QByteArray bytes;
        if (!files::readBoundedFile(file, kMaxPageBytes, bytes))
            return {};
        if (type == QTextDocument::ImageResource) {
            const QImage picture = QImage::fromData(bytes);
            m_pictures.insert(file, picture);
            return picture;
        }
        if (type == QTextDocument::HtmlResource) {
            // Decoded as the page declares, and laid out with its tables nested within the bound.
            QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
            if (!decoder.isValid())
                decoder = QStringDecoder(QStringDecoder::Utf8);
            return HelpPage::bounded(decoder.decode(bytes));
        }
        return bytes;
    }

private:
    QHash<QString, QImage> m_pictures;
};

} // namespace

frmHelp::frmHelp(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QLatin1String(kObjectName));
    setWindowIcon(IconSet::windowIcon());
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_browser = new HelpBrowser(this);
    m_browser->setObjectName(QStringLiteral("txtHelp"));
    m_browser->setOpenLinks(true);
    m_browser->setOpenExternalLinks(false);
    layout->addWidget(m_browser);
    // Each page keeps its own pictures ready, within the bound of one page.
    HelpPictures::install(m_browser->document());
    connect(m_browser, &QTextBrowser::sourceChanged, this,
            [this] { HelpPictures::install(m_browser->document())->newPage(); });
    // Esc closes the window, as it closes the program's other windows.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setObjectName(QStringLiteral("escClose"));
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    resize(forms::twipsSize(9000, 9000));
}

bool frmHelp::showFile(const QString& path, QString* error)
{
    // Checked by reading it as the browser will, so that the reason is told here.
    QByteArray page;
    QString reason;
    if (!files::readBoundedFile(path, kMaxPageBytes, page, nullptr, &reason)) {
        if (error) {
            const QString why = !QFileInfo::exists(path) ? QStringLiteral("the file does not exist.")
                                                         : reason.left(1).toLower() + reason.mid(1) + QLatin1Char('.');
            *error = QStringLiteral("The help file %1 cannot be opened: %2").arg(QDir::toNativeSeparators(path), why);
        }
        return false;
    }
    m_file = path;
    // The help file is HTML whatever its name; pictures and links resolve beside it.
    m_browser->setSearchPaths({QFileInfo(path).absolutePath()});
    m_browser->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()), QTextDocument::HtmlResource);
    setWindowTitle(m_browser->documentTitle().isEmpty() ? QFileInfo(path).fileName() : m_browser->documentTitle());
    return true;
}

} // namespace tvk::app
