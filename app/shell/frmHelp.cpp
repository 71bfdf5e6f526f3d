#include "app/shell/frmHelp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "app/shell/IconSet.h"
#include "platform/files/BoundedRead.h"
#include "platform/forms/Twips.h"

namespace tvk::app {

frmHelp::frmHelp(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QLatin1String(kObjectName));
    setWindowIcon(IconSet::windowIcon());
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("txtHelp"));
    m_browser->setOpenLinks(true);
    m_browser->setOpenExternalLinks(false);
    layout->addWidget(m_browser);
    resize(forms::twipsSize(9000, 9000));
}

bool frmHelp::showFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("The help file %1 cannot be opened: %2")
                         .arg(QDir::toNativeSeparators(path),
                              QFileInfo::exists(path) ? file.errorString() : QStringLiteral("the file does not exist."));
        return false;
    }
    // The browser reads a page whole: a file beyond this is no help page.
    constexpr qint64 kMaxPageBytes = 64 * files::kMiB;
    if (file.size() > kMaxPageBytes) {
        if (error)
            *error = QStringLiteral("The help file %1 cannot be opened: it is larger than %2.")
                         .arg(QDir::toNativeSeparators(path), files::boundText(kMaxPageBytes));
        return false;
    }
    file.close();
    m_file = path;
    // The help file is HTML whatever its name; pictures and links resolve beside it.
    m_browser->setSearchPaths({QFileInfo(path).absolutePath()});
    m_browser->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()), QTextDocument::HtmlResource);
    setWindowTitle(m_browser->documentTitle().isEmpty() ? QFileInfo(path).fileName() : m_browser->documentTitle());
    return true;
}

} // namespace tvk::app
