/*
 * Keeps the DP slave data of a coupler in step with its terminals. The constructor presets them
 * from a row chosen by box type; updateItem rebuilds CfgData from the placed terminals, derives
 * the image sizes from it and corrects them for the master. A controller runs the same update
 * first, measures the terminal data, and only then appends its PLC identifiers and sizes the image
 * again. terminalBitOffset has to count terminals in the order buildCfgData emits them,
 * byte-oriented ones before bit terminals. Loading an archive upgrades older boxes before the
 * update runs.
 */
#include "services/mapping/model/couplers/Profibus.h"

#include <cstring>

#include "interfaces/HResult.h"
#include "services/mapping/archive/Archive.h"
#include "services/mapping/catalogue/TermDesc.h"
#include "services/mapping/model/Devices.h"
#include "services/mapping/model/IoConfigDoc.h"

namespace tvk::mapping {

namespace {

struct PrmByte {
    int index;
    uint8_t value;
};

// The presets of one box type. The constructor makes prmLength zero bytes and writes each listed
// byte at its index without a range check, so an index has to be below prmLength: index 46 needs a
// length of 47.
struct ProfibusRow {
    int boxType;
    int image;
    int byteTerminal;   // -1: unchanged
    int legacy;
    int features;
    int identNo;
    int maxLen;
    int prmLength;
    std::vector<PrmByte> bytes;
};

const std::vector<PrmByte> kHv3700Bytes = {{0, 0x80}, {2, 0x08}, {7, 0x40}, {9, 0x63}, {11, 0x20}};
const std::vector<PrmByte> kNw3850Bytes = {{0, 0x80}, {9, 0x63},  {10, 0x05}, {11, 0x40}, {13, 0x81}, {14, 0x01},
                                           {38, 0x80}, {41, 0x80}, {43, 0x05}, {44, 0x01}, {46, 0x40}};

// Built once, on the first call. The row of 1030 carries identNo 0 because its number depends on
// the terminal plugged in; buildCfgData enters it.
const std::vector<ProfibusRow>& rows()
{
    static const std::vector<ProfibusRow> r = [] {
        std::vector<PrmByte> rhc = kNw3850Bytes;
        rhc.push_back({2, 0x08});
        rhc.push_back({7, 0x40});
        return std::vector<ProfibusRow>{
            {1001, 5, -1, 0, 0, 0x7A15, 244, 15, {{9, 0x63}, {11, 0x40}, {13, 0x0A}}},
            {1002, 5, -1, 0, 0, 0x7A14, 244, 15, {{9, 0x63}, {11, 0x40}, {13, 0x0A}}},
            {1004, 57, 0, 1, 0, 0x7A15, 32, 15, {{0, 0x80}, {9, 0x63}, {11, 0x20}}},
            {1005, 57, 0, 1, 0, 0x7A14, 32, 15, {{0, 0x80}, {9, 0x63}, {11, 0x20}}},
            {1006, 5, -1, 1, 0, 0x7A15, 244, 37, {{0, 0x80}, {9, 0x63}, {11, 0x40}}},
            {1007, 56, 0, 1, 0, 0x7A14, 32, 37, {{0, 0x80}, {9, 0x63}, {11, 0x20}}},
            {1009, 5, 1, 1, 0, 0x7A14, 244, 37, kHv3700Bytes},
            {1010, 5, 1, 1, 0x20, 0x7A14, 244, 37, kHv3700Bytes},
            {1011, 55, 1, 1, 0, 0x7A14, 244, 47, kNw3850Bytes},
            {1030, 72, 1, 1, 0x0E, 0, 244, 37, kHv3700Bytes},
            {1031, 73, 1, 1, 0x06, 0x0C31, 244, 37, kHv3700Bytes},
            {1032, 74, 1, 1, 0x06, 0x0C32, 244, 47, rhc},
        };
    }();
    return r;
}

// The identification number of a box module by the group of its one terminal; 0 for none.
int moduleIdentNo(const TermDesc& d)
{
    const GroupRow* row = findGroup(d.group);
    if (!row)
        return 0;
    const QString key = QString::fromLatin1(row->key);
    if (key == QLatin1String("fb_dig_in"))
        return 0x0C3C;
    if (key == QLatin1String("fb_dig_out"))
        return 0x0C3B;
    if (key == QLatin1String("fb_dig_combi"))
        return 0x0C39;
    if (key == QLatin1String("fb_ana_in_x") || key == QLatin1String("fb_ana_in_c"))
        return 0x0C37;
    if (key == QLatin1String("fb_ana_out_x") || key == QLatin1String("fb_ana_out_c"))
        return 0x0C36;
    if (key == QLatin1String("fb_measuring"))
        return d.type() == 5559 ? 0x0C33 : 0x0C35;
    if (key == QLatin1String("fb_comm_x") || key == QLatin1String("fb_comm_c"))
        return 0x0C34;
    if (key == QLatin1String("fb_counter"))
        return 0x0C3A;
    if (key == QLatin1String("fb_pwm"))
        return 0x0C38;
    return 0;
}

// Appends bytes while CfgData has room for all of them.
void appendBounded(QByteArray& cfg, const QByteArray& bytes)
{
    // All or nothing, so that an identifier and its length byte are not separated. With 243 bytes
    // present a two-byte entry is dropped whole, while a later single byte still fits.
    if (cfg.size() + bytes.size() <= ProfibusCoupler::kMaxCfgData)
        cfg += bytes;
}

QString hexText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// Writes out only after every part has parsed, so a bad part such as "1G" or "100" leaves the old
// data untouched. A text without parts succeeds with empty data.
bool parseHex(const QString& text, QByteArray& out)
{
    QByteArray bytes;
    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        const uint v = part.toUInt(&ok, 16);
        if (!ok || v > 0xFF)
            return false;
        bytes.append(static_cast<char>(v));
    }
    out = bytes;
    return true;
}

} // namespace

bool DpSlaveData::prmBit(int byte, int bit) const
{
    return byte >= 0 && byte < prmData.size() && (static_cast<uint8_t>(prmData[byte]) >> bit & 1);
}

void DpSlaveData::setPrmBit(int byte, int bit, bool on)
{
    if (byte < 0 || byte >= prmData.size())
        return;
    const uint8_t mask = static_cast<uint8_t>(1u << bit);
    prmData[byte] = static_cast<char>(on ? (static_cast<uint8_t>(prmData[byte]) | mask)
                                         : (static_cast<uint8_t>(prmData[byte]) & ~mask));
}

void DpSlaveData::saveXml(xml::Node box) const
{
    xml::Node e = addElement(box, QStringLiteral("ProfibusSlave"));
    if (!prmData.isEmpty())
        addTextElement(e, QStringLiteral("PrmData"), hexText(prmData));
    if (!cfgData.isEmpty())
        addTextElement(e, QStringLiteral("CfgData"), hexText(cfgData));
    // One number carries both watchdog fields: 0 stands for off, and the time of a switched-off
    // watchdog is not written. On reading 0, loadXml keeps its present watchdogTime.
    addIntElement(e, QStringLiteral("Watchdog"), watchdogOn ? watchdogTime : 0);
    addIntElement(e, QStringLiteral("IdentNo"), identNo);
    addIntElement(e, QStringLiteral("MinSlaveInterval"), minSlaveInterval);
}

// An element replaces its field only when it is there. CfgData is taken as it stands until the
// next updateItem builds it anew from the terminals.
void DpSlaveData::loadXml(const xml::Node& node)
{
    const xml::Node e = node.selectSingleNode(QStringLiteral("TreeItem/BoxDef/ProfibusSlave"));
    if (e.isNull())
        return;
    const xml::Node prm = e.childElement(QStringLiteral("PrmData"));
    if (!prm.isNull())
        parseHex(prm.text(), prmData);
    const xml::Node cfg = e.childElement(QStringLiteral("CfgData"));
    if (!cfg.isNull())
        parseHex(cfg.text(), cfgData);
    long long v = 0;
    if (readIntElement(e, QStringLiteral("Watchdog"), v)) {
        watchdogOn = v != 0;
        if (watchdogOn)
            watchdogTime = static_cast<int>(v);
    }
    if (readIntElement(e, QStringLiteral("IdentNo"), v))
        identNo = static_cast<int>(v & 0xFFFF);
    if (readIntElement(e, QStringLiteral("MinSlaveInterval"), v))
        minSlaveInterval = static_cast<int>(v & 0xFFFF);
}

// The row has to come first, as it ORs in the flags that decide about the built-in terminal. The
// groups are pushed inputs first because later code finds them by index. A type without a row
// keeps image 5, empty PrmData and length limits of 0.
ProfibusCoupler::ProfibusCoupler(DevBoxDef* device, int type, const QString& name_, const QString& text,
                                 uint32_t moduleKey, int flag)
    : CouplerDef(device, type, name_, text)
{
    slave.stationAddress = 2;
    image = 5;
    slave.watchdogOn = device && device->watchdogDefault() != 0;
    for (const ProfibusRow& row : rows()) {
        if (row.boxType != type)
            continue;
        image = row.image;
        if (row.byteTerminal >= 0)
            byteTerminal = row.byteTerminal;
        legacy = row.legacy;
        featureFlags |= row.features;
        slave.identNo = row.identNo;
        slave.maxInputLen = slave.maxOutputLen = row.maxLen;
        slave.prmData = QByteArray(row.prmLength, '\0');
        for (const PrmByte& b : row.bytes)
            slave.prmData[b.index] = static_cast<char>(b.value);
    }
    if (!flag) {
        groups().push_back(std::make_unique<VarGrpDef>(this, VarGrpDef::kInputs, QStringLiteral("Inputs"), QString(), true));
        groups().push_back(std::make_unique<VarGrpDef>(this, VarGrpDef::kOutputs, QStringLiteral("Outputs"), QString(), true));
    }
    if ((featureFlags & kFieldbusBox) && type != 1032)
        addBuiltInTerminal(moduleKey, flag);
    if (slave.prmData.size() > 14)
        slave.setPrmBit(9, 3, false);
}

QByteArray ProfibusCoupler::terminalIdentifiers(const TermDef& terminal)
{
    return terminal.description ? terminal.description->busChannel(1).parameter : QByteArray();
}

// Emits the identifiers of byte-oriented terminals in their order and sums the bits of bit
// terminals, which follow as packed blocks, inputs before outputs. The result replaces cfgData as
// a whole, so PLC identifiers have to be appended again after each run.
void ProfibusCoupler::buildCfgData()
{
    if (boxType == 1030 && childCount() == 1) {
        for (const auto& t : terminals())
            if (t && t->description)
                if (const int ident = moduleIdentNo(*t->description))
                    slave.identNo = ident;
    }
    QByteArray cfg;
    int bitsIn = 0;
    int bitsOut = 0;
    for (const auto& t : terminals()) {
        if (!isPlaced(t.get()))
            continue;
        if (!t->description->bitTerm) {
            // A word identifier becomes consistent bytes of the same size, in CfgData only: the
            // catalogue's description stays as it is.
            QByteArray ids = terminalIdentifiers(*t);
            // In the general identifier format bits 4 and 5 give the direction, bit 6 means words,
            // and the low four bits hold the length less one. 0x51, two input words, becomes 0x93,
            // four consistent input bytes. Nine words or more stay as they are, since 18 bytes
            // exceed the four-bit length.
            if (ids.size() == 1) {
                const uint8_t b = static_cast<uint8_t>(ids[0]);
                if ((b & 0xC0) == 0x40 && (b & 0x0F) < 8)
                    ids[0] = static_cast<char>((b & 0x30) | 0x80 | (2 * ((b & 0x0F) + 1) - 1));
            }
            appendBounded(cfg, ids);
            continue;
        }
        const int in = terminalBits(*t, 0);
        const int out = terminalBits(*t, 1);
        bitsIn += in;
        bitsOut += out;
        // With this PrmData bit set, a bit terminal also gets an entry of its own: 0x01, then its
        // output bits in the high half byte and its input bits in the low one. 4 inputs and 2
        // outputs give 0x24.
        if (slave.prmBit(3, 4) && in < 16 && out < 16 && (in > 0 || out > 0))
            appendBounded(cfg, QByteArray::fromRawData("\x01", 1) + QByteArray(1, static_cast<char>(out * 16 + in)));
    }
    for (int d = 0; d < 2; ++d) {
        int bits = d == 0 ? bitsIn : bitsOut;
        const uint8_t full = d == 0 ? 0x1F : 0x2F;
        const uint8_t base = d == 0 ? 0x10 : 0x20;
        // A full block is 16 bytes. 140 input bits give 0x1F, then the remaining 12, rounded up to
        // two bytes, give 0x11. Exactly 128 bits skip the loop, and the last step yields the same
        // full block.
        while (bits > 128) {
            appendBounded(cfg, QByteArray(1, static_cast<char>(full)));
            bits -= 128;
        }
        if (bits > 0)
            appendBounded(cfg, QByteArray(1, static_cast<char>(base + (bits + 7) / 8 - 1)));
    }
    slave.cfgData = cfg;
}

void ProfibusCoupler::setSizesFromCfgData()
{
    const auto* dev = ownerDevice();
    const DevDPMDef* dpm = dynamic_cast<const DevDPMDef*>(dev);
    const DpIoLengths lengths = dpIoLengths(slave.cfgData, slave.limits(), true, false, dpm && dpm->alignTo4());
    if (lengths.exceeded) {
        inputImageSize = outputImageSize = 0;
        if (document)
            document->addMessage(QStringLiteral("The configuration data of %1 exceed its input or output length.").arg(name));
        return;
    }
    inputImageSize = lengths.input * 8;
    outputImageSize = lengths.output * 8;
}

// Has to follow setSizesFromCfgData each time: device type 38 adds to the present sizes, so a
// second run without fresh ones would add 32 bits twice. Type 34 gets 2048 bits whatever the
// identifiers say.
void ProfibusCoupler::adjustForMaster()
{
    const auto* dev = ownerDevice();
    if (!dev)
        return;
    if (dev->deviceType == 34) {
        inputImageSize = outputImageSize = 2048;
    } else if (dev->deviceType == 38) {
        inputImageSize += 32;
        outputImageSize += 32;
    }
}

void ProfibusCoupler::updateItem(int flag)
{
    slave.wordAlign = false;
    CouplerDef::updateItem(0);
    buildCfgData();
    setSizesFromCfgData();
    // Needs the sizes just computed. A box without outputs gets one output byte, identifier 0x20,
    // and the PrmData bit that goes with it. Type 1002 and boxes with bit 6 of byte 9 set are left
    // out; the preset 0x63 in that byte has bit 6 set.
    if (boxType == 1002 || slave.prmBit(9, 6) || outputImageSize != 0) {
        slave.setPrmBit(3, 5, false);
    } else {
        slave.setPrmBit(3, 5, true);
        const int k = std::min<int>((statusWord ? 1 : 0) + (diagnosticByte ? 1 : 0), static_cast<int>(slave.cfgData.size()));
        if (slave.cfgData.size() < kMaxCfgData)
            slave.cfgData.insert(k, '\x20');
    }
    adjustForMaster();
    (void)flag;   // the devices of the model recompute nothing
}

bool ProfibusCoupler::checkConfig(QStringList& messages) const
{
    if (boxType == 1030 && childCount() != 1) {
        messages << QStringLiteral("The box module %1 takes exactly one terminal.").arg(name);
        return false;
    }
    if ((boxType == 1031 || boxType == 1032) && childCount() == 0) {
        messages << QStringLiteral("The box module %1 needs at least one terminal.").arg(name);
        return false;
    }
    return CouplerDef::checkConfig(messages);
}

void ProfibusCoupler::updateAddresses()
{
    CouplerDef::updateAddresses();
    if (groups().size() != 2)
        return;
    const auto& in = groups()[0]->variables();
    const auto& out = groups()[1]->variables();
    if (statusWord) {
        if (!in.empty())
            in[0]->setOffset(byteOffset(0), 0);
        if (!out.empty())
            out[0]->setOffset(byteOffset(1), 0);
    }
    if (diagnosticByte) {
        // The diagnostic byte follows the coupler's own words, as the terminal offsets count it.
        const size_t index = statusWord ? 1 : 0;
        // With both words in front, the byte lies 4 bytes behind the base, and terminalBitOffset
        // starts the input terminals at 16 + 16 + 8 = 40 bits, right after it.
        if (index < in.size())
            in[index]->setOffset(byteOffset(0) + (firstOwnData ? 2 : 0) + (statusWord ? 2 : 0), 0);
    }
}

// Removes from the back, so the status word and then the diagnostic byte must stand first among
// the inputs, as updateAddresses also assumes.
void ProfibusCoupler::trimOwnVariables()
{
    if (groups().empty())
        return;
    VarGrpDef& g = *groups()[0];
    const size_t keep = (statusWord ? 1u : 0u) + (diagnosticByte ? 1u : 0u);
    while (g.variables().size() > keep)
        g.removeVariable(g.variables().back().get());
}

// The first pass finds a byte-oriented terminal; a bit terminal lies behind all of those and the
// bit terminals before it. For null the first pass runs to its end, which gives the start of the
// bit terminals.
int ProfibusCoupler::terminalBitOffset(int direction, const TermDef* terminal) const
{
    int bits = (firstOwnData ? 16 : 0) + (statusWord ? 16 : 0) + (direction == 0 && diagnosticByte ? 8 : 0);
    const bool targetIsBit = terminal && terminal->description && terminal->description->bitTerm;
    for (const auto& t : terminals()) {
        if (!isPlaced(t.get()) || t->description->bitTerm)
            continue;
        if (t.get() == terminal)
            return bits;
        int in = 0;
        int out = 0;
        std::vector<IoDescription> ins;
        std::vector<IoDescription> outs;
        dpIoDescriptions(in, out, terminalIdentifiers(*t).left(12), ins, outs, false, slave.limits(), boxType);
        bits += 8 * (direction == 0 ? in : out);
    }
    if (!targetIsBit)
        return bits;
    for (const auto& t : terminals()) {
        if (!isPlaced(t.get()) || !t->description->bitTerm)
            continue;
        if (t.get() == terminal)
            break;
        bits += terminalBits(*t, direction);
    }
    return bits;
}

// Loading brings older boxes into the present shape, by version and by the owner's device type.
// This must finish before updateItem, which works with the group pair, the length limits and
// diagnosticByte.
void ProfibusCoupler::serialize(Archive& ar)
{
    TreeItem::serialize(ar);
    if (ar.isStoring()) {
        ar.writeI32(260);
        return;
    }
    const int version = ar.readSchema("PROFIBUS coupler");
    const int master = ownerDevice() ? ownerDevice()->deviceType : 0;
    auto addInput = [](VarGrpDef& g, const char* name, int type, int bits) {
        g.insertAt(static_cast<int>(g.variables().size()),
                   std::make_unique<VarDef>(&g, QLatin1String(name), QString(), 0, type, bits, 0, 0, 0, 0));
    };
    auto addInputGroup = [&] {
        groups().push_back(std::make_unique<VarGrpDef>(this, VarGrpDef::kInputs, QStringLiteral("Inputs"), QString(), true));
        return groups().back().get();
    };
    if (version < 4 && master == 7) {
        if (version < 2) {
            VarGrpDef* g = addInputGroup();
            addInput(*g, "BoxState", 3, 0);
            addInput(*g, "DpState", 3, 0);
        }
        if (!groups().empty()) {
            addInput(*groups()[0], "RepeatCounter", 5, 0);
            addInput(*groups()[0], "NoAnswerCounter", 5, 0);
        }
    }
    if (version < 3 && master == 4)
        addInput(*addInputGroup(), "DpState", 3, 8);
    if (groups().size() == 1)
        groups().push_back(std::make_unique<VarGrpDef>(this, VarGrpDef::kOutputs, QStringLiteral("Outputs"), QString(), true));
    if (byteTerminal)
        slave.maxInputLen = slave.maxOutputLen = 244;
    if ((boxType == 1004 || boxType == 1005) && slave.prmData.size() == 37)
        slave.prmData.truncate(15);
    if (slave.prmData.size() > 14 && slave.prmBit(3, 3))
        diagnosticByte = 1;
    // The call is virtual: for a controller it already runs ProfibusController::updateItem, before
    // the controller's own version number has been read.
    if (document && owner)
        updateItem(0);
}

int32_t ProfibusCoupler::saveXml(xml::Node node, int extra)
{
    int32_t hr = S_OK;
    xml::Node box = saveCouplerXml(node, extra, hr);
    if (box.isNull())
        return hr;
    slave.saveXml(box);
    return S_OK;
}

int32_t ProfibusCoupler::loadXml(const xml::Node& node)
{
    const int32_t hr = CouplerDef::loadXml(node);
    if (hr != S_OK)
        return hr;
    slave.loadXml(node);
    return S_OK;
}

// Up to 16 bytes take one general identifier: 4 input bytes give 0x8F + 4 = 0x93. Up to 64 take a
// special identifier and a length byte, 0x80 plus the length less one: 17 gives 0x90. Above that,
// a block of 64 (0xBF) comes first and the rest second: for 100 bytes, 0xA3 stands for the other
// 36. Lengths over 128 are coded as 128, and 0 or less gives no identifier.
QByteArray plcIdentifiers(int bytes, int direction)
{
    QByteArray ids;
    const uint8_t general = direction == 0 ? 0x8F : 0x9F;
    const char special = direction == 0 ? '\x40' : '\x80';
    if (bytes <= 0)
        return ids;
    if (bytes <= 16) {
        ids.append(static_cast<char>(general + bytes));
    } else if (bytes <= 64) {
        ids.append(special);
        ids.append(static_cast<char>(0x7F + bytes));
    } else {
        ids.append(special);
        ids.append('\xBF');
        ids.append(special);
        ids.append(static_cast<char>(0x3F + std::min(bytes, 128)));
    }
    return ids;
}

ProfibusController::ProfibusController(DevBoxDef* device, int type, const QString& name_, const QString& text,
                                       uint32_t moduleKey, int flag)
    : ProfibusCoupler(device, type, name_, text, moduleKey, flag), m_plc(this)
{
    itemCode = 17;
}

ProfibusController::ProfibusController() : m_plc(this) {}

// Words 12 to 14 keep just their low byte. The test against 46 covers all four bytes of the group
// at once. From the untouched 47-byte preset of type 1011, plcBlock reads 5, 1, 129 and 64 for
// words 12 to 15.
void ProfibusController::setPlcBlock(const std::array<uint16_t, 16>& block)
{
    QByteArray& prm = slave.prmData;
    if (prm.size() > 46) {
        prm[43] = static_cast<char>(block[12] & 0xFF);
        prm[44] = static_cast<char>(block[13] & 0xFF);
        prm[45] = static_cast<char>(block[15] >> 8);
        prm[46] = static_cast<char>(block[15] & 0xFF);
    }
    if (prm.size() > 13)
        prm[13] = static_cast<char>(block[14] & 0xFF);
}

std::array<uint16_t, 16> ProfibusController::plcBlock() const
{
    std::array<uint16_t, 16> block{};
    const QByteArray& prm = slave.prmData;
    auto byte = [&](int i) { return static_cast<uint16_t>(static_cast<uint8_t>(prm[i])); };
    if (prm.size() > 46) {
        block[12] = byte(43);
        block[13] = byte(44);
        block[15] = static_cast<uint16_t>(byte(45) << 8 | byte(46));
    }
    if (prm.size() > 13)
        block[14] = byte(13);
    return block;
}

// The base update leaves CfgData without PLC identifiers, so the terminal bytes have to be
// measured before any are appended. The sizes are then assigned afresh, which discards the first
// master correction; applying it again therefore does not double it.
void ProfibusController::updateItem(int flag)
{
    ProfibusCoupler::updateItem(0);
    const DpIoLengths terminalData = dpIoLengths(slave.cfgData, slave.limits(), false, false, false);
    terminalBytes = {terminalData.input, terminalData.output};
    m_plc.vars()->updateAddresses();
    const CouplerPlcVarsDef& vars = *m_plc.vars();
    const int inBytes = (vars.inputAreaSize + 7) / 8;
    const int outBytes = (vars.outputAreaSize + 7) / 8;
    appendBounded(slave.cfgData, plcIdentifiers(inBytes, 0));
    appendBounded(slave.cfgData, plcIdentifiers(outBytes, 1));
    // Bytes 37 to 42 hold, for outputs and then inputs, the limit with its high byte first and the
    // area size in bytes. The preset 0x80 in bytes 38 and 41 is thus a limit of 128. Shorter
    // PrmData cut the loop off.
    const uint8_t bytes[6] = {static_cast<uint8_t>(vars.outputLimit >> 8), static_cast<uint8_t>(vars.outputLimit),
                              static_cast<uint8_t>(outBytes),           static_cast<uint8_t>(vars.inputLimit >> 8),
                              static_cast<uint8_t>(vars.inputLimit),    static_cast<uint8_t>(inBytes)};
    for (int i = 0; i < 6 && 37 + i < slave.prmData.size(); ++i)
        slave.prmData[37 + i] = static_cast<char>(bytes[i]);
    setSizesFromCfgData();
    adjustForMaster();
    (void)flag;
}

void ProfibusController::updateAddresses()
{
    ProfibusCoupler::updateAddresses();
    m_plc.vars()->updateAddresses();
}

// Null asks for the end of the terminal data, in bits. That answer dates from the last updateItem,
// so a change of terminals shows in it only after the next one.
int ProfibusController::terminalBitOffset(int direction, const TermDef* terminal) const
{
    if (!terminal)
        return 8 * terminalBytes[direction == 0 ? 0 : 1];
    return ProfibusCoupler::terminalBitOffset(direction, terminal);
}

void ProfibusController::serialize(Archive& ar)
{
    ProfibusCoupler::serialize(ar);
    if (ar.isStoring()) {
        ar.writeI32(331);
        return;
    }
    const int version = ar.readSchema("PROFIBUS controller");
    // The areas are computed first so that the comparison sees present sizes. 64 bytes is also the
    // length above which plcIdentifiers splits an area into two blocks.
    if (version <= 260) {
        m_plc.vars()->updateAddresses();
        const int master = ownerDevice() ? ownerDevice()->deviceType : 0;
        const bool large = m_plc.vars()->inputAreaSize > 64 * 8 || m_plc.vars()->outputAreaSize > 64 * 8;
        if (large && (master == 34 || master == 4 || master == 13 || master == 19 || master == 23 || master == 27) && document)
            document->addMessage(QStringLiteral("WORD/DWORD-Variables of the NW3850 on PROFIBUS must not be swapped any more"));
    }
    if (document && owner)
        updateItem(0);
}

} // namespace tvk::mapping
