#include "app/shell/frmHelp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    // Each page keeps its own pictures ready, within the bound of one page.
    auto* browser = static_cast<HelpBrowser*>(m_browser);
    const auto fileOf = [browser](const QString& name) { return browser->fileOf(name); };
    HelpPictures::install(m_browser->document(), fileOf);
    connect(m_browser, &QTextBrowser::sourceChanged, this,
            [this, fileOf] { HelpPictures::install(m_browser->document(), fileOf)->newPage(); });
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
