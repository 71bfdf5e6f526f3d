/*
 * Builds the XML description of one device from its name, the registers and type words stored by
 * the scan, and registers read live, and saves it for reuse. fCreateDeviceXml calls
 * buildDescription, which fills a template and branches on the position: 0 takes the coupler path
 * with its table list and, on box stations, an embedded SubDevice; other positions take the
 * digital or the intelligent terminal path. Register reads go through readRegs, which turns
 * exceptions into codes and notes failures in m_readFailed. The scan storage must already hold
 * this device's values when a build starts. The entry that depends on the access level is applied
 * afterwards by applyAccessLevel.
 */
#include "app/station/DeviceXmlBuilder.h"

#include <array>
#include <exception>
#include <QDir>
#include <QFileInfo>

#include "app/core/AppStrings.h"
#include "app/station/DeviceTables.h"
#include "app/station/RefList.h"
#include "app/station/TerminalResource.h"
#include "app/station/modDevice.h"
#include "interfaces/DeviceFamily.h"
#include "interfaces/Language.h"

namespace tvk::station {

namespace {

// isWholeDescription requires these child elements and CfgTool/Views, so dropping one here would
// make every new description fail that check. Pos stays empty and SelCompID stays 0, because the
// build writes neither.
const QString kDeviceTemplate = QStringLiteral(
    "<?xml version=\"1.0\" ?>"
    "<Device Name=\"\" Pos=\"\" Icon=\"\">"
    "<NameCompID1>Unknown</NameCompID1><NameCompID2>Unknown</NameCompID2><NameCompID3>Unknown</NameCompID3>"
    "<SelCompID>0</SelCompID><Desc1031>Unknown Device</Desc1031><Desc1033>Unknown Device</Desc1033>"
    "<CfgTool><TextInfos></TextInfos><Picture></Picture><PictureType></PictureType><Views></Views></CfgTool>"
    "<Tables></Tables>"
    "</Device>");

// The Device sits one level below SubDevice, so that the box module's CfgTool and Tables stay
// apart from those of the coupler that embeds it.
const QString kSubDeviceTemplate = QStringLiteral(
    "<?xml version=\"1.0\" ?>"
    "<SubDevice>"
    "<Device Name=\"\" Pos=\"\" Icon=\"\">"
    "<NameCompID1>Unknown</NameCompID1><NameCompID2 /><NameCompID3 />"
    "<SelCompID>0</SelCompID><Desc1031>Unknown Device</Desc1031><Desc1033>Unknown Device</Desc1033>"
    "<CfgTool><Picture></Picture><PictureType></PictureType><Views></Views></CfgTool>"
    "<Tables></Tables>"
    "</Device>"
    "</SubDevice>");

const QString kIoChView = QStringLiteral("HvChanSrv.IoChView");
const QString kTableView = QStringLiteral("TableView");
const QString kAdminTool = QStringLiteral("TvkTermHw.AdminTool");

QString num(int value) { return QString::number(value); }

// A View element appended to `parent` (ModDevice::fAddViewNode) with the given values; the
// template's attributes keep their order.
xml::Node addView(xml::Node& parent, const QString& desc1031, const QString& desc1033, const QString& icon,
                  const QString& progId, const QString& userData)
{
    // All five attributes are set even when their value is empty, since viewsAreWhole asks for
    // their presence, not their content. A null node comes back when nothing was appended; callers
    // that add entries below a folder must test for it.
    xml::Node view;
    if (!ModDevice::fAddViewNode(parent, view))
        return {};
    view.setAttribute(QStringLiteral("Desc1031"), desc1031);
    view.setAttribute(QStringLiteral("Desc1033"), desc1033);
    view.setAttribute(QStringLiteral("Icon"), icon);
    view.setAttribute(QStringLiteral("ProgID"), progId);
    view.setAttribute(QStringLiteral("UserData"), userData);
    return view;
}

// A folder entry: a View whose ProgID and UserData stay empty.
xml::Node addFolder(xml::Node& parent, const QString& desc1031, const QString& desc1033, const QString& icon)
{
    return addView(parent, desc1031, desc1033, icon, {}, {});
}

// A Table element appended to `tables` (ModDevice::fAddTableNode).
void addTable(xml::Node& tables, int number, int length)
{
    xml::Node table;
    if (!ModDevice::fAddTableNode(tables, table))
        return;
    table.setAttribute(QStringLiteral("Number"), num(number));
    table.setAttribute(QStringLiteral("Length"), num(length));
}

void setChildText(xml::Node& parent, const QString& child, const QString& text)
{
    xml::Node n = parent.childElement(child);
    if (!n.isNull())
        n.setText(text);
}

// The process-data view of a channel.
void addProcessDataView(xml::Node& channelFolder, int channel)
{
    addView(channelFolder, QStringLiteral("Prozessdaten"), QStringLiteral("Process Data"), QStringLiteral("39"),
            kIoChView, num(channel));
}

void addSettingsView(xml::Node& channelFolder, const QString& progId, int channel)
{
    addView(channelFolder, QStringLiteral("Einstellungen"), QStringLiteral("Settings"), QStringLiteral("36"), progId,
            num(channel));
}

// The register view of a channel (its table is the channel's register table).
void addRegisterView(xml::Node& channelFolder, int channel)
{
    addView(channelFolder, QStringLiteral("Register"), QStringLiteral("Register"), QStringLiteral("43"), kTableView,
            num(channel));
}

// "Kanal n" / "Channel n", n counting from 1.
QString channelText1031(int channel) { return QStringLiteral("Kanal ") + num(channel + 1); }
QString channelText1033(int channel) { return QStringLiteral("Channel ") + num(channel + 1); }

// Tells a box station by the coupler's R246 and the type word at position 0. 1056 is 0x420, whose
// low byte is 32, so it would pass the low-byte test and has to be excluded by its full value. A
// type word of 3850 at position 0 rules the box out as well.
bool boxStationFlag(const ScanStorage& s)
{
    const int r246 = s.glngCouplerRegs[246];
    const int low = r246 & 0xFF;
    return r246 != 1056 && (low == 2 || low == 32) && s.glngTypeList[0] != 3850;
}

// The developer entry of the "Reports" folder.
void addDeveloperEntry(xml::Node& reports)
{
    addView(reports, QStringLiteral("Entwickler: Tools"), QStringLiteral("Developer: Tools"), {}, kAdminTool,
            QStringLiteral("0"));
}

} // namespace

// A missing device object, a ComError or a std::exception ends as an error code, so the build goes
// on with what it has. Unless the read is marked optional, a failure also sets m_readFailed.
// Optional reads are probes whose failure is an answer in itself; the caller then decides whether
// the whole build has failed.
int32_t DeviceXmlBuilder::readRegs(IHvDeviceObj* dev, int position, int tableOrChannel, int first, int count,
                                   int32_t* cells, bool optional)
{
    int32_t code = ComErrNotImplemented;
    if (dev) {
        try {
            code = dev->VbRegSyncReadReq(position, tableOrChannel, first, count, cells);
        } catch (const ComError& e) {
            // An exception that carries the success number must not look like a good read, so it
            // is replaced by an error code.
            code = e.number() != ComErrNo ? e.number() : ComErrNotImplemented;
        } catch (const std::exception&) {
            code = ComErrNotImplemented;
        }
    }
    if (code != ComErrNo && !optional)
        m_readFailed = true;
    return code;
}

void DeviceXmlBuilder::writeLog(const QString& text) const
{
    if (m_ctx.writeLog)
        m_ctx.writeLog(text);
}

// The result tells whether a file was written, not whether a description exists: `built` is filled
// even when the build is incomplete or saving fails, so the caller can still use the document for
// the current scan.
bool DeviceXmlBuilder::fCreateDeviceXml(IHvDeviceObj* objDevCom, const QString& name, int position,
                                        bool boxStation, bool couplerBox, const QString& path, xml::Document* built,
                                        QString* writeError)
{
    xml::Document doc = buildDescription(objDevCom, name, position, boxStation, couplerBox);
    if (built)
        *built = doc;
    // An incomplete build returns false without touching writeError, which only the folder and
    // save failures fill. Saving it would carry its gaps into later scans.
    if (!lastBuildComplete() || doc.documentElement().isNull())
        return false;
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        if (writeError)
            *writeError = QStringLiteral("the folder %1 cannot be created").arg(info.absolutePath());
        return false;
    }
    // A description the next scan cannot read is built anew: no need to wait for the disk.
    if (doc.save(path, xml::Document::SaveMode::Cache))
        return true;
    if (writeError)
        *writeError = doc.errorString();
    return false;
}

// Resets both failure flags, so their state belongs to the latest build alone. The position
// selects the coupler or terminal path and the registers to read, but is not written into the
// document.
xml::Document DeviceXmlBuilder::buildDescription(IHvDeviceObj* objDevCom, const QString& name, int position,
                                                 bool boxStation, bool couplerBox)
{
    m_readFailed = false;
    m_catalogueUnread = false;
    xml::Document doc;
    if (!doc.loadXML(kDeviceTemplate))
        return doc;
    xml::Node device = doc.documentElement();

    QString name2;
    QString name3;
    if (m_ctx.refList) {
        m_ctx.refList->fRefNameCompID2(name, name2);
        m_ctx.refList->fRefNameCompID3(name, name3);
    } else {
        name2 = RefList::fallbackNameCompID2(name);
        name3 = RefList::fallbackNameCompID3(name);
    }

    device.setAttribute(QStringLiteral("Name"), name);
    // Serves as the description until a branch knows better: "HV3550-0000" gives "HV3550". The
    // coupler path leaves this text in place, while the terminal paths replace it.
    const QString shortText = name.left(6);
    device.setAttribute(QStringLiteral("Icon"), tables::deviceIcon(name.left(4)));
    setChildText(device, QStringLiteral("NameCompID1"), name);
    setChildText(device, QStringLiteral("NameCompID2"), name2);
    setChildText(device, QStringLiteral("NameCompID3"), name3);
    setChildText(device, QStringLiteral("Desc1031"), shortText);
    setChildText(device, QStringLiteral("Desc1033"), shortText);

    // The station kind follows the coupler registers, whatever the caller passed.
    const bool boxNaming = m_ctx.storage.glngCouplerRegs[246] == 1056;
    // An R246 of 1056 counts as box naming, not as a box station. Terminals then still get the box
    // rule for digital type words, but keep the catalogue views in buildIntelligent, and the
    // coupler gets no SubDevice.
    boxStation = !boxNaming && boxStationFlag(m_ctx.storage);

    if (position == 0)
        buildCoupler(objDevCom, device, name, boxStation, couplerBox);
    else
        buildTerminal(objDevCom, device, name, position, boxStation, boxNaming);
    return doc;
}

// ---------------------------------------------------------------------------------------------
// Terminals and box extension modules

void DeviceXmlBuilder::buildTerminal(IHvDeviceObj* dev, xml::Node& device, const QString& name, int position,
                                     bool boxStation, bool boxNaming)
{
    xml::Node views = device.selectSingleNode(QStringLiteral("CfgTool/Views"));
    xml::Node tablesNode = device.childElement(QStringLiteral("Tables"));
    views.removeAllChildren();
    tablesNode.removeAllChildren();

    // A position outside 0 to 255 has no type word and is treated like 0, which leads to
    // buildIntelligent.
    const int typeWord = position >= 0 && position <= 255 ? m_ctx.storage.glngTypeList[static_cast<size_t>(position)] : 0;
    const bool anyBoxFlag = boxStation || boxNaming;
    // Two codings of a digital type word. With a box flag the high byte and bit 0x80 must be
    // clear, as in 0x12; otherwise bit 0x8000 marks it, as in 0x8401. A word of 3102 (0x0C1E) is
    // digital under neither rule.
    const bool digital = anyBoxFlag ? ((typeWord & 0xFF00) == 0 && (typeWord & 0x80) == 0) : (typeWord & 0x8000) != 0;

    // This name and the next are settled before the type word is used: they get a fixed text, no
    // channels and no register read.
    if (name == QLatin1String("QT9580-0000")) {
        setChildText(device, QStringLiteral("Desc1031"), QStringLiteral("Endklemme"));
        setChildText(device, QStringLiteral("Desc1033"), QStringLiteral("End terminal"));
        return;
    }
    if (name == QLatin1String("QT9708-0000")) {
        setChildText(device, QStringLiteral("Desc1031"), QStringLiteral("Netzteilklemme AS-i, 2A"));
        setChildText(device, QStringLiteral("Desc1033"), QStringLiteral("Power Supplier AS-i, 2A"));
        return;
    }
    // A type word of 0 satisfies the box rule for digital words, so it is excluded here and goes
    // to buildIntelligent instead.
    if (digital && typeWord != 0) {
        buildDigital(device, name, typeWord, anyBoxFlag);
        return;
    }
    buildIntelligent(dev, device, position, typeWord, boxStation);
}

// Works from the type word alone, without a register read. The box form packs the counts: 0x12 has
// unit 8 and low bits 2, which makes 16 outputs and no inputs. The other form holds the bit count
// in bits 8 to 14 and the direction in bits 0 and 1: 0x8401 means 4 inputs, and 0x8803 means 8
// inputs and 8 outputs.
void DeviceXmlBuilder::buildDigital(xml::Node& device, const QString& name, int typeWord, bool anyBoxFlag)
{
    xml::Node views = device.selectSingleNode(QStringLiteral("CfgTool/Views"));
    int bitCount = 0;
    int inputs = 0;
    int outputs = 0;
    int direction = 0;
    if (anyBoxFlag) {
        const int unit = (typeWord & 0x10) ? 8 : 2;
        outputs = (typeWord & 3) * unit;
        inputs = ((typeWord & 0xC) / 4) * unit;
        direction = (inputs != 0 ? 1 : 0) + (outputs != 0 ? 2 : 0);
    } else {
        bitCount = (typeWord & 0x7F00) / 256;
        direction = typeWord & 3;
        inputs = direction == 2 ? 0 : bitCount;
        outputs = direction == 1 ? 0 : bitCount;
    }

    struct Fixed {
        const char* name;
        const char* desc1031;
        const char* desc1033;
        const char* first1031;
        const char* first1033;
    };
    static const Fixed kFixed[] = {
        {"QV1124-0000", "4 Kanal Eingang", "4 channel input ", "Schalter", "Switch"},
        {"QV2122-0000", "2 Kanal Power Ausgang Relais", "2 Channel Power Output Relay", "Status", "State"},
        {"QT1479-0000", "8 Kanal Eingang/Ausgang", "8 Channel Input/Output", "Eingang", "Input"},
    };
    // These terminals, listed by full name, get one folder per channel with two views that share
    // the channel number, and skip the general layout below.
    for (const Fixed& f : kFixed) {
        if (name != QLatin1String(f.name))
            continue;
        setChildText(device, QStringLiteral("Desc1031"), QString::fromUtf8(f.desc1031));
        setChildText(device, QStringLiteral("Desc1033"), QString::fromUtf8(f.desc1033));
        for (int b = 0; b < bitCount; ++b) {
            xml::Node folder = addFolder(views, channelText1031(b), channelText1033(b), QStringLiteral("40"));
            addView(folder, QString::fromUtf8(f.first1031), QString::fromUtf8(f.first1033), QStringLiteral("41"),
                    kIoChView, num(b));
            addView(folder, QStringLiteral("Ausgang"), QStringLiteral("Output"), QStringLiteral("42"), kIoChView,
                    num(b));
        }
        return;
    }

    QString desc1031;
    QString desc1033;
    if (typeWord & 4) {
        desc1031 = num(inputs) + QStringLiteral(" Kanal dig. Ein/Ausgang");
        desc1033 = num(inputs) + QStringLiteral(" channel dig. in/output");
    } else if (direction == 1) {
        desc1031 = num(inputs) + QStringLiteral(" Kanal dig. Eingang");
        desc1033 = num(inputs) + QStringLiteral(" channel dig. input");
    } else if (direction == 2) {
        desc1031 = num(outputs) + QStringLiteral(" Kanal dig. Ausgang");
        desc1033 = num(outputs) + QStringLiteral(" channel dig. output");
    } else {
        desc1031 = num(inputs) + QStringLiteral(" Kanal dig. Ein/Ausgang");
        desc1033 = num(inputs) + QStringLiteral(" channel dig. in/output");
    }
    setChildText(device, QStringLiteral("Desc1031"), desc1031);
    setChildText(device, QStringLiteral("Desc1033"), desc1033);
    // Inputs and outputs are numbered separately, each from 1 in the text and from 0 in UserData.
    // 0x8803 thus yields eight input views followed by eight output views, all directly under
    // Views without folders.
    for (int i = 0; i < inputs; ++i)
        addView(views, QStringLiteral("Eingangskanal ") + num(i + 1), QStringLiteral("Input Channel ") + num(i + 1),
                QStringLiteral("41"), kIoChView, num(i));
    for (int o = 0; o < outputs; ++o)
        addView(views, QStringLiteral("Ausgangskanal ") + num(o + 1), QStringLiteral("Output Channel ") + num(o + 1),
                QStringLiteral("42"), kIoChView, num(o));
}

// Covers terminals that are not digital by their type word. The channel count comes from the
// device, the text from the type word, and the settings views from the catalogue or, on a box
// station, from the box table.
void DeviceXmlBuilder::buildIntelligent(IHvDeviceObj* dev, xml::Node& device, int position, int typeWord,
                                        bool boxStation)
{
    int32_t layout = 0;
    const int32_t code = readRegs(dev, position, 0, family::kRegLayout, 1, &layout);
    m_ctx.storage.glngDevErr = code;
    // A failed read must not leave a partial value behind: 0 gives no channels, and readRegs has
    // already marked the build as failed.
    if (code != ComErrNo)
        layout = 0;
    // The high byte holds the number of channels: 0x0218 gives 2.
    const int channels = (layout & 0xFF00) / 256;

    const QString n = num(channels);
    // The first decimal digit of the type word names the class: 3102 begins with 3, an analogue
    // input. The number's text has at least one character, so at(0) is valid even for 0.
    const QChar firstDigit = QString::number(typeWord).at(0);
    QString desc1031;
    QString desc1033;
    // The three safety words come before the digit tests, since 6654 would otherwise be described
    // as communication, and 1654 and 2654 merely as intelligent.
    if (typeWord == 1654) {
        desc1031 = n + QStringLiteral(" Kanal Safety Eingang");
        desc1033 = n + QStringLiteral(" channel Safety input");
    } else if (typeWord == 2654) {
        desc1031 = n + QStringLiteral(" Kanal Safety Ausgang");
        desc1033 = n + QStringLiteral(" channel Safety output");
    } else if (typeWord == 6654) {
        desc1031 = n + QStringLiteral(" Kanal Safety Logik");
        desc1033 = n + QStringLiteral(" channel Safety logic");
    } else if (firstDigit == QLatin1Char('3')) {
        desc1031 = n + QStringLiteral(" Kanal ana. Eingang");
        desc1033 = n + QStringLiteral(" channel ana. input");
    } else if (firstDigit == QLatin1Char('4')) {
        desc1031 = n + QStringLiteral(" Kanal ana. Ausgang");
        desc1033 = n + QStringLiteral(" channel ana. output");
    } else if (firstDigit == QLatin1Char('5')) {
        desc1031 = n + QStringLiteral(" Kanal Winkel/Wegmessung");
        desc1033 = n + QStringLiteral(" channel position/displacement");
    } else if (firstDigit == QLatin1Char('6')) {
        desc1031 = n + QStringLiteral(" Kanal Kommunikation");
        desc1033 = n + QStringLiteral(" channel communication");
    } else {
        desc1031 = n + QStringLiteral(" Kanal intelligent");
        desc1033 = n + QStringLiteral(" channel intelligent");
    }
    setChildText(device, QStringLiteral("Desc1031"), desc1031);
    setChildText(device, QStringLiteral("Desc1033"), desc1033);

    // The catalogue views of the type and extension (not for box extension modules). The catalogue
    // is read once per terminal: its rows cannot change between the channels of one build. The
    // extension is the one the name carries (0xFFFF counts as 0).
    std::vector<TermResRow> catalogueRows;
    if (!boxStation && channels > 0 && m_ctx.terminalResource) {
        // Without the catalogue the views are missing: the description serves this scan only.
        if (!m_ctx.terminalResource->fLoadTerminalResource())
            m_catalogueUnread = true;
        // glngTermRegs is not indexed by position, so it must hold the registers of this very
        // terminal when the build runs. The mask makes a sign-extended value compare as 16 bits.
        int extension = m_ctx.storage.glngTermRegs[29] & 0xFFFF;
        if (extension == 0xFFFF)
            extension = 0;
        catalogueRows = m_ctx.terminalResource->matchingRows(typeWord, extension);
    }
    const QString boxSettings = boxStation ? tables::boxSettingsProgId(typeWord) : QString();

    xml::Node views = device.selectSingleNode(QStringLiteral("CfgTool/Views"));
    xml::Node tablesNode = device.childElement(QStringLiteral("Tables"));
    // A channel gets its table entry even when its folder cannot be created. Inside the folder the
    // order is register view, settings or catalogue views, then process data.
    for (int c = 0; c < channels; ++c) {
        addTable(tablesNode, c, 65);
        xml::Node folder = addFolder(views, channelText1031(c), channelText1033(c), QStringLiteral("40"));
        if (folder.isNull())
            continue;
        addRegisterView(folder, c);
        if (boxStation) {
            if (!boxSettings.isEmpty())
                addSettingsView(folder, boxSettings, c);
        } else {
            for (const TermResRow& row : catalogueRows)
                addView(folder, row.desc1031, row.desc1033, row.icon, row.progId, num(c));
        }
        addProcessDataView(folder, c);
    }
}

// ---------------------------------------------------------------------------------------------
// The coupler (position 0)

void DeviceXmlBuilder::buildCoupler(IHvDeviceObj* dev, xml::Node& device, const QString& name, bool boxStation,
                                    bool couplerBox)
{
    const ScanStorage& s = m_ctx.storage;
    const int r246 = s.glngCouplerRegs[246];
    const int r247 = s.glngCouplerRegs[247];
    const int r248 = s.glngCouplerRegs[248] & 0xFFFF;
    // R255 not read compares as no firmware version at all: nothing that needs one is offered.
    const int r255 = s.glngCouplerR255 ? (*s.glngCouplerR255 & 0xFFFF) : -1;
    const bool controller = (r246 & 0xFF00) == 0x100;
    const QString first6 = name.left(6);
    // A box station carries its family in the three characters after "B": a name shaped like
    // XXnnnn-B310 gives "310". Other couplers use the first six characters, such as "HV3550".
    const QString familyKey = boxStation ? name.mid(8, 3) : first6;

    xml::Node views = device.selectSingleNode(QStringLiteral("CfgTool/Views"));

    // Station settings, judged only from R247 and R248 as read: registers never read say nothing
    // of the feature (their zeros would tell a coupler that has it that it has not).
    const bool stationSettings = s.couplerFeaturesRead && r247 == 0 && r248 == family::kIdentWord;
    // If the registers were read but do not match, the views are left out and two messages say so
    // in the user's language. They are written during the build, so using a stored description
    // does not repeat them.
    if (stationSettings) {
        addView(views, QStringLiteral("Stations-Einstellung speichern in Datei..."),
                QStringLiteral("Save station-settings in file..."), QStringLiteral("51"),
                QStringLiteral("HvOffline.TableSync"), QStringLiteral("1"));
        addView(views, QStringLiteral("Stations-Einstellungen aus Datei übertragen..."),
                QStringLiteral("Restore station-settings from file..."), QStringLiteral("50"),
                QStringLiteral("HvOffline.TableSync"), QStringLiteral("2"));
    } else if (!s.couplerFeaturesRead) {
        // Nothing is said of a feature judged from registers never read.
    } else if (lang::isGerman(m_ctx.languageId)) {
        writeLog(QStringLiteral("Stations-Einstellungen speichern bei dieser Kopplergeneration nicht möglich, diese "
                                "Funktion wird vom Kopplerfirmware nicht unterstützt."));
        writeLog(QStringLiteral("Stations-Einstellungen übertragen bei dieser Kopplergeneration nicht möglich, diese "
                                "Funktion wird vom Kopplerfirmware nicht unterstützt."));
    } else {
        writeLog(QStringLiteral("Save station-settings: Maybe the feature is not automatically supported by this "
                                "coupler-firmware."));
        writeLog(QStringLiteral("Restore station-settings: Maybe the feature is not automatically supported by this "
                                "coupler-firmware."));
    }

    // Reports. The developer entry depends on the access level and is added when the description
    // is used (applyAccessLevel), not cached.
    xml::Node reports = addFolder(views, QStringLiteral("Reports"), QStringLiteral("Reports"), QStringLiteral("57"));
    if (!reports.isNull()) {
        addView(reports, QStringLiteral("Mapping"), QStringLiteral("Mapping"), QStringLiteral("48"),
                QStringLiteral("HvReportSrv.RepGlobDevMappingView"), QStringLiteral("0"));
        addView(reports, QStringLiteral("Stückliste"), QStringLiteral("Part list"), QStringLiteral("55"),
                QStringLiteral("HvReportSrv.RepPartsListView"), QStringLiteral("0"));
        addView(reports, QStringLiteral("Trace view"), QStringLiteral("Trace view"), QStringLiteral("56"),
                QStringLiteral("HvChanSrv.TraceView"), QStringLiteral("0"));
        addView(reports, QStringLiteral("Klemmen: Register Dokumentation"),
                QStringLiteral("Terminal: Register Documentation"), QStringLiteral("4"),
                QStringLiteral("TvkTermHw.ExportScript"), QStringLiteral("0"));
    }

    // Settings.
    const bool nj9550 = first6 == QLatin1String("NJ9550");
    const bool vk = name.startsWith(QLatin1String("VK"));
    const bool nj = name.startsWith(QLatin1String("NJ"));
    // VK and NJ names get no settings folder, with NJ9550 as the exception. That one gets the
    // folder without the two common entries.
    if ((!vk && !nj) || nj9550) {
        xml::Node settings =
            addFolder(views, QStringLiteral("Einstellungen"), QStringLiteral("Settings"), QStringLiteral("36"));
        if (!settings.isNull()) {
            if (!nj9550) {
                addView(settings, QStringLiteral("Allgemein: Einstellungen"), QStringLiteral("Common: Settings"),
                        QStringLiteral("36"), QStringLiteral("CommonSetting"), QStringLiteral("0"));
                addView(settings, QStringLiteral("Allgemein: Lokales User-Mapping"),
                        QStringLiteral("Common: Local user-mapping"), QStringLiteral("36"),
                        QStringLiteral("CommonLocalUserSetting"), QStringLiteral("0"));
            }
            QString fieldbus = tables::fieldbusSettingsProgId(familyKey);
            // NJ9550 is not in the lookup table, so with a version below 263, or with R255 unread,
            // it gets no fieldbus entry.
            if (r255 >= 263 && familyKey == QLatin1String("NJ9550"))
                fieldbus = QStringLiteral("TvkTerm.clsSpecificNJ9550");
            if (!fieldbus.isEmpty())
                addView(settings, QStringLiteral("Feldbus: Einstellungen"), QStringLiteral("Fieldbus: Settings"),
                        QStringLiteral("36"), fieldbus, QStringLiteral("100"));

            const bool x9850 = first6 == QLatin1String("NW9850") || first6 == QLatin1String("HV9850");
            const bool x9550 = first6 == QLatin1String("NW9550") || first6 == QLatin1String("HV9550");
            // Versions are compared as unsigned 16-bit values; without the mask on R255 a
            // sign-extended 0xBA00 would be negative and fail. HV9550 with 0xB100 is below its
            // limit of 0xBA00 and gets neither view, whereas HV9850 with the same version gets
            // both.
            if ((x9550 && r255 >= 0xBA00) || (x9850 && r255 >= 0xB000)) {
                addView(settings, QStringLiteral("Feldbus: Routingtabelle (Nelm)"),
                        QStringLiteral("Fieldbus: Routingtable (Nelm)"), QStringLiteral("53"),
                        QStringLiteral("TvkTerm.clsNW9550Table2"), QStringLiteral("0"));
                addView(settings, QStringLiteral("Feldbus: Sicherheitseinstellungen (IP/UDP)"),
                        QStringLiteral("Fieldbus: Security settings (IP/UDP)"), QStringLiteral("49"),
                        QStringLiteral("TvkTerm.clsSpecificNW9550Table3"), QStringLiteral("0"));
            }
            // Only the fifth and sixth characters are tested after "NW", so NW7970 and NW9570 both
            // go without the controller entry, whatever R246 says.
            const bool nw70 = name.startsWith(QLatin1String("NW")) && name.mid(4, 2) == QLatin1String("70");
            if (!nj && !nw70 && controller)
                addView(settings, QStringLiteral("Controller: Einstellungen"), QStringLiteral("Controller: Settings"),
                        QStringLiteral("36"), QStringLiteral("ControllerSetting"), QStringLiteral("0"));
            addView(settings, QStringLiteral("Prozessdaten"), QStringLiteral("Process Data"), QStringLiteral("39"),
                    QStringLiteral("ProcessData"), QStringLiteral("0"));
        }
    }

    buildCouplerTables(dev, device);

    // The box's built-in I/O module.
    if (boxStation) {
        // The built-in module is described from the type word at position 1 and embedded in the
        // coupler's description. Its name fields are blanked below, as the template would
        // otherwise show "Unknown"; NameCompID3 is empty in the template already.
        xml::Node sub;
        fCreateSubDevices(dev, sub, s.glngTypeList[1], boxStation, couplerBox);
        xml::Node inner = sub.childElement(QStringLiteral("Device"));
        if (!inner.isNull()) {
            inner.setAttribute(QStringLiteral("Name"), QString());
            inner.setAttribute(QStringLiteral("Pos"), QStringLiteral("1"));
            inner.setAttribute(QStringLiteral("Icon"), QStringLiteral("20"));
            setChildText(inner, QStringLiteral("NameCompID1"), QString());
            setChildText(inner, QStringLiteral("NameCompID2"), QString());
            setChildText(inner, QStringLiteral("Desc1031"), QStringLiteral("Signal-Kanäle"));
            setChildText(inner, QStringLiteral("Desc1033"), QStringLiteral("Signal-Channels"));
        }
        if (!sub.isNull())
            device.appendChild(sub);
    }
}

// Lists the coupler's tables 0 to 127. One read of the directory gives all lengths. If that fails,
// each table is probed with a one-register read, and one that answers is entered with 255, because
// the probe does not tell its length. Both kinds of read are optional, since a failing one is a
// normal answer here; only when no table responds at all is the build marked as failed.
void DeviceXmlBuilder::buildCouplerTables(IHvDeviceObj* dev, xml::Node& device)
{
    std::array<int32_t, 128> lengths{};
    if (readRegs(dev, 0, family::kTableDirectory, 0, 128, lengths.data(), true) != ComErrNo) {
        // No table directory: probe every table.
        bool anyAnswer = false;
        for (int n = 0; n < 128; ++n) {
            int32_t scratch = 0;
            const bool answered = readRegs(dev, 0, n, 0, 1, &scratch, true) == ComErrNo;
            lengths[static_cast<size_t>(n)] = answered ? 255 : 0;
            anyAnswer = anyAnswer || answered;
        }
        if (!anyAnswer)
            m_readFailed = true;   // the coupler did not answer at all
    }

    xml::Node views = device.selectSingleNode(QStringLiteral("CfgTool/Views"));
    xml::Node tablesNode = device.childElement(QStringLiteral("Tables"));
    xml::Node folder = addFolder(views, QStringLiteral("Tabellen"), QStringLiteral("Tables"), QStringLiteral("43"));
    for (int n = 0; n < 128; ++n) {
        // The mask turns a sign-extended -1 into 0xFFFF, which like 0 means that there is no such
        // table.
        const int length = lengths[static_cast<size_t>(n)] & 0xFFFF;
        if (length == 0xFFFF || length < 1)
            continue;
        addTable(tablesNode, n, length);
        // Table 5 becomes "005: " followed by the application string 3005. The same text goes into
        // both language fields.
        const QString text = QStringLiteral("%1: ").arg(n, 3, 10, QLatin1Char('0')) + app::appString(3000 + n);
        if (!folder.isNull())
            addView(folder, text, text, QStringLiteral("43"), kTableView, num(n));
    }
}

// Checks a stored description against the live coupler. Without a readable directory there is
// nothing to compare, so the description is accepted. Otherwise each of the 128 lengths must
// match, with absence counted as 0 on both sides: a directory value of 0xFFFF agrees with a
// missing Table element, while a length of 100 against a listed 255 gives false.
bool DeviceXmlBuilder::couplerTablesAgree(IHvDeviceObj* dev, const xml::Node& device)
{
    std::array<int32_t, 128> lengths{};
    if (readRegs(dev, 0, family::kTableDirectory, 0, 128, lengths.data(), true) != ComErrNo)
        return true;
    std::array<int, 128> listed{};
    for (const xml::Node& table : device.childElement(QStringLiteral("Tables")).childElements(QStringLiteral("Table"))) {
        bool ok = false;
        const int n = table.attribute(QStringLiteral("Number")).toInt(&ok);
        // Numbers outside 0 to 127 are ignored, which also guards the array index. If a number
        // occurs twice, the last entry counts.
        if (ok && n >= 0 && n < 128)
            listed[static_cast<size_t>(n)] = table.attribute(QStringLiteral("Length")).toInt();
    }
    for (size_t n = 0; n < 128; ++n) {
        const int length = lengths[n] & 0xFFFF;
        if ((length == 0xFFFF || length < 1 ? 0 : length) != listed[n])
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Access level

void DeviceXmlBuilder::applyAccessLevel(xml::Node& device, bool developer)
{
    xml::Node views = device.selectSingleNode(QStringLiteral("CfgTool/Views"));
    if (views.isNull())
        return;
    // The folder is recognised by its Desc1031 text and its empty ProgID and UserData, so renaming
    // it in buildCoupler would stop the developer entry from appearing. Descriptions built for
    // terminals have no such folder and stay unchanged.
    for (xml::Node folder : views.childElements(QStringLiteral("View"))) {
        const bool isReports = folder.attribute(QStringLiteral("Desc1031")) == QLatin1String("Reports")
            && folder.attribute(QStringLiteral("ProgID")).isEmpty()
            && folder.attribute(QStringLiteral("UserData")).isEmpty();
        if (!isReports)
            continue;
        bool present = false;
        // For a developer the first admin entry stays and duplicates go; for others every one is
        // removed. Applying the same level again therefore changes nothing.
        for (const xml::Node& entry : folder.childElements(QStringLiteral("View"))) {
            if (entry.attribute(QStringLiteral("ProgID")) != kAdminTool)
                continue;
            if (developer && !present)
                present = true;
            else
                folder.removeChild(entry);
        }
        if (developer && !present)
            addDeveloperEntry(folder);
    }
}

// ---------------------------------------------------------------------------------------------
// Box sub-device

bool DeviceXmlBuilder::fCreateSubDevices(IHvDeviceObj* objDevCom, xml::Node& subDevice, int boxType,
                                         bool /*boxStation*/, bool couplerBox)
{
    // The return value is true on both paths; a null subDevice is the only sign that the template
    // could not be loaded, and buildCoupler tests for it.
    xml::Document doc;
    if (!doc.loadXML(kSubDeviceTemplate)) {
        subDevice = xml::Node();
        return true;
    }
    xml::Node views = doc.selectSingleNode(QStringLiteral("SubDevice/Device/CfgTool/Views"));
    xml::Node tablesNode = doc.selectSingleNode(QStringLiteral("SubDevice/Device/Tables"));

    // The coding rule depends on couplerBox. The special type words below cannot be caught by
    // either rule: 15500 is 0x3C8C, with a non-zero high byte and bit 0x8000 clear. A word of 0
    // does meet the box rule, so the next test sends it to subDeviceGeneral.
    const bool digital = couplerBox ? ((boxType & 0xFF00) == 0 && (boxType & 0x80) == 0) : (boxType & 0x8000) != 0;
    if (digital && boxType != 0)
        subDeviceDigital(objDevCom, views, boxType);
    else if (boxType >= 15500 && boxType <= 15502)
        subDeviceMixed(objDevCom, views, tablesNode);
    else if (boxType == 15517)
        subDeviceChannelTyped(objDevCom, views, tablesNode);
    else
        subDeviceGeneral(objDevCom, views, tablesNode, boxType);

    subDevice = doc.selectSingleNode(QStringLiteral("SubDevice"));
    return true;
}

// Returns 0 both for a failed read and for a module that reports no channels; the failure is told
// apart by m_readFailed, which readRegs sets. 0x0400 means four channels.
int DeviceXmlBuilder::readChannelCount(IHvDeviceObj* dev, int position)
{
    int32_t layout = 0;
    if (readRegs(dev, position, 0, family::kRegLayout, 1, &layout) != ComErrNo)
        return 0;
    return (layout & 0xFF00) / 256;
}

// Common frame of a box channel: folder, table entry, register view and, if a ProgID is given, a
// settings view. The process-data view is left to the caller, and subDeviceGeneral adds it. The
// table entry is written even if the folder could not be created, in which case a null node comes
// back.
xml::Node DeviceXmlBuilder::addBoxChannel(xml::Node& views, xml::Node& tablesNode, int channel,
                                          const QString& desc1031, const QString& desc1033,
                                          const QString& settingsProgId)
{
    // A channel without a text of its own keeps its number, so that the tree shows it.
    const QString text1031 = desc1031.isEmpty() ? channelText1031(channel) : desc1031;
    const QString text1033 = desc1033.isEmpty() ? channelText1033(channel) : desc1033;
    xml::Node folder = addFolder(views, text1031, text1033, QStringLiteral("40"));
    addTable(tablesNode, channel, 65);
    if (folder.isNull())
        return folder;
    addRegisterView(folder, channel);
    if (!settingsProgId.isEmpty())
        addSettingsView(folder, settingsProgId, channel);
    return folder;
}

// For 34819 (0x8803) the first two decimal digits of the coupler's register 201 decide: 2552
// begins with 25 and gives 8 outputs. An unlisted prefix, or a failed read counted as 0, leaves no
// channels. Other words carry their counts themselves: 0x05 has unit 2 and yields 2 outputs and 2
// inputs.
void DeviceXmlBuilder::subDeviceDigital(IHvDeviceObj* dev, xml::Node& views, int typeWord)
{
    int inputs = 0;
    int outputs = 0;
    if (typeWord == 34819) {
        int32_t boxTypeNumber = 0;
        if (readRegs(dev, 0, 0, 201, 1, &boxTypeNumber) != ComErrNo)
            boxTypeNumber = 0;
        const QString prefix = QString::number(boxTypeNumber).left(2);
        if (prefix == QLatin1String("15")) {
            inputs = 8;
        } else if (prefix == QLatin1String("25")) {
            outputs = 8;
        } else if (prefix == QLatin1String("29")) {
            inputs = 4;
            outputs = 4;
        } else if (prefix == QLatin1String("22")) {
            inputs = 8;
            outputs = 8;
        }
    } else {
        const int unit = (typeWord & 0x10) ? 8 : 2;
        outputs = (typeWord & 3) * unit;
        inputs = ((typeWord & 12) / 4) * unit;
    }
    for (int i = 0; i < inputs; ++i)
        addView(views, QStringLiteral("Kanal (in) ") + num(i + 1), QStringLiteral("Channel (in) ") + num(i + 1),
                QStringLiteral("40"), kIoChView, num(i));
    for (int i = 0; i < outputs; ++i)
        addView(views, QStringLiteral("Kanal (out) ") + num(i + 1), QStringLiteral("Channel (out) ") + num(i + 1),
                QStringLiteral("40"), kIoChView, num(i));
}

// The channel count is read from position 1, but the layout comes from the coupler's stored R203.
// With a layout other than 0 or 1, Views and Tables stay empty. Layout 0 with 3 channels gives the
// digital block, a plain "Kanal 2" and a 20 mA input.
void DeviceXmlBuilder::subDeviceMixed(IHvDeviceObj* dev, xml::Node& views, xml::Node& tablesNode)
{
    const int channels = readChannelCount(dev, 1);
    const int layout = m_ctx.storage.glngCouplerRegs[203];
    if (layout != 0 && layout != 1)
        return;
    for (int i = 0; i < channels; ++i) {
        const tables::ChannelEntry e = tables::mixedFamilyEntry(layout, i);
        addBoxChannel(views, tablesNode, i, e.desc1031, e.desc1033, e.settingsProgId);
    }
}

void DeviceXmlBuilder::subDeviceChannelTyped(IHvDeviceObj* dev, xml::Node& views, xml::Node& tablesNode)
{
    // Eleven channels, whatever the box carries: a channel that does not answer has no type.
    bool anyAnswer = false;
    for (int i = 0; i <= 10; ++i) {
        int32_t channelType = 0;
        // The reads are optional, so one silent channel does not spoil the build. On failure the
        // type is set back to 0, so that nothing left in the cell is taken for a type.
        if (readRegs(dev, 1, i, family::kRegTypeNumber, 1, &channelType, true) == ComErrNo)
            anyAnswer = true;
        else
            channelType = 0;
        const tables::ChannelEntry e = tables::channelTypedEntry(channelType);
        addBoxChannel(views, tablesNode, i, e.desc1031, e.desc1033, e.settingsProgId);
    }
    // One answer is enough to accept the build; with none, all eleven folders would show bare
    // channel numbers only because the module was silent.
    if (!anyAnswer)
        m_readFailed = true;
}

// Takes the type words that no other branch claims. All channels share the settings view of the
// type word, which is left out when there is none, and the process-data view comes last in each
// folder. A failed count read means no channels.
void DeviceXmlBuilder::subDeviceGeneral(IHvDeviceObj* dev, xml::Node& views, xml::Node& tablesNode, int typeWord)
{
    const int channels = readChannelCount(dev, 1);
    const QString settings = tables::boxSettingsProgId(typeWord);
    for (int i = 0; i < channels; ++i) {
        xml::Node folder = addBoxChannel(views, tablesNode, i, channelText1031(i), channelText1033(i), settings);
        if (!folder.isNull())
            addProcessDataView(folder, i);
    }
}

} // namespace tvk::station
