#include "ext/iolink/iodd/IoddFolder.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMetaObject>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <memory>
#include <QSet>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include "ext/iolink/iodd/IoddXml.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/WholeFile.h"
#include "platform/forms/FileDialogs.h"
#include "platform/forms/MsgBox.h"
#include "platform/paths/AppPaths.h"
#include "platform/registry/RegAccess.h"
#include "platform/wait/OffWindow.h"

namespace tvk::iolink {

namespace {

QString& folderOverride()
{
    static QString folder;
    return folder;
}

QString withSlash(QString f)
{
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

#if LIBXML_VERSION >= 21200
using XmlErrorArg = const xmlError*;
#else
using XmlErrorArg = xmlErrorPtr;
#endif

struct ValidationErrors {
    QString first;
    int line = 0;
    int column = 0;
};

void collectError(void* context, XmlErrorArg error)
{
    auto* errors = static_cast<ValidationErrors*>(context);
    if (!errors->first.isEmpty() || !error)
        return;
    errors->first = QString::fromUtf8(error->message ? error->message : "error").trimmed();
    errors->line = error->line;
    errors->column = error->int2;
}

// Schemas may include further schema files beside them; nothing is fetched from the network.
xmlExternalEntityLoader g_defaultLoader = nullptr;
xmlParserInputPtr localOnlyLoader(const char* url, const char* id, xmlParserCtxtPtr context)
{
    const QString u = QString::fromUtf8(url ? url : "");
    if (u.contains(QLatin1String("://")) && !u.startsWith(QLatin1String("file://")))
        return nullptr;
    return g_defaultLoader ? g_defaultLoader(url, id, context) : nullptr;
}

QString lineOf(const QByteArray& bytes, int line, int* filePos)
{
    int current = 1;
    qsizetype start = 0;
    while (current < line) {
        const qsizetype nl = bytes.indexOf('\n', start);
        if (nl < 0)
            break;
        start = nl + 1;
        ++current;
    }
    qsizetype end = bytes.indexOf('\n', start);
    if (end < 0)
        end = bytes.size();
    *filePos = static_cast<int>(start);
    return QString::fromUtf8(bytes.mid(start, end - start)).trimmed();
}

} // namespace

QString ioddFolder()
{
    if (!folderOverride().isEmpty())
        return withSlash(folderOverride());
    // The import writes here: the user's data folder, never the installation, writable or not.
    const QString folder = withSlash(paths::userDataFolder()) + QStringLiteral("IOLink/");
    adoptFolderBesideProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/IOLink/"), folder);
    return folder;
}

bool adoptFolderBesideProgram(const QString& beside, const QString& folder)
{
    // Earlier versions kept the folder beside the program; its files are taken over once, before
    // the data folder has an IODD folder of its own, and the folder beside the program is left as
    // it is. The copy lands under a temporary name and becomes the folder only when every file was
    // copied, so a copy cut short leaves no folder that lacks some of them.
    if (QFileInfo::exists(folder) || !QFileInfo(beside).isDir())
        return false;
    const QString target = QDir::cleanPath(folder);
    QDir partial(target + QStringLiteral(".part"));
    partial.removeRecursively();
    if (!QDir().mkpath(partial.path()))
        return false;
    const QFileInfoList files = QDir(beside).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Readable);
    for (const QFileInfo& file : files) {
        if (!QFile::copy(file.filePath(), partial.filePath(file.fileName()))) {
            partial.removeRecursively();
            return false;
        }
    }
    if (!QDir().rename(partial.path(), target)) {
        partial.removeRecursively();
        return false;
    }
    return true;
}

void setIoddFolder(const QString& folder) { folderOverride() = folder; }

namespace {

QString& shippedOverride()
{
    static QString folder;
    return folder;
}

} // namespace

QString shippedIoddFolder()
{
    if (!shippedOverride().isEmpty())
        return withSlash(shippedOverride());
    return withSlash(paths::programFolder()) + QStringLiteral("IOLink/");
}

void setShippedIoddFolder(const QString& folder) { shippedOverride() = folder; }

QString parseErrorText(const QString& path, const QString& reason, const QString& source, uint32_t code, int filePos,
                       int line, int linePos)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    return QStringLiteral("Error parsing descriptions! '%1%2'\nXML parsing error: %3 %4\nErrorcode: 0x%5 Filepos: %6, Line %7 Linepos %8\n")
        .arg(info.completeBaseName(), suffix, reason, source.left(qMax(linePos, 0)))
        .arg(QString::number(code, 16).toUpper())
        .arg(filePos)
        .arg(line)
        .arg(linePos);
}

QString ValidateIodd(const QString& path, const QString& folder)
{
    xml::Document doc;
    if (!doc.load(path))
        return QStringLiteral("Cant access IODD");
    const xml::Node root = doc.documentElement();
    if (!root)
        return QStringLiteral("Error: Cannot access root element.");
    const QString location = xsiAttribute(root, QStringLiteral("schemaLocation"));
    QString schema;
    if (location.contains(kSchema101)) {
        schema = kSchema101;
    } else if (location.contains(kSchema11)) {
        schema = kSchema11;
    } else {
        return QStringLiteral("Error: unknown Schema: ") + location;
    }
    const QString schemaPath = withSlash(folder) + schema;
    if (!QFileInfo(schemaPath).isFile()) {
        // The schema's place in the file names no place on this machine: the user is told the
        // folder the schema file belongs in.
        return QStringLiteral("Error: Can't read IO-Link Schema: ") + location
            + QStringLiteral("\nThe schema file %1 belongs in the folder %2, which does not hold it.")
                  .arg(schema, QDir::toNativeSeparators(withSlash(folder)));
    }

    // The document is read from memory: entities are not expanded, no document type is loaded and
    // nothing is fetched from the network.
    QByteArray docBytes;
    if (!files::readBoundedFile(path, xml::kMaxFileBytes, docBytes))
        return QStringLiteral("Cant access IODD");
    constexpr int options = XML_PARSE_NONET | XML_PARSE_NOWARNING;

    ValidationErrors errors;
    g_defaultLoader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(localOnlyLoader);
    const QByteArray schemaName = QFile::encodeName(schemaPath);
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(schemaName.constData());
    xmlSchemaSetParserStructuredErrors(parser, collectError, &errors);
    xmlSchemaPtr compiled = parser ? xmlSchemaParse(parser) : nullptr;
    xmlSchemaFreeParserCtxt(parser);
    xmlSetExternalEntityLoader(g_defaultLoader);
    if (!compiled) {
        const QString reason = errors.first;
        return QStringLiteral("Error: Can't read IO-Link Schema: ") + location
            + (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QStringLiteral(")"))
            + QStringLiteral("\nSchema file: %1").arg(QDir::toNativeSeparators(schemaPath));
    }
    errors = {};
    xmlDocPtr parsed = xmlReadMemory(docBytes.constData(), static_cast<int>(docBytes.size()), nullptr, nullptr, options);
    int rc = -1;
    if (parsed) {
        xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(compiled);
        xmlSchemaSetValidStructuredErrors(valid, collectError, &errors);
        rc = xmlSchemaValidateDoc(valid, parsed);
        xmlSchemaFreeValidCtxt(valid);
        xmlFreeDoc(parsed);
    }
    xmlSchemaFree(compiled);
    if (rc == 0)
        return {};
    int filePos = 0;
    const QString source = lineOf(docBytes, errors.line, &filePos);
    return parseErrorText(path, errors.first.isEmpty() ? QStringLiteral("not valid") : errors.first, source,
                          0xC00CE000u + static_cast<uint32_t>(rc > 0 ? rc & 0xFFF : 1), filePos, errors.line,
                          errors.column);
}

namespace {

// Copies a file into the IODD folder. The copy is written beside its target and takes the
// target's place only once it is whole, so an installed file of the same name survives a copy
// that fails. A picture is a file the import can make anew: it is replaced whole, without waiting
// for the disk (the IODD itself waits). False with the reason when the copy was not made.
bool installIntoIoddFolder(const QString& from, const QString& to, QString* reason,
                           files::Durability durability = files::Durability::Durable)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *reason = in.errorString();
        return false;
    }
    files::WholeFile out(to, durability);
    // The import clears the folder's stale temporary files once and syncs the folder once after
    // the last copy: each copy doing both listed the whole folder (a thousand pictures took 5 s).
    out.setClearStale(false);
    out.setSyncFolder(false);
    if (!out.open()) {
        *reason = out.errorString();
        return false;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(64 * 1024);
        if (chunk.isEmpty() || !out.write(chunk)) {
            *reason = chunk.isEmpty() ? in.errorString() : out.errorString();
            out.cancel();   // the unfinished copy is dropped, the installed file stays
            return false;
        }
    }
    if (!out.commit()) {
        *reason = out.errorString();
        return false;
    }
    return true;
}

} // namespace

bool isPictureName(const QString& name)
{
    const QByteArray suffix = QFileInfo(name).suffix().toLower().toLatin1();
    return !suffix.isEmpty() && QImageReader::supportedImageFormats().contains(suffix);
}

QImage loadPicture(const QString& path)
{
    if (!files::isBoundedFile(path, kMaxPictureBytes))
        return {};
    QImageReader reader(path);
    return reader.read();
}

QString importIoddFile(const QString& path, const QString& folder, const ImportProgress& progress)
{
    const QFileInfo source(path);
    // The IODD takes its own name in the folder: a name that is not an IODD's would replace the
    // standard definitions or hide among the schemas.
    if (source.fileName().compare(kStandardDefinitions, Qt::CaseInsensitive) == 0
        || source.suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("Error: '%1' is not imported: an IODD file of the folder is named \"*.xml\", and \"%2\" is the "
                              "name of the standard definitions.")
            .arg(source.fileName(), kStandardDefinitions);
    const QString error = ValidateIodd(path, folder);
    if (!error.isEmpty())
        return error;
    const QString target = withSlash(folder);
    QDir().mkpath(target);
    QStringList failures;
    // What is copied, the IODD first: each file from where it is to its name in the folder.
    std::vector<std::pair<QString, QString>> copies{{source.absoluteFilePath(), source.fileName()}};
    auto copyReplacing = [&](const QString& from, const QString& name) { copies.emplace_back(from, name); };

    xml::Document doc;
    if (doc.load(path)) {
        const IoddSelector my = IoddSelector::forDocument(doc);
        const QString sourceFolder = source.absolutePath();
        // A picture is copied only when the IODD names a plain picture file beside itself; one that
        // is missing there is skipped, any other name is refused. Each name is looked at once, however
        // many variants name it as their icon or symbol.
        QSet<QString> seen;
        const QList<QByteArray> pictureSuffixes = QImageReader::supportedImageFormats();
        // The pictures refused, by reason in the order the reasons came.
        std::vector<std::pair<QString, QStringList>> refused;
        auto copyPicture = [&](const QString& name) {
            if (name.isEmpty() || seen.contains(name))
                return;
            seen.insert(name);
            auto refuse = [&](const QString& why) {
                auto it = std::find_if(refused.begin(), refused.end(), [&](const auto& r) { return r.first == why; });
                if (it == refused.end())
                    it = refused.insert(refused.end(), {why, {}});
                it->second << name;
            };
            if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':'))
                || name == QLatin1String(".") || name == QLatin1String(".."))
                return refuse(QStringLiteral("it is no plain file name beside the IODD"));
            if (!pictureSuffixes.contains(QFileInfo(name).suffix().toLower().toLatin1()))
                return refuse(QStringLiteral("it is no picture file"));
            const QString from = paths::resolveInside(sourceFolder, name);
            // A link beside the IODD that leads out of its folder (to a device file, say) or nowhere
            // is named; only a picture that is not there at all is passed over.
            if (from.isEmpty() && QFileInfo(QDir(sourceFolder).filePath(name)).isSymLink())
                return refuse(QStringLiteral("it is a link that leads out of the IODD's folder or nowhere"));
            if (from.isEmpty() || !QFileInfo::exists(from))
                return;
            QString why;
            if (!files::isBoundedFile(from, kMaxPictureBytes, &why))
                return refuse(why);
            copyReplacing(from, name);
        };
        const xml::Node root = doc.asNode();
        if (const xml::Node logo = my.one(root, QStringLiteral("my:IODevice/my:ProfileBody/my:DeviceIdentity/my:VendorLogo")))
            copyPicture(logo.attribute(QStringLiteral("name")));
        for (const xml::Node& variant :
             my.all(root, QStringLiteral("my:IODevice/my:ProfileBody/my:DeviceIdentity/my:DeviceVariantCollection/my:DeviceVariant"))) {
            if (variant.hasAttribute(QStringLiteral("deviceIcon")))
                copyPicture(variant.attribute(QStringLiteral("deviceIcon")));
            if (variant.hasAttribute(QStringLiteral("deviceSymbol")))
                copyPicture(variant.attribute(QStringLiteral("deviceSymbol")));
        }
        // A few refusals each on its line; many of one reason in one line that names the first of
        // them and counts the rest, so that the message stays a few lines long.
        constexpr int kNamed = 5;
        for (const auto& [why, names] : refused) {
            if (names.size() <= kNamed) {
                for (const QString& name : names)
                    failures << QStringLiteral("Error: The IODD names '%1' as a picture; it was not copied: %2.").arg(name, why);
                continue;
            }
            QStringList first;
            for (int i = 0; i < kNamed; ++i)
                first << QLatin1Char('\'') + names[i] + QLatin1Char('\'');
            failures << QStringLiteral("Error: The IODD names %1 pictures that were not copied, each because %2: %3 and %4 more.")
                            .arg(names.size())
                            .arg(why, first.join(QStringLiteral(", ")))
                            .arg(names.size() - kNamed);
        }
    }
    // The copies, each whole or not at all; the folder's stale temporary files cleared before them
    // and its entries synced after them, once for the import.
    files::removeStaleTemporaries(target);
    const int total = int(copies.size());
    QStringList copyFailures;
    for (int i = 0; i < total; ++i) {
        const auto& [from, name] = copies[size_t(i)];
        const QString to = target + name;
        QString reason;
        const files::Durability durability = i == 0 ? files::Durability::Durable : files::Durability::Cache;
        if (QFileInfo(from).absoluteFilePath() != QFileInfo(to).absoluteFilePath()
            && !installIntoIoddFolder(from, to, &reason, durability))
            copyFailures << QStringLiteral("Error: Can't copy '%1' into the IODD folder: %2").arg(name, reason);
        if (progress)
            progress(i + 1, total);
    }
    files::syncFolder(target);
    return (copyFailures + failures).join(QLatin1Char('\n'));
}

QProgressDialog* startImport(QWidget* owner, const QString& path, const QString& folder)
{
    const bool german = LanguageHelper::current() == 7;
    auto* dialog = new QProgressDialog(owner);
    dialog->setObjectName(QStringLiteral("dlgImportProgress"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Import Devicedescription"));
    dialog->setLabelText(german ? QStringLiteral("Die Gerätebeschreibung %1 wird mit ihren Bildern in den IODD-Ordner kopiert ...")
                                      .arg(QFileInfo(path).fileName())
                                : QStringLiteral("Copying the device description %1 and its pictures into the IODD folder ...")
                                      .arg(QFileInfo(path).fileName()));
    // Each copy is whole or not at all and the IODD comes first: the import runs to its end.
    dialog->setCancelButton(nullptr);
    dialog->setRange(0, 0);
    dialog->setMinimumDuration(0);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
    // The copies run on a thread of their own; the window shows their progress and keeps answering.
    // The thread holds nothing of the window: closing it lets the copies end and drops the outcome.
    // The progress goes to the window one step at a time: a step is posted only when the one before
    // was shown, so that a thousand quick copies are not a thousand updates waiting in the window's
    // queue (a modal dialog's update also runs the window's events).
    struct Progress {
        std::atomic<int> done{0};
        std::atomic<int> total{0};
        std::atomic<bool> posted{false};
    };
    auto result = std::make_shared<QString>();
    auto step = std::make_shared<Progress>();
    QPointer<QProgressDialog> shown(dialog);
    QThread* worker = QThread::create([path, folder, result, shown, step] {
        *result = importIoddFile(path, folder, [shown, step](int done, int total) {
            step->total.store(total);
            step->done.store(done);
            if (step->posted.exchange(true))
                return;
            QMetaObject::invokeMethod(
                qApp,
                [shown, step] {
                    step->posted.store(false);
                    if (shown) {
                        shown->setMaximum(step->total.load());
                        shown->setValue(step->done.load());
                    }
                },
                Qt::QueuedConnection);
        });
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    QObject::connect(worker, &QThread::finished, dialog, [dialog, result] {
        QWidget* parent = dialog->parentWidget();
        dialog->close();
        if (!result->isEmpty())
            forms::MsgBox::show(parent, *result, QStringLiteral("Error"), forms::MsgBox::Icon::Critical);
    });
    worker->start();
    return dialog;
}

void runBesideWindow(QWidget* owner, const QString& objectName, const QString& label,
                     const std::function<void(const ImportProgress& progress)>& work)
{
    if (!wait::onWindowThread()) {
        work({});
        return;
    }
    QPointer<QProgressDialog> dialog;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        dialog = new QProgressDialog(owner);
        dialog->setObjectName(objectName);
        dialog->setWindowTitle(QStringLiteral("IO-Link"));
        dialog->setLabelText(label);
        dialog->setCancelButton(nullptr);
        dialog->setRange(0, 0);
        // Not modal: the user's input waits anyway, and a modal dialog's update would run it.
        dialog->setWindowModality(Qt::NonModal);
        dialog->setMinimumDuration(kProgressAfterMs);
    }
    // As the import's: a step is posted only when the one before was shown.
    struct Progress {
        std::atomic<int> done{0};
        std::atomic<int> total{0};
        std::atomic<bool> posted{false};
    };
    auto step = std::make_shared<Progress>();
    const ImportProgress progress = [dialog, step](int done, int total) {
        step->total.store(total);
        step->done.store(done);
        if (!dialog || step->posted.exchange(true))
            return;
        QMetaObject::invokeMethod(
            qApp,
            [dialog, step] {
                step->posted.store(false);
                if (dialog && step->total.load() > 0) {
                    dialog->setMaximum(step->total.load());
                    dialog->setValue(step->done.load());
                }
            },
            Qt::QueuedConnection);
    };
    struct Dialog {
        QPointer<QProgressDialog>& shown;
        ~Dialog() { delete shown.data(); }
    } closed{dialog};
    wait::offWindowThread([&] { work(progress); });
}

void ImportDeviceDescription(QWidget* owner)
{
    const QString path = forms::getOpenFileName(owner, QStringLiteral("Import Devicedescription"),
                                                QStringLiteral("IO-Link description (*.xml)"));
    if (path.isEmpty())
        return;
    startImport(owner, path, ioddFolder());
}

} // namespace tvk::iolink
