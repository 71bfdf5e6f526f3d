#include "services/offline/catalogue/TerminalCatalogue.h"

#include <algorithm>
#include <QDir>

#include "platform/forms/MsgBox.h"
#include "platform/paths/AppPaths.h"
#include "platform/registry/RegAccess.h"

namespace tvk::offline {

namespace {

const QString kCommonKey = QStringLiteral("SOFTWARE\\Halvren\\Tarvik_V4\\Common");
const QString kInstallPath = QStringLiteral("InstallPath");

int decimal(const xml::Node& node, int base = 10)
{
    return node ? node.text().trimmed().toInt(nullptr, base) : 0;
}

void errorBox(QWidget* owner, const QString& text, const QString& caption)
{
    forms::MsgBox::show(owner, text, caption, forms::MsgBox::Icon::Critical);
}

QString withSystemText(QString text, int code)
{
    const QString system = systemMessageText(code);
    if (!system.isEmpty())
        text += QLatin1Char('\n') + system;
    return text;
}

} // namespace

const QStringList& busKeys()
{
    static const QStringList keys{"raylink", "profibus",  "interbus", "serial", "canopen",
                                  "devicenet", "vd-ybus", "ethernet", "sercos", "usb"};
    return keys;
}

const QStringList& terminalGroupKeys(int groupList)
{
    static const QStringList groups{"qt_dig_in",    "qt_dig_out",   "qt_ana_in_x", "qt_ana_in_c",
                                    "qt_ana_out_x", "qt_ana_out_c", "qt_measuring", "qt_comm_x",
                                    "qt_comm_c",    "qt_power",     "qt_system",   "qt_custom"};
    static const QStringList none;
    return groupList == 0 ? groups : none;
}

QString systemMessageText(int code)
{
    switch (code) {
    case 2: return QStringLiteral("The system cannot find the file specified.");
    case 5: return QStringLiteral("Access is denied.");
    case 13: return QStringLiteral("The data is invalid.");
    default: return {};
    }
}

TerminalCatalogue& TerminalCatalogue::module()
{
    static TerminalCatalogue catalogue;
    return catalogue;
}

void TerminalCatalogue::unload()
{
    m_state = 0;
    m_doc = xml::Document();
}

bool TerminalCatalogue::loadFile(const QString& path)
{
    m_state = 1;
    return m_doc.load(path);
}

int32_t TerminalCatalogue::load(QWidget* owner, const QString& caption)
{
    if (m_state == 1)
        return kLoaded;
    if (m_state != 0)
        return kNotLoaded;

    RegAccess reg;
    QString folder;
    const bool keyExists = reg.KeyExists(HKEY_LOCAL_MACHINE, kCommonKey);
    if (!reg.lastError().isEmpty()) {
        errorBox(owner, withSystemText(QStringLiteral("RegOpenKey\nHKEY_LOCAL_MACHINE\\") + kCommonKey, 5), caption);
        return kNotLoaded;
    }
    const QStringList names = keyExists ? reg.EnumValues(HKEY_LOCAL_MACHINE, kCommonKey) : QStringList();
    const bool hasValue = std::any_of(names.begin(), names.end(), [](const QString& n) {
        return n.compare(kInstallPath, Qt::CaseInsensitive) == 0;
    });
    if (!hasValue) {
        // No installation recorded a folder: the installed resources are the installation.
        folder = paths::programFolder();
    } else if (!reg.ReadRegString(HKEY_LOCAL_MACHINE, kCommonKey, kInstallPath, folder)) {
        errorBox(owner,
                 withSystemText(QStringLiteral("QueryStrValue failed\nHKEY_LOCAL_MACHINE\\") + kCommonKey
                                    + QLatin1Char('\\') + kInstallPath,
                                13),
                 caption);
        return kNotLoaded;
    }
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    const QString path = folder + QStringLiteral("GxTerminals.xml");
    if (!loadFile(path))
        errorBox(owner, QStringLiteral("Load failed\n") + QDir::toNativeSeparators(path), caption);
    return kLoaded;
}

int TerminalCatalogue::findImage(const xml::Node& terminal) const
{
    const xml::Node image = terminal.childElement(QStringLiteral("image"));
    if (image)
        return decimal(image);
    const xml::Node group = terminal.childElement(QStringLiteral("group"));
    if (!group)
        return -1;
    const xml::Node node = m_doc.selectSingleNode(QStringLiteral("/terminalDescriptions/groups/group[name = %1]/image")
                                                      .arg(xml::xpathLiteral(group.text())));
    return node ? decimal(node) : -1;
}

OfflineTerminal TerminalCatalogue::buildTerminal(const xml::Node& node, int busKey) const
{
    OfflineTerminal t;
    bool layoutGiven = false;
    if (node.hasAttribute(QStringLiteral("R11"))) {
        t.layout = static_cast<uint16_t>(node.attribute(QStringLiteral("R11")).trimmed().toUInt(nullptr, 10));
        layoutGiven = true;
    }
    const uint32_t type = static_cast<uint32_t>(decimal(node.childElement(QStringLiteral("type"))));
    const uint32_t subType = static_cast<uint32_t>(decimal(node.childElement(QStringLiteral("subType"))));
    t.typeWord = (subType << 24) + (type & 0xFFFFFFu);
    const xml::Node abbreviation = node.childElement(QStringLiteral("abbreviation"));
    if (abbreviation)
        t.abbreviation = abbreviation.text();
    t.bitTerm = decimal(node.childElement(QStringLiteral("bitTerm")), 2);
    t.channelCount = decimal(node.childElement(QStringLiteral("channelCount")));
    t.image = findImage(node);
    if (busKey >= 0 && busKey < busKeys().size()) {
        const xml::Node id = node.selectSingleNode(QStringLiteral("fieldbus/") + busKeys()[busKey]);
        if (id) {
            const xml::Node channel = m_doc.selectSingleNode(
                QStringLiteral("/terminalDescriptions/channels/channel[id = %1]").arg(xml::xpathLiteral(id.text())));
            if (channel) {
                t.sizeIn = decimal(channel.childElement(QStringLiteral("sizeIn")));
                t.sizeOut = decimal(channel.childElement(QStringLiteral("sizeOut")));
            }
        }
    }
    if (t.bitTerm != 0)
        t.layout = 0;
    else if (!layoutGiven)
        t.layout = static_cast<uint16_t>((t.channelCount & 0xFF) * 256 + std::max(t.sizeIn, t.sizeOut));
    return t;
}

xml::Node TerminalCatalogue::findTerminalByTypes(uint32_t typeWord) const
{
    const int type = static_cast<int>(typeWord & 0xFFFFu);
    const int subType = static_cast<int32_t>(typeWord) >> 24;
    // A terminal without a subType element has the subtype 0.
    const QString query = subType == 0
        ? QStringLiteral("terminalDescriptions/terminals/terminal[type = \"%1\" and (subType = \"0\" or not(subType))]").arg(type)
        : QStringLiteral("terminalDescriptions/terminals/terminal[type = \"%1\" and subType = \"%2\"]").arg(type).arg(subType);
    return m_doc.selectSingleNode(query);
}

xml::Node TerminalCatalogue::findTerminalByOrderNumber(const QString& orderNumber) const
{
    return m_doc.selectSingleNode(QStringLiteral("/terminalDescriptions/terminals/terminal[abbreviation = %1]")
                                      .arg(xml::xpathLiteral(orderNumber)));
}

std::vector<TerminalGroup> TerminalCatalogue::groups(int groupList) const
{
    std::vector<TerminalGroup> result;
    for (const QString& key : terminalGroupKeys(groupList)) {
        const QString literal = xml::xpathLiteral(key);
        const xml::Node group = m_doc.selectSingleNode(QStringLiteral("/terminalDescriptions/groups/group[name = %1]").arg(literal));
        const xml::Node desc = group ? group.childElement(QStringLiteral("desc")) : xml::Node();
        if (!desc)
            continue;
        TerminalGroup g;
        g.key = key;
        g.desc = desc.text();
        g.image = decimal(group.childElement(QStringLiteral("image")));
        g.terminals = m_doc.selectNodes(QStringLiteral("/terminalDescriptions/terminals/terminal[group = %1]").arg(literal));
        result.push_back(std::move(g));
    }
    return result;
}

} // namespace tvk::offline
