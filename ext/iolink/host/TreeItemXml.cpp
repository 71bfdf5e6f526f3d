// The configuration of the master in the host's tree-item XML: the element Xml with one Port per
// port (the full port description, read back when the pages open), the slave's process-data
// objects of the changed ports, and one CoE start-up command per port.
#include <algorithm>
#include <QRegularExpression>

#include "ext/iolink/host/HostXml.h"
#include "ext/iolink/host/ProcessDataObjects.h"
#include "ext/iolink/master/GxExtPP.h"
#include "ext/iolink/master/NumberText.h"
#include "ext/iolink/master/ValueCodec.h"
#include "interfaces/ComError.h"
#include "platform/forms/MsgBox.h"

namespace tvk::iolink {

namespace {

// The value passes through 32 unsigned bits, so a bit offset of -1 is written as 0xffffffff; the
// read-back narrows the number to int32_t, which makes it -1 again.
QString hex0x(int64_t v) { return QStringLiteral("0x") + QString::number(static_cast<uint32_t>(v), 16); }

// Pads with zeros on the left, 5 in two digits giving "05". A value that needs more digits is not
// cut, so in the texts joined from fixed fields each value has to fit its width, or everything
// behind it shifts.
QString hexDigits(uint64_t v, int digits)
{
    return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper();
}

// A string's value whose element text would not give it again carries its bytes as well, as the
// attribute Bytes of the Value element in hexadecimal: bytes that are no text in its encoding
// (the text is the one shown for them, "(not UTF-8 text) 4D FC"), and a text of blanks alone or
// with carriage returns, which the document reads back as none or as line feeds. The text stays
// what the page shows; the copy read back writes the device's bytes, not that text.
const QString kValueBytes = QStringLiteral("Bytes");

// The text an element gives back for the text written into it.
QString asReadBack(QString text)
{
    // The pair goes first, so that "a\r\nb" becomes "a\nb"; replacing single carriage returns
    // first would leave two line feeds.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const bool blank = std::all_of(text.begin(), text.end(), [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
    });
    return blank ? QString() : text;
}

// The bytes the Value element carries beside its text, or none.
QByteArray valueBytes(const IOLINKDATAITEM& item)
{
    if (item.typeName != QLatin1String("String"))
        return {};
    // The held bytes count only while the value is still the text shown for them. Once the value
    // has been changed, they belong to the former value and the new text is encoded instead.
    if (!item.heldBytes.isEmpty() && item.value == heldBytesText(item, item.heldBytes))
        return item.heldBytes;
    // A text that survives the document unchanged needs no bytes beside it, and that includes the
    // empty one.
    if (asReadBack(item.value) == item.value)
        return {};
    QByteArray bytes = encodeItem(item);   // none for a value that cannot be sent
    // Zero bytes at the end are left out of the attribute; if nothing else remains, no attribute
    // is written.
    while (!bytes.isEmpty() && bytes.back() == '\0')
        bytes.chop(1);
    return bytes;
}

// Text and attribute are set together. UpdateHostValue hands in an element that may carry the
// bytes of an earlier value, which is why the attribute is removed when the new value needs none.
void setValue(xml::Node value, const IOLINKDATAITEM& item)
{
    value.setText(item.value);
    const QByteArray bytes = valueBytes(item);
    if (!bytes.isEmpty())
        value.setAttribute(kValueBytes, QString::fromLatin1(bytes.toHex().toUpper()));
    else
        value.removeAttribute(kValueBytes);
}

// The bytes of a string's Value element (the item's type, length and encoding read): taken while
// the element's text is still the one written for them; a text changed since (or a file written
// before the attribute) stands as the value.
void readValueBytes(const xml::Node& value, IOLINKDATAITEM& item)
{
    if (value.isNull() || item.typeName != QLatin1String("String") || !value.hasAttribute(kValueBytes))
        return;
    // QByteArray::fromHex passes over characters that are no hexadecimal digits, so a damaged text
    // would still yield some bytes. Only whole pairs are accepted here.
    static const QRegularExpression pairs(QStringLiteral("^(?:[0-9A-Fa-f]{2})+$"));
    const QString hex = value.attribute(kValueBytes);
    if (!pairs.match(hex).hasMatch())
        return;
    // Decoding goes into a copy that has the item's type, length and encoding; the item itself
    // stays untouched unless the texts agree.
    IOLINKDATAITEM written = item;
    decodeItem(written, QByteArray::fromHex(hex.toLatin1()));
    // The second comparison is for texts the document alters. A value of two blanks is read back
    // as empty; its bytes 2020 decode to two blanks, whose asReadBack is empty as well, so the
    // blanks are restored.
    if (written.value == item.value || asReadBack(written.value) == item.value) {
        item.value = written.value;
        item.heldBytes = written.heldBytes;
    }
}

// Ends a write early. The document is a local copy until PutHostDocument, so the host's
// description stays as it was.
[[noreturn]] void missing(const char* what)
{
    throw ComError(E_POINTER, std::string("The description of the master lacks ") + what);
}

// Submenus are written as Menu elements inside their parent's, after its Variable elements.
// readRoleMenus follows the same nesting, so the element names on both sides have to change
// together.
void writeMenus(xml::Node parent, const std::vector<IOLINKMENU>& menus)
{
    using namespace hostxml;
    for (const IOLINKMENU& m : menus) {
        xml::Node e = parent.appendElement(QStringLiteral("Menu"));
        text(e, QStringLiteral("Id"), m.id);
        text(e, QStringLiteral("Name"), m.name);
        text(e, QStringLiteral("ConditionObjId"), m.conditionVariableId);
        text(e, QStringLiteral("ConditionSubindex"), hex0x(m.conditionSubindex));
        text(e, QStringLiteral("ConditionValue"), hex0x(m.conditionValue));
        for (const IOLINKMENUREF& r : m.refs) {
            xml::Node v = e.appendElement(QStringLiteral("Variable"));
            text(v, QStringLiteral("ObjectId"), r.variableId);
            text(v, QStringLiteral("Subindex"), QString::number(r.subindex));
            // "%f" writes six decimals, 0.1 becoming 0.100000.
            text(v, QStringLiteral("Gradient"), QString::asprintf("%f", r.gradient));
            text(v, QStringLiteral("Offset"), QString::asprintf("%f", r.offset));
            text(v, QStringLiteral("Unit"), r.unitText);
            text(v, QStringLiteral("Access"), r.accessRightRestriction);
            text(v, QStringLiteral("DisplayFormat"), r.displayFormat);
            text(v, QStringLiteral("ButtonValue"), r.buttonValue);
        }
        writeMenus(e, m.subMenus);
    }
}

// One element per item, directly below the Port and in list order. The order matters for items
// without bit positions, as their place in the process data follows from it.
void writeDataItems(xml::Node port, const QString& name, const IOLINKVARIABLE& direction)
{
    using namespace hostxml;
    for (const IOLINKDATAITEM& item : direction.items) {
        xml::Node e = port.appendElement(name);
        text(e, QStringLiteral("Name"), item.name);
        text(e, QStringLiteral("BitLen"), hex0x(item.bitLength));
        text(e, QStringLiteral("BitOffs"), hex0x(item.bitOffset));
        text(e, QStringLiteral("Datatype"), item.typeName);
    }
}

void writePort(xml::Node port, const IOLINKDEVICEDESCRIPTION& d)
{
    using namespace hostxml;
    // The element names from here on are a format shared with readPort, odd spellings such as
    // ByteLenth included. A name changed on one side alone would leave the field empty or unset
    // after the next read.
    text(port, QStringLiteral("FileName"), d.fileName);
    text(port, QStringLiteral("VendorName"), d.vendorName);
    text(port, QStringLiteral("VendorLogo"), d.vendorLogoPath);
    text(port, QStringLiteral("DeviceName"), d.productName);
    text(port, QStringLiteral("DeviceIcon"), d.deviceIconPath);
    text(port, QStringLiteral("DeviceSymbol"), d.deviceSymbolPath);
    text(port, QStringLiteral("DeviceFamilyName"), d.deviceFamily);
    text(port, QStringLiteral("Flags"), QStringLiteral("0x%1").arg(static_cast<uint32_t>(d.portSetting), 8, 16, QLatin1Char('0')));
    // Ten fields without separators, 40 digits in all. readDirectParameter cuts the text by the
    // same widths in the same order, so a field can be added only at the end, and on both sides.
    text(port, QStringLiteral("DirectParameter"),
         hexDigits(d.deviceId, 8) + hexDigits(d.vendorId, 8) + hexDigits(d.compatibleId, 4)
             + hexDigits(d.ioLinkRevision, 2) + hexDigits(d.isduSupported, 2) + hexDigits(d.minCycleTimeCode, 2)
             + hexDigits(d.pdInLengthCode, 2) + hexDigits(d.pdOutLengthCode, 2) + hexDigits(d.spareByte, 2)
             + hexDigits(d.spareWord, 8));
    for (const IOLINKVARIABLE& v : d.variables) {
        xml::Node p = port.appendElement(QStringLiteral("Parameter"));
        text(p, QStringLiteral("Name"), v.name);
        text(p, QStringLiteral("ObjId"), v.id);
        text(p, QStringLiteral("Index"), hex0x(v.index));
        text(p, QStringLiteral("ByteLenth"), QString::number(v.byteLength));
        for (const IOLINKDATAITEM& item : v.items) {
            xml::Node i = p.appendElement(QStringLiteral("Items"));
            text(i, QStringLiteral("Name"), item.name);
            text(i, QStringLiteral("Subindex"), hex0x(item.subindex));
            text(i, QStringLiteral("Datatype"), item.typeName);
            text(i, QStringLiteral("Length"), QString::number(item.bitLength));
            text(i, QStringLiteral("BitOffset"), QString::number(item.bitOffset));
            // The element is created empty and then filled by setValue, so that a string whose
            // text would not survive gets its Bytes attribute too.
            setValue(text(i, QStringLiteral("Value"), QString()), item);
            text(i, QStringLiteral("DefaultValue"), item.defaultValue);
            text(i, QStringLiteral("Access"), item.accessRights);
            // The encoding of a string that declares one, so that the host's copy reads and writes
            // its bytes alike.
            if (!item.encoding.isEmpty())
                text(i, QStringLiteral("Encoding"), item.encoding);
            for (const IOLINKSINGLEVALUE& sv : item.singleValues) {
                xml::Node e = i.appendElement(QStringLiteral("Enums"));
                // Written with 64 bits, unlike hex0x: a value of -1 gives sixteen digits f.
                text(e, QStringLiteral("Value"), QStringLiteral("0x") + QString::number(static_cast<uint64_t>(sv.value), 16));
                text(e, QStringLiteral("Text"), sv.text);
            }
        }
    }
    // The element and its three roles are written even when the menus are empty. Its presence
    // alone makes readPort pass over an older UserInterface element.
    xml::Node ui = port.appendElement(QStringLiteral("UserInterface2"));
    writeMenus(ui.appendElement(QStringLiteral("Observer")), d.roleMenus.observer);
    writeMenus(ui.appendElement(QStringLiteral("Maintenance")), d.roleMenus.maintenance);
    writeMenus(ui.appendElement(QStringLiteral("Specialist")), d.roleMenus.specialist);
    writeDataItems(port, QStringLiteral("PdIn"), d.processDataIn);
    writeDataItems(port, QStringLiteral("PdOut"), d.processDataOut);
}

// The 20 bytes of the port's configuration object in the CoE start-up command.
QString initCmdData(const IOLINKDEVICEDESCRIPTION& d)
{
    const int32_t s = d.portSetting;
    // An id that is not to be checked is sent as 0, whatever the description holds.
    const uint32_t deviceId = (s & port::checkDeviceId) ? d.deviceId : 0;
    const uint32_t vendorId = (s & port::checkVendorId) ? d.vendorId : 0;
    uint8_t b[20] = {};
    // Bytes not assigned below, 11, 16, 17 and 19, stay 0. Both ids are laid down lowest byte
    // first: a device id of 0x00123456 gives 56 34 12 00.
    for (int i = 0; i < 4; ++i) {
        b[i] = static_cast<uint8_t>(deviceId >> (8 * i));
        b[4 + i] = static_cast<uint8_t>(vendorId >> (8 * i));
    }
    b[8] = d.ioLinkRevision;
    b[9] = d.isduSupported;
    b[10] = static_cast<uint8_t>(s & port::cycleTimeCode);
    b[12] = d.pdInLengthCode;
    b[13] = d.pdOutLengthCode;
    // Unlike the ids above, this one goes highest byte first: 0x1234 gives 12 34.
    b[14] = static_cast<uint8_t>(d.compatibleId >> 8);
    b[15] = static_cast<uint8_t>(d.compatibleId);
    // The low bits take one value from 0 to 3, and the flags are then added on top.
    // communicationMode comes before the length codes, and the output code before the input code.
    // The mask 0x9F drops bits 5 and 6, so a code of 0x41 also counts as 1.
    uint8_t mode = 0;
    if (s & port::communicationMode)
        mode = 3;
    else if ((d.pdOutLengthCode & 0x9F) == 1)
        mode = 2;
    else if ((d.pdInLengthCode & 0x9F) == 1)
        mode = 1;
    if (s & port::inputZeroOnError)
        mode |= 0x80;
    if (s & port::timestampInput)
        mode |= 0x10;
    // dataStorageUpload counts only together with dataStorage: with both the flags are 0x20,
    // without the upload 0x60. A port with communicationMode, timestampInput and dataStorage but
    // no upload, and without inputZeroOnError, thus gets 0x73.
    if (s & port::dataStorage) {
        mode |= 0x20;
        if (!(s & port::dataStorageUpload))
            mode |= 0x40;
    }
    b[18] = mode;
    QString out;
    // Two digits per byte, zeros included, so the command always has 40 digits.
    for (uint8_t c : b)
        out += hexDigits(c, 2);
    return out;
}

void writeInitCmd(xml::Node initCmds, int n, const IOLINKDEVICEDESCRIPTION& d)
{
    using namespace hostxml;
    xml::Node cmd = initCmds.appendElement(QStringLiteral("InitCmd"));
    cmd.setAttribute(QStringLiteral("Fixed"), QStringLiteral("0"));
    cmd.setAttribute(QStringLiteral("CompleteAccess"), QStringLiteral("1"));
    // Each port's object lies 16 above the one before. Port index 3 gives 0x8030, shown as "Object
    // 8030" in the comment and as 32816 in the decimal Index.
    const int object = 0x8000 + 16 * n;
    text(cmd, QStringLiteral("Transition"), QStringLiteral("PS"));
    cdata(cmd, QStringLiteral("Comment"), QStringLiteral("Object ") + hexDigits(static_cast<uint32_t>(object), 4));
    decimal(cmd, QStringLiteral("Timeout"), 0);
    decimal(cmd, QStringLiteral("Ccs"), 1);
    decimal(cmd, QStringLiteral("Index"), object);
    decimal(cmd, QStringLiteral("SubIndex"), 1);
    text(cmd, QStringLiteral("Data"), initCmdData(d));
}

// ---- read-back ----

QString childText(const xml::Node& e, const char* name)
{
    return e.childElement(QLatin1String(name)).text();
}
bool hasChild(const xml::Node& e, const char* name) { return !e.childElement(QLatin1String(name)).isNull(); }

// One menu reference; the older form holds its reals as plain decimal texts.
IOLINKMENUREF readRef(const xml::Node& v, bool olderForm)
{
    IOLINKMENUREF r;
    r.variableId = childText(v, "ObjectId");
    r.subindex = static_cast<int32_t>(ParseNumberText(childText(v, "Subindex")));
    r.gradient = olderForm ? childText(v, "Gradient").trimmed().toDouble() : ParseRealText(childText(v, "Gradient"));
    r.offset = olderForm ? childText(v, "Offset").trimmed().toDouble() : ParseRealText(childText(v, "Offset"));
    r.unitText = childText(v, "Unit");
    r.accessRightRestriction = childText(v, "Access");
    r.displayFormat = childText(v, "DisplayFormat");
    r.buttonValue = childText(v, "ButtonValue");
    return r;
}

// Reads what writeMenus wrote, calling itself on each Menu element for the submenus inside it. The
// recursion ends at a menu without Menu children, which yields an empty list.
std::vector<IOLINKMENU> readRoleMenus(const xml::Node& role)
{
    std::vector<IOLINKMENU> out;
    if (role.isNull())
        return out;
    for (const xml::Node& m : role.childElements(QStringLiteral("Menu"))) {
        IOLINKMENU menu;
        menu.id = childText(m, "Id");
        menu.name = childText(m, "Name");
        menu.conditionVariableId = childText(m, "ConditionObjId");
        menu.conditionSubindex = static_cast<int32_t>(ParseNumberText(childText(m, "ConditionSubindex")));
        menu.conditionValue = static_cast<int32_t>(ParseNumberText(childText(m, "ConditionValue")));
        for (const xml::Node& v : m.childElements(QStringLiteral("Variable")))
            menu.refs.push_back(readRef(v, false));
        menu.subMenus = readRoleMenus(m);
        out.push_back(std::move(menu));
    }
    return out;
}

// The older form: every role element is one reference; a role's references form one menu.
void readOldRole(const xml::Node& ui, const char* role, std::vector<IOLINKMENU>& into)
{
    // The menu made here has no id, name or condition, since the older form holds references only.
    // A role without references adds no menu at all.
    IOLINKMENU menu;
    for (const xml::Node& v : ui.childElements(QLatin1String(role)))
        menu.refs.push_back(readRef(v, true));
    if (!menu.refs.empty())
        into.push_back(std::move(menu));
}

void readDataItems(const xml::Node& port, const char* name, IOLINKVARIABLE& into)
{
    for (const xml::Node& e : port.childElements(QLatin1String(name))) {
        IOLINKDATAITEM item;
        item.name = childText(e, "Name");
        item.bitLength = static_cast<int32_t>(ParseNumberText(childText(e, "BitLen")));
        // A missing BitOffs has to differ from offset 0, which is a real position. With -1,
        // writeObject lays the items one after another instead of placing them by bit.
        item.bitOffset = hasChild(e, "BitOffs") ? static_cast<int32_t>(ParseNumberText(childText(e, "BitOffs"))) : -1;
        item.typeName = childText(e, "Datatype");
        into.items.push_back(item);
    }
}

// The direct-parameter text field by field; fields after the last complete one stay 0.
void readDirectParameter(const QString& text, IOLINKDEVICEDESCRIPTION& d)
{
    // The position of the next field, or -1 once one could not be read. From then on each call
    // returns at once, because later fields can no longer be located for certain.
    int at = 0;
    auto field = [&](int digits, auto& member) {
        if (at < 0)
            return;
        bool ok = false;
        const QString part = text.mid(at, digits);
        // A part that is too short fails even if its digits are valid. A text of 18 digits fills
        // deviceId and vendorId, finds 2 digits where compatibleId needs 4, and stops there.
        const uint64_t v = part.size() == digits ? part.toULongLong(&ok, 16) : 0;
        if (!ok) {
            at = -1;
            return;
        }
        // The member's own type decides the cast, so one lambda serves bytes and wider fields
        // alike.
        member = static_cast<std::remove_reference_t<decltype(member)>>(v);
        at += digits;
    };
    field(8, d.deviceId);
    field(8, d.vendorId);
    field(4, d.compatibleId);
    field(2, d.ioLinkRevision);
    field(2, d.isduSupported);
    field(2, d.minCycleTimeCode);
    field(2, d.pdInLengthCode);
    field(2, d.pdOutLengthCode);
    field(2, d.spareByte);
    field(8, d.spareWord);
}

void readPort(const xml::Node& p, IOLINKDEVICEDESCRIPTION& d)
{
    // An element that is absent leaves the member as it was, whereas one that is present but empty
    // clears it.
    auto textInto = [&](const char* name, QString& member) {
        if (hasChild(p, name))
            member = childText(p, name);
    };
    textInto("FileName", d.fileName);
    textInto("VendorName", d.vendorName);
    textInto("VendorLogo", d.vendorLogoPath);
    textInto("DeviceName", d.productName);
    textInto("DeviceIcon", d.deviceIconPath);
    textInto("DeviceSymbol", d.deviceSymbolPath);
    textInto("DeviceFamilyName", d.deviceFamily);
    if (hasChild(p, "Flags"))
        d.portSetting = static_cast<int32_t>(ParseNumberText(childText(p, "Flags")));
    if (hasChild(p, "DirectParameter"))
        readDirectParameter(childText(p, "DirectParameter"), d);
    for (const xml::Node& pe : p.childElements(QStringLiteral("Parameter"))) {
        IOLINKVARIABLE v;
        v.name = childText(pe, "Name");
        v.id = childText(pe, "ObjId");
        v.index = static_cast<int32_t>(ParseNumberText(childText(pe, "Index")));
        v.byteLength = static_cast<int32_t>(ParseNumberText(childText(pe, "ByteLenth")));
        for (const xml::Node& ie : pe.childElements(QStringLiteral("Items"))) {
            IOLINKDATAITEM item;
            item.name = childText(ie, "Name");
            item.typeName = childText(ie, "Datatype");
            item.value = childText(ie, "Value");
            item.defaultValue = childText(ie, "DefaultValue");
            item.accessRights = childText(ie, "Access");
            item.encoding = childText(ie, "Encoding");
            item.subindex = static_cast<int32_t>(ParseNumberText(childText(ie, "Subindex")));
            item.bitLength = static_cast<int32_t>(ParseNumberText(childText(ie, "Length")));
            item.bitOffset = static_cast<int32_t>(ParseNumberText(childText(ie, "BitOffset")));
            for (const xml::Node& ee : ie.childElements(QStringLiteral("Enums")))
                item.singleValues.push_back({ParseNumberText(childText(ee, "Value")),
                                             childText(ee, "Text")});
            // Called after the type, length, encoding and text have been read, because decoding
            // and comparing depend on all four.
            readValueBytes(ie.childElement(QStringLiteral("Value")), item);
            // The host's copy is the configuration it sends to the device: a value set, not a
            // file's default.
            item.current = true;
            v.items.push_back(std::move(item));
        }
        d.variables.push_back(std::move(v));
    }
    // The newer form takes precedence. WriteTreeItemXml copies an older UserInterface along beside
    // it, and reading both would bring in the same roles twice.
    const xml::Node ui2 = p.childElement(QStringLiteral("UserInterface2"));
    if (!ui2.isNull()) {
        d.roleMenus.observer = readRoleMenus(ui2.childElement(QStringLiteral("Observer")));
        d.roleMenus.maintenance = readRoleMenus(ui2.childElement(QStringLiteral("Maintenance")));
        d.roleMenus.specialist = readRoleMenus(ui2.childElement(QStringLiteral("Specialist")));
    } else {
        const xml::Node ui = p.childElement(QStringLiteral("UserInterface"));
        if (!ui.isNull()) {
            readOldRole(ui, "Observer", d.roleMenus.observer);
            readOldRole(ui, "Maintenance", d.roleMenus.maintenance);
            readOldRole(ui, "Specialist", d.roleMenus.specialist);
        }
    }
    readDataItems(p, "PdIn", d.processDataIn);
    readDataItems(p, "PdOut", d.processDataOut);
}

} // namespace

// Fetches the whole description anew on each call, so changes take effect only when the document
// goes back through PutHostDocument. A failing host raises a ComError, but a text that does not
// parse gives an empty document; WriteTreeItemXml then stops because it finds no TreeItem.
xml::Document CGxExtPP::GetHostDocument()
{
    if (!hostTreeItem)
        throw ComError(E_POINTER, "There is no configuration host with a description of the master.");
    QString text;
    const int32_t hr = hostTreeItem->ProduceXml(1, &text);
    if (failed(hr))
        throw ComError(hr, "The configuration host gave no description of the master.");
    xml::Document doc;
    if (!doc.loadXML(text))
        return xml::Document();
    return doc;
}

// Hands over the whole document, not a part. A failure is thrown, so the result is never false.
bool CGxExtPP::PutHostDocument(const xml::Document& document)
{
    if (!hostTreeItem)
        throw ComError(E_POINTER, "There is no configuration host with a description of the master.");
    const int32_t hr = hostTreeItem->ConsumeXml(document.xml());
    if (failed(hr))
        throw ComError(hr, "The configuration host did not take the description of the master.");
    return true;
}

bool CGxExtPP::WriteTreeItemXml()
{
    using namespace hostxml;
    // The steps below work on this local document, and the host receives it in one piece at the
    // end. An exception on the way therefore leaves no half-written description there.
    xml::Document doc = GetHostDocument();
    xml::Node root = doc.selectSingleNode(QStringLiteral("TreeItem"));
    if (root.isNull())
        missing("its TreeItem");
    // The ports live in the first Xml element, four of them, and nowhere else: the read-back takes
    // the first four Port elements of every Xml element, so ports spread over several are gathered
    // anew into the first.
    xml::Node first = root.childElement(QStringLiteral("Xml"));
    bool fourInFirst = false;
    {
        // Released before anything is removed: a removal looks at every node still held.
        const xml::NodeList portNodes = doc.selectNodes(QStringLiteral("TreeItem/Xml/Port"));
        // The number is counted over all Xml elements and the parent is compared for each Port, so
        // four ports spread over two elements do not pass.
        fourInFirst = portNodes.size() == 4
            && std::all_of(portNodes.begin(), portNodes.end(), [&](const xml::Node& p) { return p.parentNode() == first; });
    }
    if (!fourInFirst) {
        if (first.isNull())
            first = root.appendElement(QStringLiteral("Xml"));
        // Only Port children are removed. The Xml elements stay, so x still leads to its next
        // sibling, and their other content is kept.
        for (xml::Node x = root.firstChild(); !x.isNull(); x = x.nextSibling())
            if (x.isElement() && x.nodeName() == QLatin1String("Xml"))
                removeChildElements(x, QStringLiteral("Port"));
        for (int n = 0; n < 4; ++n)
            first.appendElement(QStringLiteral("Port"));
    }
    // The start-up commands begin from an empty list on each write, or those of the last write
    // would remain beside the new ones. A mailbox without CoE gets one; without a mailbox there is
    // no InitCmds, and the loop below writes no commands.
    if (xml::Node coe = doc.selectSingleNode(QStringLiteral("TreeItem/EtherCAT/Slave/Mailbox/CoE")); !coe.isNull()) {
        removeFirst(coe, QStringLiteral("InitCmds"));
        coe.appendElement(QStringLiteral("InitCmds"));
    } else if (xml::Node mailbox = doc.selectSingleNode(QStringLiteral("TreeItem/EtherCAT/Slave/Mailbox"));
               !mailbox.isNull()) {
        mailbox.appendElement(QStringLiteral("CoE")).appendElement(QStringLiteral("InitCmds"));
    }

    // Declared outside the loop because the places found for one port remain the starting point
    // for the next.
    PdoPlaces places;
    for (int n = 0; n < 4; ++n) {
        IOLINKDEVICEDESCRIPTION& d = ports[static_cast<size_t>(n)];
        if (d.portSetting & port::portChanged) {
            xml::Node x = doc.selectSingleNode(QStringLiteral("TreeItem/Xml"));
            const xml::NodeList portNodes = x.childElements(QStringLiteral("Port"));
            if (static_cast<int>(portNodes.size()) <= n)
                missing("a Port element");
            const xml::Node old = portNodes[static_cast<size_t>(n)];
            // Taken before the old Port goes, so that the new one lands in the same position. The
            // read-back assigns Port elements to ports by their order alone, and a displaced one
            // would be read as another port's.
            const xml::Node next = n + 1 < static_cast<int>(portNodes.size()) ? portNodes[static_cast<size_t>(n) + 1]
                                                                                  : xml::Node();
            // The older form of the role menus is carried over as it stands, after the new content.
            std::vector<xml::Node> older;
            // Deep copies, as the originals leave the document together with the old Port.
            for (const xml::Node& ui : old.childElements(QStringLiteral("UserInterface")))
                older.push_back(ui.cloneNode(true));
            x.removeChild(old);
            xml::Node fresh = insertBefore(x, next, QStringLiteral("Port"));
            writePort(fresh, d);
            for (const xml::Node& ui : older)
                fresh.appendChild(ui);
        }
        xml::Node processData = doc.selectSingleNode(QStringLiteral("TreeItem/EtherCAT/Slave/ProcessData"));
        if (!processData.isNull() && (d.portSetting & port::portChanged)) {
            d.portSetting &= ~port::portChanged;
            WritePortObjects(processData, n, d, places);
        }
        // Written for unchanged ports as well, since the list was emptied above and would
        // otherwise lack their commands.
        xml::Node initCmds = doc.selectSingleNode(QStringLiteral("TreeItem/EtherCAT/Slave/Mailbox/CoE/InitCmds"));
        if (!initCmds.isNull())
            writeInitCmd(initCmds, n, d);
    }
    return PutHostDocument(doc);
}

namespace {

// An address of the tree item that cannot be taken as it stands: said once, and not used.
void malformedAddress(QWidget* owner, const QString& message)
{
    forms::MsgBox::show(owner, QStringLiteral("IO-Link master: ") + message, QStringLiteral("Error"),
                        forms::MsgBox::Icon::Critical);
}

// The net id of an element of the tree item; a malformed one is reported and not used.
std::optional<std::array<uint8_t, 6>> netIdOf(QWidget* owner, const xml::Node& element, const QString& path)
{
    // The message is shown here, so callers only skip the value, and the address they reset
    // beforehand stays at its default.
    const auto id = ParseNetId(element.text());
    if (!id)
        malformedAddress(owner, QStringLiteral("%1 \"%2\" is no net id; it is not used.").arg(path, element.text().trimmed()));
    return id;
}

} // namespace

void CGxExtPP::ReadTreeItemXml()
{
    xml::Document doc = GetHostDocument();
    // Reset before reading: a missing or malformed element then leaves a default address and not
    // the one from an earlier read.
    gatewayNetId = PexilAddress();
    const QString gatewayPath = QStringLiteral("TreeItem/FbRemotePexilNetId");
    if (xml::Node g = doc.selectSingleNode(gatewayPath); !g.isNull()) {
        if (const auto id = netIdOf(messageOwner, g, gatewayPath))
            std::copy(id->begin(), id->end(), gatewayNetId.netId);
    }
    masterAddress = PexilAddress();
    const QString netIdPath = QStringLiteral("TreeItem/EtherCAT/PexilAddress/PexilNetId");
    const QString portPath = QStringLiteral("TreeItem/EtherCAT/PexilAddress/PexilPort");
    const xml::Node netId = doc.selectSingleNode(netIdPath);
    const xml::Node portNode = doc.selectSingleNode(portPath);
    // Both elements are needed; with one missing, the address stays at its default without a
    // message.
    if (!netId.isNull() && !portNode.isNull()) {
        const auto id = netIdOf(messageOwner, netId, netIdPath);
        const NumberEntry port = ReadNumberEntry(portNode.text());
        // A port written in hexadecimal counts as no number and gets the message below, as does
        // one above 65535.
        const auto portNumber = port.hexadecimal ? std::nullopt : port.asUnsigned();
        if (!portNumber || *portNumber > 0xFFFF)
            malformedAddress(messageOwner, QStringLiteral("%1 \"%2\" is no port number from 0 to 65535; it is not used.")
                                               .arg(portPath, portNode.text().trimmed()));
        else if (id) {
            // Reached with a valid port only, and id is empty if the net id was malformed, so
            // masterAddress never takes one half without the other. A bad net id has been reported
            // by netIdOf already.
            std::copy(id->begin(), id->end(), masterAddress.netId);
            masterAddress.port = static_cast<uint16_t>(*portNumber);
        }
    }
    masterNetId = {};
    if (xml::Node cmd = doc.selectSingleNode(QStringLiteral("TreeItem/EtherCAT/Slave/Mailbox/NoE/InitCmds/InitCmd"));
        !cmd.isNull()) {
        const QString all = cmd.text();
        // The net id is the last 12 digits of the first such command: "0A0B0C0D0E0F" gives 10, 11,
        // 12, 13, 14, 15. A shorter text is taken whole.
        const QString last = all.right(12);
        for (int i = 0; i < 6; ++i) {
            bool ok = false;
            const uint v = last.mid(2 * i, 2).toUInt(&ok, 16);
            // An incomplete or invalid pair gives 0 for its byte alone. "0A0B0" yields 10, 11 and
            // four zeros, as the single digit left over is not taken for a byte.
            masterNetId[static_cast<size_t>(i)] = ok && last.mid(2 * i, 2).size() == 2 ? static_cast<uint8_t>(v) : 0;
        }
    }
    // readPort appends to the lists and skips absent elements, so without this clearing a second
    // read would double the variables and items. It also empties ports for which no Port element
    // is found.
    for (IOLINKDEVICEDESCRIPTION& d : ports) {
        d.fileName.clear();
        d.vendorName.clear();
        d.productName.clear();
        d.processDataIn.items.clear();
        d.processDataOut.items.clear();
        d.variables.clear();
        d.roleMenus = {};
        d.clearNumbers();
        d.spareByte = 0;
        d.spareWord = 0;
    }
    // Taken across all Xml elements in document order; any Port beyond the fourth is ignored.
    const xml::NodeList portNodes = doc.selectNodes(QStringLiteral("TreeItem/Xml/Port"));
    for (size_t n = 0; n < portNodes.size() && n < 4; ++n)
        readPort(portNodes[n], ports[n]);
}

// Changes one value in the host's copy without rewriting the port: the Parameter is found by its
// index, the item by its subindex. If nothing matches, or there are fewer than four ports, the
// document goes back with its values unchanged.
void CGxExtPP::UpdateHostValue(int port, const IOLINKVARIABLE& variable, const IOLINKDATAITEM& item)
{
    xml::Document doc = GetHostDocument();
    const xml::NodeList portNodes = doc.selectNodes(QStringLiteral("TreeItem/Xml/Port"));
    if (portNodes.size() >= 4) {
        bool done = false;
        // The mask keeps the position within the four ports, so 5 would address the second one.
        for (const xml::Node& p : portNodes[static_cast<size_t>(port & 3)].childElements(QStringLiteral("Parameter"))) {
            if (done)
                break;
            const xml::Node index = p.childElement(QStringLiteral("Index"));
            // Both sides are compared as 32 unsigned bits, the form in which hex0x wrote the
            // index, so a negative index is matched as well.
            if (index.isNull() || static_cast<uint32_t>(ParseNumberText(index.text())) != static_cast<uint32_t>(variable.index))
                continue;
            for (const xml::Node& i : p.childElements(QStringLiteral("Items"))) {
                if (ParseNumberText(childText(i, "Subindex")) != item.subindex)
                    continue;
                xml::Node value = i.childElement(QStringLiteral("Value"));
                if (!value.isNull())
                    setValue(value, item);
                break;
            }
            // Only the first Parameter with this index is considered, even when none of its items
            // has the subindex.
            done = true;
        }
    }
    PutHostDocument(doc);
}

// Sets each item of one port back to the default text stored beside its value. It works on the
// host's document only; the descriptions in ports keep their values until they are read again.
void CGxExtPP::ResetHostValues(int port)
{
    xml::Document doc = GetHostDocument();
    const xml::NodeList portNodes = doc.selectNodes(QStringLiteral("TreeItem/Xml/Port"));
    if (portNodes.size() >= 4) {
        for (const xml::Node& p : portNodes[static_cast<size_t>(port & 3)].childElements(QStringLiteral("Parameter")))
            for (const xml::Node& i : p.childElements(QStringLiteral("Items"))) {
                const xml::Node def = i.childElement(QStringLiteral("DefaultValue"));
                xml::Node value = i.childElement(QStringLiteral("Value"));
                // An item lacking either element stays as it is, whereas an empty DefaultValue
                // empties the value.
                if (!def.isNull() && !value.isNull()) {
                    value.setText(def.text());
                    value.removeAttribute(kValueBytes);   // a default is text
                }
            }
    }
    PutHostDocument(doc);
}

} // namespace tvk::iolink
