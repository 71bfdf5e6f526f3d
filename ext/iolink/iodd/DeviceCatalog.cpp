/*
 * Builds the device list by reading IODD files from one or two folders, and later parses a single
 * entry in full on request. Loading lists the file names first, then turns each usable document
 * into one entry per named variant. Two vectors run in parallel, the entries and the folder index
 * of each, so they must change together. A lookup by identifiers loads the list if needed, then
 * hands the first match to the full parse, which works on a copy and replaces the caller's
 * description only on success.
 */
#include "ext/iolink/iodd/DeviceCatalog.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include "ext/iolink/iodd/Encodings.h"
#include "ext/iolink/iodd/IoddFolder.h"
#include "ext/iolink/iodd/IoddParser.h"
#include "ext/iolink/iodd/IoddXml.h"
#include "ext/iolink/master/NumberText.h"
#include "platform/paths/AppPaths.h"
#include "platform/registry/RegAccess.h"

namespace tvk::iolink {

namespace {

// Only the vendor, the product name and the two length codes are set: deviceId stays 0 and
// fileName empty, so FindByIds can never return this entry.
IOLINKDEVICEDESCRIPTION standardEntry(const char* product, uint8_t in, uint8_t out)
{
    IOLINKDEVICEDESCRIPTION d;
    d.vendorName = QStringLiteral("Std-I/O");
    d.productName = QString::fromLatin1(product);
    d.vendorId = kStdIoVendorId;
    d.pdInLengthCode = in;
    d.pdOutLengthCode = out;
    return d;
}

// A picture named by the IODD: its path in the folder, or empty for a name that leaves it.
QString picturePath(const QString& folder, const QString& name)
{
    if (name.isEmpty())
        return {};
    return paths::resolveInside(folder, name);
}

} // namespace

// An explicit folder is used alone. Otherwise the IODD folder comes first, and that order decides
// which of two files with the same name loadHere keeps. Either way m_folders is never empty, which
// folder() and folderOf rely on when they take the front.
DeviceCatalog::DeviceCatalog(const QString& folder)
{
    const auto withSlash = [](QString f) {
        if (!f.endsWith(QLatin1Char('/')))
            f += QLatin1Char('/');
        return f;
    };
    if (!folder.isEmpty()) {
        m_folders = {withSlash(folder)};
        return;
    }
    m_folders = {withSlash(ioddFolder())};
    const QString shipped = withSlash(shippedIoddFolder());
    if (QDir(shipped).absolutePath() != QDir(m_folders.front()).absolutePath())
        m_folders.push_back(shipped);
}

QString DeviceCatalog::folderOf(size_t entry) const
{
    return entry < m_entryFolder.size() ? m_folders[m_entryFolder[entry]] : m_folders.front();
}

std::vector<IOLINKDEVICEDESCRIPTION> DeviceCatalog::readEntries(const xml::Document& doc, const QString& fileName,
                                                                const QString& folder)
{
    std::vector<IOLINKDEVICEDESCRIPTION> out;
    appendEntries(doc, fileName, folder, out);
    return out;
}

// The checks come first and the entries last: out grows only in the loop over the variants, so
// each earlier return leaves it untouched and yields 0. A document that fails on its identity,
// profile, cycle time, lengths or family is thus dropped as a whole, never halfway.
size_t DeviceCatalog::appendEntries(const xml::Document& doc, const QString& fileName, const QString& folder,
                                    std::vector<IOLINKDEVICEDESCRIPTION>& out)
{
    const size_t before = out.size();
    const IoddSelector my = IoddSelector::forDocument(doc);
    const xml::Node root = doc.asNode();
    if (!my.one(root, QStringLiteral("my:IODevice")))
        return out.size() - before;
    // Each file starts from an empty description: nothing carries over from the file before.
    IOLINKDEVICEDESCRIPTION d;
    d.fileName = fileName;
    const xml::Node identity = my.one(root, QStringLiteral("my:IODevice/my:ProfileBody/my:DeviceIdentity"));
    if (!identity || !identity.hasAttribute(QStringLiteral("vendorId")) || !identity.hasAttribute(QStringLiteral("deviceId")))
        return out.size() - before;
    d.vendorId = static_cast<uint32_t>(ParseNumberText(identity.attribute(QStringLiteral("vendorId"))));
    d.deviceId = static_cast<uint32_t>(ParseNumberText(identity.attribute(QStringLiteral("deviceId"))));
    d.vendorName = identity.attribute(QStringLiteral("vendorName"));
    if (const xml::Node logo = my.one(identity, QStringLiteral("my:VendorLogo")))
        d.vendorLogoPath = picturePath(folder, logo.attribute(QStringLiteral("name")));

    const xml::Node profile = my.one(root, QStringLiteral("my:IODevice/my:CommNetworkProfile"));
    if (!profile)
        return out.size() - before;
    const auto revision = revisionByte(profile.attribute(QStringLiteral("iolinkRevision")));
    if (!revision)
        return out.size() - before;
    d.ioLinkRevision = *revision;
    const xml::Node physical = my.one(profile, QStringLiteral("my:TransportLayers/my:PhysicalLayer"));
    if (!physical)
        return out.size() - before;
    const bool sio = physical.attribute(QStringLiteral("sioSupported")) == QLatin1String("true");
    const QString cycle = physical.attribute(QStringLiteral("minCycleTime"));
    if (cycle.isEmpty())
        return out.size() - before;
    const auto cycleCode = minCycleTimeCodeOfText(cycle);
    if (!cycleCode)
        return out.size() - before;   // no unsigned number, or 544 ms and more, which have no code
    d.minCycleTimeCode = *cycleCode;

    const QString function = QStringLiteral("my:IODevice/my:ProfileBody/my:DeviceFunction/");
    // A single variable of the device's own is enough. Without one, the references to standard
    // variables decide, and it takes more than three: three give 0, four give 1.
    if (!my.all(root, function + QStringLiteral("my:VariableCollection/my:Variable")).empty())
        d.isduSupported = 1;
    else
        d.isduSupported = my.all(root, function + QStringLiteral("my:VariableCollection/my:StdVariableRef")).size() > 3 ? 1 : 0;

    const xml::NodeList processData = my.all(root, function + QStringLiteral("my:ProcessDataCollection/my:ProcessData"));
    if (!processData.empty()) {
        // Each element name is paired with the field its code goes to. A direction the file lacks
        // keeps code 0, without the SIO flag; an input of 32 bits with SIO gives 0x83 | 0x40 =
        // 0xC3.
        for (const auto& [element, code] : {std::pair{"my:ProcessDataIn", &d.pdInLengthCode}, std::pair{"my:ProcessDataOut", &d.pdOutLengthCode}}) {
            const xml::Node direction = my.one(processData.front(), QLatin1String(element));
            if (!direction)
                continue;
            const auto length = processDataLengthCode(ParseNumberText(direction.attribute(QStringLiteral("bitLength"))), sio);
            if (!length)
                return out.size() - before;   // more than 256 bits have no length code
            *code = *length;
        }
    }

    const xml::Node family = my.one(identity, QStringLiteral("my:DeviceFamily"));
    if (!family)
        return out.size() - before;
    // The texts are read once; every variant's name is looked up by its identifier.
    const TextTable texts(my.all(root, QStringLiteral("my:IODevice/my:ExternalTextCollection/my:PrimaryLanguage/my:Text")));
    d.deviceFamily = texts.lookup(family.attribute(QStringLiteral("textId")));

    // One description serves all variants and push_back copies it, so whatever differs between
    // them is set again on each pass. A variant without a name element, or with an empty name
    // text, adds no entry, so the count returned may be lower than the number of variants.
    for (const xml::Node& variant : my.all(identity, QStringLiteral("my:DeviceVariantCollection/my:DeviceVariant"))) {
        // Each variant names its own pictures; one without them has none.
        d.deviceIconPath = picturePath(folder, variant.attribute(QStringLiteral("deviceIcon")));
        d.deviceSymbolPath = picturePath(folder, variant.attribute(QStringLiteral("deviceSymbol")));
        xml::Node name = my.one(variant, QStringLiteral("my:ProductName"));
        if (!name)
            name = my.one(variant, QStringLiteral("my:Name"));
        if (!name)
            continue;
        d.productName = texts.lookup(name.attribute(QStringLiteral("textId")));
        if (!d.productName.isEmpty())
            out.push_back(d);
    }
    return out.size() - before;
}

void DeviceCatalog::LoadCatalog(const std::function<void(int done, int total)>& progress)
{
    // The catalogue grows with the folder (a single IODD may hold ten megabytes): it is read beside
    // the window, which shows how far it got.
    if (!besideWindow) {
        loadHere(progress);
        return;
    }
    const bool german = LanguageHelper::current() == 7;
    runBesideWindow(messageOwner, QStringLiteral("dlgCatalogProgress"),
                    german ? QStringLiteral("Die Gerätebeschreibungen des IODD-Ordners werden gelesen ...")
                           : QStringLiteral("Reading the device descriptions of the IODD folder ..."),
                    [this, &progress](const ImportProgress& shown) {
                        loadHere([&](int done, int total) {
                            // Empty when runBesideWindow was called off the window's thread and
                            // ran the work in place.
                            if (shown)
                                shown(done, total);
                            if (progress)
                                progress(done, total);
                        });
                    });
}

void DeviceCatalog::loadHere(const std::function<void(int done, int total)>& progress)
{
    // Set before the reading, so that an empty or missing folder still counts as loaded and
    // FindByIds does not scan it again on every call.
    catalogLoaded = true;
    catalog.clear();
    m_entryFolder.clear();
    catalog.push_back(standardEntry("dig in", 1, 0));
    catalog.push_back(standardEntry("dig out", 0, 1));
    // The standard entries come from no file but need a folder index too: m_entryFolder[i] must
    // belong to catalog[i].
    m_entryFolder.assign(catalog.size(), 0);
    // The files of every folder first, so that the progress knows how many there are.
    QSet<QString> seen;
    std::vector<std::pair<size_t, QString>> files;
    for (size_t f = 0; f < m_folders.size(); ++f) {
        const QDir dir(m_folders[f]);
        // Sorted by name, which settles the order of the entries within a folder; this matters
        // because FindByIds takes the first match. A name already met in an earlier folder is
        // skipped.
        for (const QString& name : dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
            if (!name.endsWith(QLatin1String(".xml")) || seen.contains(name))
                continue;
            seen.insert(name);
            files.emplace_back(f, name);
        }
    }
    const int total = static_cast<int>(files.size());
    for (int i = 0; i < total; ++i) {
        const auto& [f, name] = files[static_cast<size_t>(i)];
        xml::Document doc;
        if (doc.load(QDir(m_folders[f]).filePath(name))) {
            const size_t added = appendEntries(doc, name, m_folders[f], catalog);
            // One index for each entry just appended: a file with three variants inserts f three
            // times, an unusable one not at all.
            m_entryFolder.insert(m_entryFolder.end(), added, f);
        }
        if (progress)
            progress(i + 1, total);
    }
}

bool DeviceCatalog::ParseEntry(size_t entry, IOLINKDEVICEDESCRIPTION& description, QWidget* owner) const
{
    if (entry >= catalog.size())
        return false;
    // The parse fills a copy, so the caller's description stays as it was until everything has
    // succeeded.
    IOLINKDEVICEDESCRIPTION parsed = catalog[entry];
    // The whole file is parsed beside the window, as the catalogue is read; a refusal is told here.
    bool ok = false;
    QString why;
    if (besideWindow) {
        const bool german = LanguageHelper::current() == 7;
        runBesideWindow(owner, QStringLiteral("dlgParseProgress"),
                        (german ? QStringLiteral("Die Gerätebeschreibung %1 wird gelesen ...")
                                : QStringLiteral("Reading the device description %1 ..."))
                            .arg(parsed.fileName),
                        [&](const ImportProgress&) { ok = parseIoddDescriptionQuietly(parsed, folderOf(entry), &why); });
    } else {
        ok = parseIoddDescriptionQuietly(parsed, folderOf(entry), &why);
    }
    // Shown only once the work has ended and on the calling thread, since the parse itself may run
    // on a thread that must not open a box.
    if (!why.isEmpty())
        showIoddParseError(owner, why);
    if (!ok)
        return false;
    parsed.portSetting = 0;
    description = std::move(parsed);
    return true;
}

bool DeviceCatalog::FindByIds(IOLINKDEVICEDESCRIPTION& description)
{
    if (!catalogLoaded)
        LoadCatalog();
    // An identifier of 0 matches nothing, which also keeps out the standard entries with their
    // deviceId of 0.
    if (description.vendorId == 0 || description.deviceId == 0)
        return false;
    for (size_t i = 0; i < catalog.size(); ++i) {
        const IOLINKDEVICEDESCRIPTION& entry = catalog[i];
        if (entry.vendorId != description.vendorId || entry.deviceId != description.deviceId)
            continue;
        // ParseEntry replaces the whole description and sets portSetting to 0, so the caller's
        // value is kept aside and put back afterwards.
        const int32_t setting = description.portSetting;
        // Variants of one file share both identifiers, so the first one stands for them all; when
        // its parse fails, later matches are not tried.
        if (!ParseEntry(i, description, messageOwner))
            return false;
        description.portSetting = setting;
        return true;
    }
    return false;
}

} // namespace tvk::iolink
