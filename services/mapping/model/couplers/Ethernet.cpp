/*
 * Computes the image layout of Ethernet couplers and controllers and stores their slave data in
 * archives and XML. updateItem derives the image sizes from the placed terminals, and
 * updateAddresses then positions the diagnostic words from the end of the inputs, so the sizes
 * must be current first. The controller runs the coupler's calculation, inserts its PLC areas
 * behind the terminal data and places the addresses again. Terminal offsets come from a separate
 * walk over the same terminals in the same order.
 */
#include "services/mapping/model/couplers/Ethernet.h"

#include "interfaces/HResult.h"
#include "services/mapping/archive/Archive.h"
#include "services/mapping/catalogue/TermDesc.h"
#include "services/mapping/model/IoConfigDoc.h"
#include "services/mapping/model/couplers/Alignment.h"

namespace tvk::mapping {

// Walks the terminals twice, byte-oriented ones first, and returns the bits passed before the
// target. With a null terminal nothing matches, and the result is the end of the byte-oriented
// data.
int byteOrientedFirstOffset(const CouplerDef& coupler, int direction, const TermDef* terminal, bool ownWords)
{
    int bits = ownWords ? (coupler.firstOwnData ? 16 : 0) + (coupler.statusWord ? 16 : 0) : 0;
    const bool targetIsBit = terminal && terminal->description && terminal->description->bitTerm;
    for (const auto& t : coupler.terminals()) {
        if (!CouplerDef::isPlaced(t.get()) || t->description->bitTerm)
            continue;
        if (!targetIsBit && t.get() == terminal)
            return bits;
        // With both own words present and one 32-bit terminal in front, the next byte-oriented
        // terminal starts at bit 64.
        bits += coupler.terminalBits(*t, direction);
    }
    if (!targetIsBit)
        return bits;
    // Bit terminals continue from the complete byte-oriented total and follow each other without
    // padding, so an offset here need not fall on a byte boundary.
    for (const auto& t : coupler.terminals()) {
        if (!CouplerDef::isPlaced(t.get()) || !t->description->bitTerm)
            continue;
        if (t.get() == terminal)
            return bits;
        bits += coupler.terminalBits(*t, direction);
    }
    return bits;
}

EthernetCoupler::EthernetCoupler(DevBoxDef* device) : CouplerDef(device, 0, QString(), QString())
{
    byteTerminal = 1;
    legacy = 1;
}

bool EthernetCoupler::hasHardwareAddress() const
{
    for (uint8_t b : hardwareAddress)
        if (b)
            return true;
    return false;
}

void EthernetCoupler::updateItem(int flag)
{
    CouplerDef::updateItem(0);
    int in = (firstOwnData ? 16 : 0) + (statusWord ? 16 : 0);
    int out = in;
    int digitalIn = 0;
    int digitalOut = 0;
    for (const auto& t : terminals()) {
        if (!isPlaced(t.get()))
            continue;
        (t->description->bitTerm ? digitalIn : in) += terminalBits(*t, 0);
        (t->description->bitTerm ? digitalOut : out) += terminalBits(*t, 1);
    }
    // Bit terminals fill whole bytes, then the image fills whole words. With 32 byte-oriented and
    // 10 digital input bits this gives 32 + 16 = 48, and the 48 bits of the diagnostic words make
    // 96.
    outputImageSize = roundUp(out + roundUp(digitalOut, 8), 16);
    inputImageSize = roundUp(in + roundUp(digitalIn, 8), 16) + 48;
    (void)flag;   // the devices of the model recompute nothing
}

void EthernetCoupler::updateAddresses()
{
    CouplerDef::updateAddresses();
    if (groups().empty())
        return;
    // The three diagnostic words are the last six bytes of the inputs; a group with fewer
    // variables places those it has.
    const auto& vars = groups()[0]->variables();
    const int n = static_cast<int>(vars.size());
    const int b = byteOffset(0) + inputImageSize / 8 - 6;
    for (int k = 0; k < 3; ++k) {
        // Counts from the end of the group, so the last variable keeps the last word: with two
        // variables, k = 0 is skipped and they land at b + 2 and b + 4.
        const int index = n - 3 + k;
        if (index >= 0)
            vars[static_cast<size_t>(index)]->setOffset(b + 2 * k, 0);
    }
}

int EthernetCoupler::terminalBitOffset(int direction, const TermDef* terminal) const
{
    return byteOrientedFirstOffset(*this, direction, terminal);
}

void EthernetCoupler::serialize(Archive& ar)
{
    TreeItem::serialize(ar);
    if (ar.isStoring()) {
        // Bit 4 is derived from the address on each save, so that the flag and the optional six
        // bytes agree on loading. An all-zero address is stored as absent.
        ethFlags = (ethFlags & ~4u) | (hasHardwareAddress() ? 4u : 0u);
        ar.writeI32(326);
        ar.writeText(hostName);
        ar.writeU32(ethFlags);
        if (ethFlags & 4)
            ar.writeBytes(QByteArray(reinterpret_cast<const char*>(hardwareAddress.data()), 6));
        ar.writeI32(325);
        return;
    }
    const int32_t slave = ar.readI32();
    hostName = ar.readText();
    if (slave < 0)
        ar.fail(ArchiveError::BadSchema, QStringLiteral("negative version %1 of Ethernet slave data").arg(slave));
    // Data of version 325 or lower carries no flags, so ethFlags keeps its present value, which is
    // 0 in a new object, and then no address is read.
    if (slave > 325)
        ethFlags = ar.readU32();
    if (ethFlags & 4) {
        const QByteArray bytes = ar.readBytes(6);
        for (int i = 0; i < 6; ++i)
            hardwareAddress[static_cast<size_t>(i)] = static_cast<uint8_t>(bytes[i]);
    }
    ar.readSchema("Ethernet coupler");
    // The layout is recomputed only once the coupler is attached to a document and an owner. The
    // call is virtual, so a controller runs its own updateItem here.
    if (document && owner)
        updateItem(0);
}

int32_t EthernetCoupler::saveXml(xml::Node node, int extra)
{
    int32_t hr = S_OK;
    xml::Node box = saveCouplerXml(node, extra, hr);
    if (box.isNull())
        return hr;
    addTextElement(addElement(box, QStringLiteral("EthernetSlave")), QStringLiteral("HostName"), hostName);
    return S_OK;
}

int32_t EthernetCoupler::loadXml(const xml::Node& node)
{
    const int32_t hr = CouplerDef::loadXml(node);
    if (hr != S_OK)
        return hr;
    const xml::Node host = node.selectSingleNode(QStringLiteral("TreeItem/BoxDef/EthernetSlave/HostName"));
    // A missing HostName element leaves the present name unchanged.
    if (!host.isNull())
        hostName = host.text();
    return S_OK;
}

EthernetController::EthernetController(DevBoxDef* device)
    : EthernetCoupler(device), m_vars(std::make_unique<CouplerPlcVarsDef>(this, QStringLiteral("PLC-Variables"), QString()))
{
    image = 55;
}

EthernetController::~EthernetController() = default;

void EthernetController::updateItem(int flag)
{
    EthernetCoupler::updateItem(0);
    const size_t groupCount = std::min<size_t>(groups().size(), 2);
    // The sizes cover only terminal data at this point, so their ends are where the PLC areas
    // begin. The inputs also hold six diagnostic bytes, taken off below: 96 bits give 12 - 6 =
    // byte 6.
    for (size_t g = 0; g < groupCount; ++g)
        plcByteOffset[g] = (g == 0 ? inputImageSize : outputImageSize) / 8;
    if (groupCount > 0)
        plcByteOffset[0] -= 6;
    m_vars->updateAddresses();
    m_vars->describeAreas(plcBlock);
    // The inputs grow by the PLC area, which moves the diagnostic words behind it: 96 bits plus a
    // 32-bit area give 16 bytes, with diagnostics from byte 10.
    for (size_t g = 0; g < groupCount; ++g)
        (g == 0 ? inputImageSize : outputImageSize) += roundUp(g == 0 ? m_vars->inputAreaSize : m_vars->outputAreaSize, 16);
    // Has to follow the growth above, because the diagnostic words are placed from the final
    // inputImageSize.
    updateAddresses();
    (void)flag;
}

void EthernetController::updateAddresses()
{
    EthernetCoupler::updateAddresses();
    m_vars->updateAddresses();
}

int EthernetController::terminalBitOffset(int direction, const TermDef* terminal) const
{
    // Without a terminal the controller answers with the start of its PLC area in bits, where the
    // plain coupler gives the end of the byte-oriented data.
    if (!terminal)
        return 8 * plcByteOffset[direction == 0 ? 0 : 1];
    return EthernetCoupler::terminalBitOffset(direction, terminal);
}

bool EthernetController::checkConfig(QStringList& messages) const
{
    return CouplerDef::checkConfig(messages);
}

void EthernetController::serialize(Archive& ar)
{
    EthernetCoupler::serialize(ar);
    if (ar.isStoring()) {
        ar.writeI32(325);
        for (uint16_t w : plcBlock)
            ar.writeU16(w);
        return;
    }
    ar.readSchema("Ethernet controller");
    for (uint16_t& w : plcBlock)
        w = ar.readU16();
    itemCode = 17;
    // The base class has already run updateItem before plcBlock was read, so it runs again with
    // the loaded block. The sizes are rebuilt from the terminals each time, so the PLC areas are
    // not added twice.
    if (document && owner)
        updateItem(0);
}

} // namespace tvk::mapping
