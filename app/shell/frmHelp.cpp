#include "app/shell/frmHelp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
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
#include "platform/registry/RegAccess.h"
#include "platform/wait/OffWindow.h"

namespace tvk::app {

namespace {

// A browser that reads the pages and pictures of the help folder through the one bounded reader,
// so that a pipe or a device put in a page's place is refused as it is opened, never waited on. A
// page reaches the browser in its bounded form; a picture is not decoded here: the page's picture
// handler decodes it at the size it is shown at.
class HelpBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    // The file a reference of the page shown names; empty when it names none.
    QString fileOf(const QString& name) const
    {
        const QUrl url = QUrl(name).isRelative() ? source().resolved(QUrl(name)) : QUrl(name);
        return url.isLocalFile() ? url.toLocalFile() : QString();
    }

    QVariant loadResource(int type, const QUrl& name) override
    {
        const QUrl url = name.isRelative() ? source().resolved(name) : name;
        if (!url.isLocalFile())
            return QTextBrowser::loadResource(type, name);
        const QString file = url.toLocalFile();
        if (type == QTextDocument::ImageResource) {
            // Only a mark that the picture can be read (the document keeps what it is given for
            // its life): its size comes from its header, its pixels from the picture handler.
            if (!HelpPictures::pictureSize(file).isValid())
                return {};
            QImage mark(1, 1, QImage::Format_ARGB32);
            mark.fill(Qt::transparent);
            return mark;
        }
        const int32_t language = LanguageHelper::current();
        QByteArray bytes;
        QString reason;
        if (!files::readBoundedFile(file, HelpPage::kMaxPageBytes, bytes, nullptr, &reason, language)) {
            if (type == QTextDocument::HtmlResource)
                return HelpPage::refusedPage(QFileInfo(file).fileName(), reason, language);
            return {};
        }
        if (type == QTextDocument::HtmlResource) {
            // Decoded as the page declares, and laid out in its bounded form: the pictures it names
            // at the sizes they are shown at, resolved beside the page.
            QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
            if (!decoder.isValid())
                decoder = QStringDecoder(QStringDecoder::Utf8);
            HelpPage::Options options;
            options.languageId = language;
            options.pictureSize = [url](const QString& src) {
                const QUrl picture = url.resolved(QUrl(src));
                return picture.isLocalFile() ? HelpPictures::pictureSize(picture.toLocalFile()) : QSize();
            };
            // Reading the page into its bounded form grows with the file (up to kMaxPageBytes): it
            // runs beside the window, which goes on painting meanwhile.
            return wait::offWindowThreadResult([&] { return HelpPage::bounded(decoder.decode(bytes), options); });
        }
        return bytes;
    }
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
    // Pictures of the page that stay empty frames are told of below the page.
    m_picturesNote = new QLabel(this);
    m_picturesNote->setObjectName(QStringLiteral("lblPicturesNotShown"));
    m_picturesNote->setWordWrap(true);
    m_picturesNote->setContentsMargins(6, 3, 6, 3);
    m_picturesNote->hide();
    layout->addWidget(m_picturesNote);
    // Each page keeps its own pictures ready, within the bound of one page.
    pictures();
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] { pictures()->newPage(); });
    // Esc closes the window, as it closes the program's other windows.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setObjectName(QStringLiteral("escClose"));
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    resize(forms::twipsSize(9000, 9000));
}

HelpPictures* frmHelp::pictures()
{
    auto* browser = static_cast<HelpBrowser*>(m_browser);
    HelpPictures* handler =
        HelpPictures::install(m_browser->document(), [browser](const QString& name) { return browser->fileOf(name); });
    if (handler != m_boundPictures) {
        m_boundPictures = handler;
        connect(handler, &HelpPictures::notShownChanged, this, &frmHelp::showPicturesNote);
        showPicturesNote(handler->notShown());
    }
    return handler;
}

void frmHelp::showPicturesNote(int notShown)
{
    if (notShown <= 0) {
        m_picturesNote->hide();
        return;
    }
    const bool german = LanguageHelper::current() != 9;
    m_picturesNote->setText(
        notShown == 1 ? (german ? QStringLiteral("Ein Bild dieser Seite wird nicht gezeigt: es ist zu groß, um es für eine Seite zu "
                                                 "dekodieren.")
                                : QStringLiteral("1 picture of this page is not shown: it is too large to decode for one page."))
                      : (german ? QStringLiteral("%1 Bilder dieser Seite werden nicht gezeigt: sie sind zu groß, um sie für eine "
                                                 "Seite zu dekodieren.")
                                : QStringLiteral("%1 pictures of this page are not shown: they are too large to decode for one "
                                                 "page."))
                            .arg(notShown));
    m_picturesNote->show();
}

bool frmHelp::showFile(const QString& path, QString* error)
{
    // Checked by reading it as the browser will, so that the reason is told here.
    QByteArray page;
    QString reason;
    const int32_t language = LanguageHelper::current();
    if (!files::readBoundedFile(path, HelpPage::kMaxPageBytes, page, nullptr, &reason, language)) {
        if (error) {
            const bool german = language != 9;
            const QString why = !QFileInfo::exists(path)
                ? (german ? QStringLiteral("die Datei gibt es nicht.") : QStringLiteral("the file does not exist."))
                : reason.left(1).toLower() + reason.mid(1) + QLatin1Char('.');
            *error = (german ? QStringLiteral("Die Hilfedatei %1 kann nicht geöffnet werden: %2")
                             : QStringLiteral("The help file %1 cannot be opened: %2"))
                         .arg(QDir::toNativeSeparators(path), why);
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
