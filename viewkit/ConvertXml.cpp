/*
 * Looks up attributes below a device's XML node and turns their text into numbers or strings for
 * the caller. Table reading goes through one lookup of the table element and one shared walk, to
 * which the value reader and the label reader each hand two callbacks: one for a register
 * position, one for an absent table. Type, description and variable lookups pass through virtual
 * hooks, so a derived class can change what is read without touching the status handling. Problems
 * in a variable's place are thrown as small error records and caught in the same method, so these
 * records do not reach the caller.
 */
#include "viewkit/ConvertXml.h"

#include <map>

#include "platform/forms/MsgBox.h"
#include "viewkit/ModDataConvert.h"
#include "viewkit/NumberText.h"

namespace tvk {

namespace {

// A failure inside GetChannelVariableInfo, reported with a number and text as the message box shows.
struct AccessorError {
    // Number and text are shown side by side in the message box; the caller itself only gets the
    // status 1.
    int32_t number;
    QString description;
};

const AccessorError kSubscriptOutOfRange{9, QStringLiteral("Subscript out of range")};
const AccessorError kTypeMismatch{13, QStringLiteral("Type mismatch")};
const AccessorError kInvalidUseOfNull{94, QStringLiteral("Invalid use of Null")};

// A part of a variable's Offset or its Table text: -1 when empty, else the number.
int32_t partValue(const QString& part)
{
    // An empty part is a legal value, not an error: Offset "12." splits into "12" and "", which
    // gives word 12 and bit -1.
    if (part.isEmpty())
        return -1;
    const auto v = parseWholeNumber(part);
    if (!v)
        throw kTypeMismatch;
    return *v;
}

// The registers of a table by their Offset text (the first of equal offsets counts).
std::map<QString, xml::Node> registersByOffset(const xml::Node& table)
{
    // The key is the attribute text as written, not its numeric value, so lookups must use the
    // same spelling. Registers without an Offset are left out and count as missing in the walk.
    std::map<QString, xml::Node> regs;
    for (const xml::Node& r : table.childElements(QStringLiteral("Register")))
        if (r.hasAttribute(QStringLiteral("Offset")))
            regs.emplace(r.attribute(QStringLiteral("Offset")), r);
    return regs;
}

// The walk of GetTableValues and GetTableDesc over the offsets first .. first + count - 1, the
// element index being the register offset. onRegister(index, register or null node) returns
// false to stop the walk (its reason is then in error); without the table onAbsent(index) fills
// the element. Returns 0, or 1 when the walk stopped or the range left the array.
template <typename OnRegister, typename OnAbsent>
int32_t walkTable(const xml::Node& table, int32_t first, int32_t count, size_t arraySize,
                  QString* error, OnRegister onRegister, OnAbsent onAbsent)
{
    // The index is built once per walk, so each register costs a map lookup instead of a search
    // through the table's children.
    const std::map<QString, xml::Node> regs = table ? registersByOffset(table) : std::map<QString, xml::Node>{};
    // The sum is formed in 64 bits, so a large first plus count cannot overflow. With first 10 and
    // count 3 the walk visits 10, 11 and 12; a count of zero or less visits nothing and returns 0.
    for (int64_t r = first; r < int64_t(first) + count; ++r) {
        // The bound is tested before either callback runs, which lets the callbacks index their
        // span unchecked. Elements visited earlier are already filled when this stops the walk.
        if (r < 0 || r >= int64_t(arraySize)) {
            if (error)
                *error = QStringLiteral("register %1 lies outside the array of %2 elements").arg(r).arg(arraySize);
            return 1;
        }
        const size_t index = size_t(r);
        // An absent table is no failure: the elements get their substitute and the walk still has
        // to pass the bound test for each index.
        if (!table) {
            onAbsent(index);
            continue;
        }
        // The offset is looked up as plain decimal text: index 7 finds Offset "7" but not "07".
        const auto it = regs.find(QString::number(r));
        if (!onRegister(index, it == regs.end() ? xml::Node() : it->second))
            return 1;
    }
    return 0;
}

} // namespace

// A null device gives a null table, so the table readers need no node check of their own and fall
// into the absent-table branch. Number is compared as text, so table 5 matches "5" and not "05".
xml::Node clsConvertXml::tableNode(const xml::Node& device, int32_t tableNr)
{
    if (!device)
        return {};
    return device.selectSingleNode(QStringLiteral("Tables/Table[@Number='%1']").arg(tableNr));
}

int32_t clsConvertXml::SetCompanyID(const xml::Node& objDeviceNode, int32_t lCompID) const
{
    if (!objDeviceNode)
        return kFalse;
    xml::Node node = objDeviceNode;   // a handle: the document itself is changed
    // A node without the attribute stays unchanged and the result is still kTrue, so the status
    // does not tell whether anything was written.
    if (node.hasAttribute(QStringLiteral("CompID")))
        node.setAttribute(QStringLiteral("CompID"), QString::number(lCompID));
    return kTrue;
}

bool clsConvertXml::GetEndianFormat(const xml::Node& objDeviceNode) const
{
    if (!objDeviceNode)
        return false;
    // The byte order stands beside the device, under the same parent, not inside the device node.
    // A missing element or attribute yields false, the same answer as for any other format text.
    const xml::Node global = objDeviceNode.parentNode().childElement(QStringLiteral("ProcessDataGlobal"));
    return global && global.attribute(QStringLiteral("EndianFormat")).toUpper() == QLatin1String("MOTOROLA");
}

int32_t clsConvertXml::GetTableLength(const xml::Node& objDeviceNode, int32_t usTableNr, int32_t& usLength) const
{
    if (!objDeviceNode)
        return kFalse;
    const xml::Node table = tableNode(objDeviceNode, usTableNr);
    // usLength is input and output at once: it keeps the caller's default unless a readable Length
    // replaces it. The limit below then applies to either, so 300 becomes 255 whichever source it
    // came from.
    if (table && table.hasAttribute(QStringLiteral("Length"))) {
        if (const auto v = parseWholeNumber(table.attribute(QStringLiteral("Length"))))
            usLength = *v;
    }
    if (usLength > 255)
        usLength = 255;
    return kTrue;
}

int32_t clsConvertXml::GetChannelVariableInfo(const xml::Node& objDeviceNode, int32_t /*nChannelNumber*/,
                                              const QString& szVariableName, int32_t& lOffsetWord,
                                              int32_t& lOffsetBit, int32_t& lTable) const
{
    // Set before the first check, so that each early return leaves the three results at -1 rather
    // than at the caller's old values.
    lOffsetWord = lOffsetBit = lTable = -1;
    if (!objDeviceNode)
        return 1;
    // A variable that is not found is an ordinary answer and returns 1 silently; only a variable
    // that exists but cannot be read brings up the message box.
    const xml::Node variable = objDeviceNode.selectSingleNode(variableXPath(szVariableName));
    if (!variable)
        return 1;
    try {
        if (!variable.hasAttribute(QStringLiteral("Offset")))
            throw kInvalidUseOfNull;
        // Offset has the form word.bit: "12.3" gives word 12 and bit 3. A text without a dot
        // yields one part and ends as error 9, a part that is no number as error 13, a missing
        // attribute as error 94.
        const QStringList parts = variable.attribute(QStringLiteral("Offset")).split(u'.');
        if (parts.size() < 2)
            throw kSubscriptOutOfRange;
        const int32_t word = partValue(parts[0]);
        const int32_t bit = partValue(parts[1]);
        if (!variable.hasAttribute(QStringLiteral("Table")))
            throw kInvalidUseOfNull;
        const int32_t table = partValue(variable.attribute(QStringLiteral("Table")));
        // The results are assigned only after all three parts were read, so a failure in Table
        // cannot leave a word and bit without their table.
        lOffsetWord = word;
        lOffsetBit = bit;
        lTable = table;
        return 0;
    } catch (const AccessorError& e) {
        forms::MsgBox::show(nullptr,
                            QStringLiteral("Error: GetChannelVariableInfo: ") + e.description
                                + QStringLiteral("\nSource: clsConvertXml\nNumber: ") + QString::number(e.number),
                            QString(), forms::MsgBox::Icon::None, forms::MsgBox::Buttons::Ok);
        lOffsetWord = lOffsetBit = lTable = -1;
        return 1;
    }
}

int32_t clsConvertXml::GetDevicePos(const xml::Node& objDeviceNode, int32_t& lPos) const
{
    if (!objDeviceNode)
        return kFalse;
    const QString text = objDeviceNode.attribute(QStringLiteral("Pos"));
    // Empty text and unreadable text are kept apart: the first means no position and gives -1, the
    // second leaves lPos as the caller had it.
    if (text.isEmpty())
        lPos = -1;
    else if (const auto v = parseWholeNumber(text))
        lPos = *v;
    return kTrue;
}

int32_t clsConvertXml::GetDeviceType(const xml::Node& objDeviceNode, int32_t lCompanyID, QString& szType) const
{
    if (!objDeviceNode)
        return kFalse;
    szType = deviceTypeText(objDeviceNode, lCompanyID);
    return kTrue;
}

int32_t clsConvertXml::GetDeviceDesc(const xml::Node& objDeviceNode, int32_t lLanguageID, QString& szDesc) const
{
    if (!objDeviceNode)
        return kFalse;
    // The hook fills a local text, so szDesc changes only when the hook reports success.
    QString text;
    if (deviceDescText(objDeviceNode, lLanguageID, text))
        szDesc = text;
    return kTrue;
}

int32_t clsConvertXml::GetTableValues(const xml::Node& pNodeDevice, int32_t usTableNr, int32_t usOffset,
                                      int32_t usLength, std::span<int32_t> usData, QString* error) const
{
    const xml::Node table = tableNode(pNodeDevice, usTableNr);
    // The callbacks capture by reference, which holds because walkTable calls them only while it
    // runs and does not keep them.
    return walkTable(
        table, usOffset, usLength, usData.size(), error,
        [&](size_t index, const xml::Node& reg) {
            // A gap in the table stops the walk here, unlike in GetTableDesc, because a value that
            // was not found must not pass for one that was read.
            if (!reg || !reg.hasAttribute(QStringLiteral("Value"))) {
                if (error)
                    *error = QStringLiteral("table %1 has no value for register %2").arg(usTableNr).arg(index);
                return false;
            }
            const QString text = reg.attribute(QStringLiteral("Value"));
            // The prefix decides the reading, so it is tested before the decimal parse: "0x1F"
            // gives 31. A bare "0x" also counts as hex and gives 0.
            if (ModDataConvert::fIsHex0x(text)) {
                usData[index] = ModDataConvert::fHex0xToLong(text);
                return true;
            }
            const auto v = parseWholeNumber(text);
            if (!v) {
                // The register's text is filled in last, so a percent sign followed by a digit in
                // it is not taken for a placeholder.
                if (error)
                    *error = QStringLiteral("register %1 of table %2 holds \"%3\", which is no number")
                                 .arg(index).arg(usTableNr).arg(text);
                return false;
            }
            usData[index] = *v;
            return true;
        },
        [&](size_t index) { usData[index] = 0xFFFF; });
}

int32_t clsConvertXml::GetTableDesc(const xml::Node& pNodeDevice, int32_t usTableNr, int32_t usOffset,
                                    int32_t usLength, std::span<QString> usDesc, QString* error) const
{
    const xml::Node table = tableNode(pNodeDevice, usTableNr);
    return walkTable(
        table, usOffset, usLength, usDesc.size(), error,
        [&](size_t index, const xml::Node& reg) {
            // Labels are optional, so this callback always lets the walk go on; only an index
            // outside usDesc can end it with 1.
            if (reg && reg.hasAttribute(QStringLiteral("Desc1031")))
                usDesc[index] = reg.attribute(QStringLiteral("Desc1031"));
            return true;
        },
        [&](size_t index) { usDesc[index].clear(); });
}

int32_t clsConvertXml::PutTableValues(const xml::Node&, int32_t, int32_t, int32_t, std::span<const int32_t>) const
{
    return 0;
}

QString clsConvertXml::deviceTypeText(const xml::Node& node, int32_t) const
{
    return node.attribute(QStringLiteral("NameCompID1"));
}

bool clsConvertXml::deviceDescText(const xml::Node& node, int32_t, QString& text) const
{
    if (!node.hasAttribute(QStringLiteral("Name")))
        return false;
    text = node.attribute(QStringLiteral("Name"));
    return true;
}

QString clsConvertXml::variableXPath(const QString& variableName) const
{
    // The placeholder has no quotes around it, unlike the table number in tableNode, because
    // xpathLiteral supplies the whole literal for the name.
    return QStringLiteral("ProcessData/Channel/Variable[@Name=%1]").arg(xml::xpathLiteral(variableName));
}

} // namespace tvk
