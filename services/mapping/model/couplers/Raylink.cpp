/*
 * Places a coupler's own diagnostic, status and control variables in an image from which unused
 * words are left out. A variable's ordinal is its byte position in the full image;
 * ownVariableOffset takes off two bytes for every word in front of it that wordInUse does not
 * mark. The plain update clears the marks and both image sizes; the controller's update then marks
 * the words for its PLC areas, grows both images and places the variables again. The marks
 * therefore have to be settled before updateAddresses runs.
 */
#include "services/mapping/model/couplers/Raylink.h"

#include "interfaces/HResult.h"
#include "services/mapping/archive/Archive.h"
#include "services/mapping/catalogue/TermDesc.h"
#include "services/mapping/model/IoConfigDoc.h"
#include "services/mapping/model/couplers/Ethernet.h"
#include "services/mapping/model/couplers/Alignment.h"
#include "services/mapping/model/couplers/ModelRows.h"

namespace tvk::mapping {

namespace {

const char* const kStatusComment =
    "Bit 0 = Command Err\r\nBit 1 = Input Data Err\r\nBit 2 = Output Data Err\r\nBit 3 = Timeout\r\n"
    "Bit 4 = Y-Bus Reset Failure\r\nBit 6 = Y-Bus Overrun\r\n";
const char* const kInputDiagComment = "Bit 0-7 = Terminal No\r\nBit 8-9 = Channel No\r\nBit 10-11 = Diag Code\r\n"
                                      "Bit 12-14 = Diag Code Ex\r\nBit 15 = Fail\r\n";
const char* const kControlComment = "Bit 7 = Auto Y-Bus Reset\r\n";
const char* const kControl2Comment = "Bit 4 = FreeRun Write (without Watchdog)\r\nBit 5 = FreeRun Write (with Watchdog)\r\n"
                                     "Bit 6 = FreeRun Read\r\nBit 7 = Autoreset after Diag\r\n";
const char* const kOutputDiagComment = "Bit 0 = Quit\r\nBit 7 = Clear Fifo\r\n";

// Ordinal 504 puts the variable ahead of the ordinals 508 to 510 that serialize gives the control
// and status variables of old boxes.
std::unique_ptr<VarDef> termDiag(VarGrpDef& group, int direction, const char* comment)
{
    auto v = std::make_unique<VarDef>(&group, QStringLiteral("TermDiag"), QString::fromLatin1(comment), direction, 5,
                                      0, 0, 0, 0, 0);
    v->ordinal = 504;
    return v;
}

} // namespace

RaylinkCoupler::RaylinkCoupler(DevBoxDef* device, int type, const QString& name_, const QString& text,
                               uint32_t moduleKey, int flag)
    : CouplerDef(device, type, name_, text)
{
    static const ModelRow rows[] = {
        {1, 0, 0, 1, 0},       {10, 57, 0, 0, 1},     {11, 38, 0, 1, 1},     {20, 83, 0x20, 1, 1},
        {21, 55, 0, 1, 1},     {35, 60, 0x01, 0, 1},  {40, 72, 0x0E, 1, 1},  {41, 73, 0x06, 1, 1},
        {42, 74, 0x06, 1, 1},
    };
    // Must precede the test of featureFlags, since the row ORs flags in. Type 1 has image 0 and so
    // keeps the image set by CouplerDef.
    applyModel(*this, rows, type);
    optionB = 1;
    strictFormat = 1;
    if ((featureFlags & kFieldbusBox) && type != 42)
        addBuiltInTerminal(moduleKey, flag);
}

RaylinkCoupler::RaylinkCoupler()
{
    strictFormat = 1;
}

// A controller's update starts with this one, so marks and sizes of an earlier run do not add up.
void RaylinkCoupler::updateItem(int flag)
{
    CouplerDef::updateItem(0);
    wordInUse.fill(0);
    inputImageSize = 0;   // 4096 bits less 16 for every word not in use
    outputImageSize = 0;
    (void)flag;   // the devices of the model recompute nothing
}

// Ordinal 8 has words 0 to 3 in front of it; with only 0 and 1 in use, 4 bytes drop out and the
// offset is 4 plus the direction's base. 508 and 509 share a word, so they shrink alike and stay
// neighbours. An index outside the group gives the base alone.
int RaylinkCoupler::ownVariableOffset(int direction, int groupIndex, int variableIndex) const
{
    (void)groupIndex;   // the direction names the group
    const auto& g = groups();
    const size_t gi = direction == 0 ? 0 : 1;
    if (gi >= g.size() || variableIndex < 0 || static_cast<size_t>(variableIndex) >= g[gi]->variables().size())
        return byteOffset(direction);
    const int ordinal = g[gi]->variables()[static_cast<size_t>(variableIndex)]->ordinal;
    int offset = ordinal;
    for (int k = 0; k < ordinal / 2 && k < kImageWords; ++k)
        if (!wordInUse[static_cast<size_t>(k)])
            offset -= 2;
    return offset + byteOffset(direction);
}

VarDef* RaylinkCoupler::lastStatusVariable() const
{
    if (groups().empty() || groups()[0]->variables().empty())
        return nullptr;
    return groups()[0]->variables().back().get();
}

// ownVariableOffset picks the group by direction while the index counts within group g, so a
// variable has to sit in the group of its own direction.
void RaylinkCoupler::placeOwnVariables(bool keepBit)
{
    for (size_t g = 0; g < groups().size(); ++g) {
        const auto& vars = groups()[g]->variables();
        for (size_t i = 0; i < vars.size(); ++i) {
            VarDef& v = *vars[i];
            v.setOffset(ownVariableOffset(v.direction, static_cast<int>(g), static_cast<int>(i)), keepBit ? v.bitInByte : 0);
        }
    }
}

void RaylinkCoupler::updateAddresses()
{
    CouplerDef::updateAddresses();
    placeOwnVariables(true);
}

int RaylinkCoupler::terminalBitOffset(int direction, const TermDef* terminal) const
{
    return byteOrientedFirstOffset(*this, direction, terminal, false);
}

void RaylinkCoupler::serialize(Archive& ar)
{
    TreeItem::serialize(ar);
    if (ar.isStoring()) {
        ar.writeI32(260);
        ar.writeI32(optionA);
        ar.writeI32(checkState);
        ar.writeI32(optionB);
        return;
    }
    // Boxes of older archives get the second group and the diagnostic words.
    auto& g = groups();
    if (g.size() == 1)
        g.push_back(std::make_unique<VarGrpDef>(this, VarGrpDef::kOutputs, QStringLiteral("Outputs"), QString(), false));
    // The number of variables, not the version, tells whether TermDiag is missing. It goes to the
    // front and moves the others up by one; insertedIn and insertedOut remember this for the
    // ordinals set further down. The status thus stays last, where lastStatusVariable looks for
    // it.
    bool insertedIn = false;
    if (!g.empty() && g[0]->variables().size() == 1) {
        VarDef& status = *g[0]->variables()[0];
        if (status.comment.isEmpty())
            status.comment = QString::fromLatin1(kStatusComment);
        g[0]->insertAt(0, termDiag(*g[0], 0, kInputDiagComment));
        insertedIn = true;
    }
    bool insertedOut = false;
    if (g.size() > 1 && g[1]->variables().size() == 2) {
        VarDef& first = *g[1]->variables()[0];
        VarDef& second = *g[1]->variables()[1];
        if (first.comment.isEmpty())
            first.comment = QString::fromLatin1(kControlComment);
        if (second.comment.isEmpty())
            second.comment = QString::fromLatin1(kControl2Comment);
        g[1]->insertAt(0, termDiag(*g[1], 1, kOutputDiagComment));
        insertedOut = true;
    }

    const int version = ar.readSchema("Raylink coupler");
    if (version > 2)
        optionA = ar.readI32();
    if (version > 6)
        checkState = ar.readI32();
    if (version > 7)
        optionB = ar.readI32();
    // These values are dropped but must be read, so that the archive stands at the next item. 64
    // image bits mean 16 bytes here. This has to happen before updateItem sets the image sizes to
    // 0.
    if (version == 4) {
        ar.readI32();
        ar.readI32();
        ar.readBytes(std::max(inputImageSize, 0) * 2 / 8);
        ar.readBytes(std::max(outputImageSize, 0) * 2 / 8);
    }
    if (version < 6) {
        const size_t first = insertedIn ? 1 : 0;
        if (!g.empty() && g[0]->variables().size() > first)
            g[0]->variables()[first]->ordinal = 510;
        const size_t out = insertedOut ? 1 : 0;
        if (g.size() > 1 && g[1]->variables().size() == out + 2) {
            g[1]->variables()[out]->ordinal = 508;
            g[1]->variables()[out + 1]->ordinal = 509;
        }
    }
    if (document && owner)
        updateItem(0);
}

int32_t RaylinkCoupler::saveXml(xml::Node node, int extra)
{
    int32_t hr = S_OK;
    xml::Node box = saveCouplerXml(node, extra, hr);
    if (box.isNull())
        return hr;
    addIntElement(addElement(box, QStringLiteral("Hv25xxDef")), QStringLiteral("CheckState"), checkState);
    return S_OK;
}

int32_t RaylinkCoupler::loadXml(const xml::Node& node)
{
    const int32_t hr = CouplerDef::loadXml(node);
    if (hr != S_OK)
        return hr;
    long long v = 0;
    if (readIntElement(node, QStringLiteral("TreeItem/BoxDef/Hv25xxDef/CheckState"), v))
        checkState = static_cast<int>(v & 0xFFFF);
    return S_OK;
}

RaylinkController::RaylinkController(DevBoxDef* device, int type, const QString& name_, const QString& text,
                                     uint32_t moduleKey, int flag)
    : RaylinkCoupler(device, type, name_, text, moduleKey, flag), m_plc(this)
{
    itemCode = 17;
    m_block[12] = 5;
    m_block[13] = 1;
    m_block[14] = 161;
    m_block[15] = 64;
}

RaylinkController::RaylinkController() : m_plc(this) {}

void RaylinkController::updateItem(int flag)
{
    RaylinkCoupler::updateItem(0);
    int bits[2] = {0, 0};
    for (const auto& t : terminals())
        if (isPlaced(t.get()))
            for (int d = 0; d < 2; ++d)
                bits[d] += terminalBits(*t, d);
    const size_t groupCount = std::min<size_t>(groups().size(), 2);
    // Rounded up to whole words: 20 bits become 32, so 4 bytes. Set before the PLC variables are
    // addressed, because terminalBitOffset answers from it for null.
    for (size_t g = 0; g < groupCount; ++g)
        terminalBytes[g] = roundUp(bits[g], 16) / 8;
    CouplerPlcVarsDef* vars = m_plc.vars();
    vars->updateAddresses();
    vars->describeAreas(m_block);
    // Both directions grow by the larger area: 40 input and 24 output bits make 3 words, so each
    // image gains 48 bits.
    const int words = roundUp(std::max(vars->inputAreaSize, vars->outputAreaSize), 16) / 16;
    for (size_t g = 0; g < groupCount; ++g)
        (g == 0 ? inputImageSize : outputImageSize) += words * 16;
    int first = 0;
    while (first < kImageWords - 1 && wordInUse[static_cast<size_t>(first)])
        ++first;
    for (int k = first; k < first + words && k < kImageWords; ++k)
        wordInUse[static_cast<size_t>(k)] = 1;
    updateAddresses();
    (void)flag;
}

void RaylinkController::updateAddresses()
{
    RaylinkCoupler::updateAddresses();
    m_plc.vars()->updateAddresses();
    // The base call has kept the bit positions of the own variables; this last pass sets them to
    // 0.
    placeOwnVariables(false);
}

int RaylinkController::terminalBitOffset(int direction, const TermDef* terminal) const
{
    if (!terminal)
        return 8 * terminalBytes[direction == 0 ? 0 : 1];
    return RaylinkCoupler::terminalBitOffset(direction, terminal);
}

void RaylinkController::serialize(Archive& ar)
{
    RaylinkCoupler::serialize(ar);
    if (ar.isStoring()) {
        // With the document's format setting at 260 the block is not written, and the version
        // number tells the reader so.
        const int version = document && document->formatSetting() == 260 ? 260 : 261;
        ar.writeI32(version);
        if (version > 260)
            for (uint16_t w : m_block)
                ar.writeU16(w);
        return;
    }
    const int version = ar.readSchema("Raylink controller");
    if (version > 260)
        for (uint16_t& w : m_block)
            w = ar.readU16();
    // The base serialize has already run this update, but with the block as it was before reading.
    // It has to run again with the words just read.
    if (document && owner)
        updateItem(0);
}

} // namespace tvk::mapping
