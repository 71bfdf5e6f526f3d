/*
 * Implements a box of the configuration tree: its identity, its variables, its place in the
 * device's process image, its XML form and its tree commands. Variables are reached through the
 * box's groups, offsets through the list of boxes of the owning device. What concerns a box's
 * place among its siblings is passed up to the device or owner.
 */
#include "services/mapping/model/BoxDef.h"

#include "interfaces/HResult.h"
#include "services/mapping/model/BoxTypes.h"
#include "services/mapping/model/Devices.h"
#include "services/mapping/model/IoConfigDoc.h"

namespace tvk::mapping {

BoxDef::BoxDef(DevBoxDef* device, int type, const QString& name_, const QString& comment_)
    : TreeItem(device, name_, comment_), boxType(type)
{
    kind = 5;
    itemCode = 7;
    image = 11;
    // Called here and not left to the base constructor, because virtual calls reach this class's
    // idMap() from this point on.
    takeNewId();
}

BoxDef::~BoxDef()
{
    // The groups go before the box gives up its id. The id is released in this destructor because
    // in the base class idMap() would no longer resolve to this class.
    m_groups.clear();
    releaseOwnId();
}

IdMap* BoxDef::idMap()
{
    return document ? &document->boxIds() : nullptr;
}

DevBoxDef* BoxDef::ownerDevice() const
{
    // Null when there is no owner or it is another kind of item; bitOffset then answers 0 and
    // acceptsSibling false.
    return dynamic_cast<DevBoxDef*>(owner);
}

VarDef* BoxDef::findOwnVariable(int direction, int n) const
{
    if (n < 0)
        return nullptr;
    // n is lowered just for variables of the wanted direction, across all groups. With n = 1 and
    // the order input, output, input, the search for inputs returns the third variable.
    for (const auto& g : m_groups)
        for (const auto& v : g->variables())
            if (v->direction == direction && n-- == 0)
                return v.get();
    return nullptr;
}

int BoxDef::countOwnVariables(int direction) const
{
    int n = 0;
    for (const auto& g : m_groups)
        for (const auto& v : g->variables())
            n += v->direction == direction ? 1 : 0;
    return n;
}

int BoxDef::bitOffset(int direction) const
{
    const DevBoxDef* device = ownerDevice();
    if (!device)
        return 0;
    int bits = 0;
    // The sum ends at this box, so the order of the device's list decides the offset. Enabled
    // boxes of 16 and 12 bits with a disabled one between them give 28 bits, which byteOffset
    // rounds up to 4 bytes.
    for (const BoxDef* box : device->boxes()) {
        if (box == this)
            break;
        if (!box->disabled)
            bits += direction == 0 ? box->inputImageSize : box->outputImageSize;
    }
    return bits;
}

QString BoxDef::typeDescription() const
{
    const BoxTypeRow* row = findBoxType(boxType);
    return row ? boxTypeDescription(*row) : QString();
}

int32_t BoxDef::saveXml(xml::Node node, int extra)
{
    (void)extra;
    if (node.isNull())
        return E_POINTER;
    xml::Node box = addElement(addElement(node, QStringLiteral("TreeItem")), QStringLiteral("BoxDef"));
    const int address = fieldbusAddress();
    // A box without an address writes no element, so loading leaves the address alone.
    if (address != -1)
        addIntElement(box, QStringLiteral("FieldbusAddress"), address);
    xml::Node pexil = addElement(box, QStringLiteral("PexilAddress"));
    addIntElement(pexil, QStringLiteral("PexilPort"), pexilPort);
    addIntElement(pexil, QStringLiteral("PexilPortTimeout"), pexilTimeout);
    return S_OK;
}

int32_t BoxDef::loadXml(const xml::Node& node)
{
    if (node.isNull())
        return E_POINTER;
    const xml::Node box = node.selectSingleNode(QStringLiteral("TreeItem/BoxDef"));
    // A node without box data is no error: the box keeps its values, as it does for each single
    // element that is missing.
    if (box.isNull())
        return S_OK;
    long long value = 0;
    // A family without an address ignores this, since the base setter stores nothing.
    if (readIntElement(box, QStringLiteral("FieldbusAddress"), value))
        setFieldbusAddress(static_cast<int>(value));
    if (readIntElement(box, QStringLiteral("PexilAddress/PexilPort"), value))
        pexilPort = static_cast<uint16_t>(value);
    if (readIntElement(box, QStringLiteral("PexilAddress/PexilPortTimeout"), value))
        pexilTimeout = static_cast<uint16_t>(value);
    return S_OK;
}

xml::Node addElement(xml::Node parent, const QString& name)
{
    return parent.appendElement(name);
}

xml::Node addTextElement(xml::Node parent, const QString& name, const QString& text)
{
    return parent.appendElement(name, text);
}

xml::Node addIntElement(xml::Node parent, const QString& name, long long value)
{
    return parent.appendElement(name, QString::number(value));
}

bool readIntElement(const xml::Node& node, const QString& path, long long& value)
{
    const xml::Node e = node.selectSingleNode(path);
    if (e.isNull())
        return false;
    const QString text = e.text().trimmed();
    bool ok = false;
    // The prefix is cut off before the hexadecimal conversion: "0x1F" gives 31 and "12" gives 12,
    // while "12a" fails and leaves value untouched.
    const long long v = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toLongLong(&ok, 16)
                                                                                : text.toLongLong(&ok);
    if (ok)
        value = v;
    return ok;
}

bool BoxDef::acceptsSibling(const TreeItem& item) const
{
    const DevBoxDef* device = ownerDevice();
    return device && device->acceptsChild(item);
}

void BoxDef::updateMenu(TreeMenu& menu)
{
    TreeItem::updateMenu(menu);
    menu.enable(kCmdImportAfterBox);
    menu.enable(kCmdExport);
}

void BoxDef::onCommand(int command, int value, const TreeUi& ui)
{
    // The owner does the import, with this box as the position. The command ends here even without
    // an owner and does not reach the base class.
    if (command == kCmdImportAfterBox) {
        if (owner)
            owner->importItemFromFile(this, ui);
        return;
    }
    TreeItem::onCommand(command, value, ui);
}

bool BoxDef::dropItem(TreeItem& child, int value, bool silent, const TreeUi& ui)
{
    // Kind 5 is what the constructor gives each box; other items are refused.
    if (child.kind == 5 && owner)
        return owner->dropItem(child, value, silent, ui);
    return false;
}

} // namespace tvk::mapping
