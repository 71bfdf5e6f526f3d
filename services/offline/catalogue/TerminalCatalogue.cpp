/*
 * Reads the terminal descriptions into a document, indexes them in hash maps and builds terminal
 * records from them. load() finds the folder and hands the path to loadFile(), which replaces the
 * document and has index() rebuild the maps; the look-ups then work on the maps and the nodes in
 * them. Because the maps hold nodes of the document, they must be rebuilt whenever it changes. The
 * state is 0 before loading and 1 after it, and while nothing is loaded the look-ups give null
 * nodes or empty lists.
 */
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

// A missing node and a text that is no number both give 0. Where a missing element must mean
// something else, the caller tests the node first, as findImage() does for its -1.
int decimal(const xml::Node& node, int base = 10)
{
    return node ? node.text().trimmed().toInt(nullptr, base) : 0;
}

void errorBox(QWidget* owner, const QString& text, const QString& caption)
{
    forms::MsgBox::show(owner, text, caption, forms::MsgBox::Icon::Critical);
}

// A code without a system text leaves the message as it is, without an empty second line.
QString withSystemText(QString text, int code)
{
    const QString system = systemMessageText(code);
    if (!system.isEmpty())
        text += QLatin1Char('\n') + system;
    return text;
}

} // namespace

// The position in this list is the busKey of buildTerminal(), so 1 selects "profibus". Inserting
// or reordering names changes the meaning of the numbers callers pass.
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
    // The result is a reference, so the empty answer also needs a list that outlives the call.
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
    // Created on the first call and kept until the module ends, so the loaded state is shared by
    // all callers.
    static TerminalCatalogue catalogue;
    return catalogue;
}

void TerminalCatalogue::unload()
{
    m_state = 0;
    m_doc = xml::Document();
    // With the empty document in place, index() clears the maps and finds no root, so no node of
    // the former document stays behind.
    index();
}

bool TerminalCatalogue::loadFile(const QString& path)
{
    // Set before the outcome is known: a file that fails to load is not tried again until unload()
    // sets the state back to 0.
    m_state = 1;
    const bool loaded = m_doc.load(path);
    index();
    return loaded;
}

namespace {
// Keeps the first node of a key, as the first match in document order.
void keepFirst(QHash<QString, xml::Node>& hash, const QString& key, const xml::Node& node)
{
    if (!hash.contains(key))
        hash.insert(key, node);
}
} // namespace

void TerminalCatalogue::index()
{
    // Cleared before the root is tested, so a document with another root element leaves empty maps
    // and not those of the document before.
    m_terminalByTypes.clear();
    m_terminalByOrder.clear();
    m_groupByName.clear();
    m_groupImageByName.clear();
    m_channelById.clear();
    m_terminalsByGroup.clear();
    const xml::Node root = m_doc.documentElement();
    if (!root || root.nodeName() != QLatin1String("terminalDescriptions"))
        return;
    const auto texts = [](const xml::Node& node, const QString& child) {
        QStringList out;
        for (const xml::Node& c : node.childElements(child))
            out << c.text();
        return out;
    };
    const QString kType = QStringLiteral("type");
    const QString kSubType = QStringLiteral("subType");
    const QString kName = QStringLiteral("name");
    const QString kGroup = QStringLiteral("group");
    for (const xml::Node& list : root.childElements(QStringLiteral("terminals")))
        for (const xml::Node& t : list.childElements(QStringLiteral("terminal"))) {
            QStringList subTypes = texts(t, kSubType);
            if (subTypes.isEmpty())
                subTypes << QStringLiteral("0");   // a terminal without a subType element has the subtype 0
            // A terminal is entered under each pairing of its types and subtypes: types 10 and 11
            // with subtypes 0 and 1 give four keys. The line break keeps the two parts apart, so
            // type 1 with subtype 10 cannot collide with type 11 and subtype 0.
            for (const QString& type : texts(t, kType))
                for (const QString& subType : subTypes)
                    keepFirst(m_terminalByTypes, type + QLatin1Char('\n') + subType, t);
            for (const QString& order : texts(t, QStringLiteral("abbreviation")))
                keepFirst(m_terminalByOrder, order, t);
            QStringList groups = texts(t, kGroup);
            // A terminal that names the same group twice would otherwise appear twice in that
            // group's menu.
            groups.removeDuplicates();
            for (const QString& group : groups)
                m_terminalsByGroup[group].push_back(t);
        }
    for (const xml::Node& list : root.childElements(QStringLiteral("groups")))
        for (const xml::Node& g : list.childElements(kGroup)) {
            const xml::Node image = g.childElement(QStringLiteral("image"));
            for (const QString& name : texts(g, kName)) {
                keepFirst(m_groupByName, name, g);
                // Kept apart from the group itself: when the first group of a name has no image, a
                // later group of the same name can still supply it.
                if (image)
                    keepFirst(m_groupImageByName, name, image);
            }
        }
    for (const xml::Node& list : root.childElements(QStringLiteral("channels")))
        for (const xml::Node& c : list.childElements(QStringLiteral("channel")))
            for (const QString& id : texts(c, QStringLiteral("id")))
                keepFirst(m_channelById, id, c);
}

int32_t TerminalCatalogue::load(QWidget* owner, const QString& caption)
{
    if (m_state == 1)
        return kLoaded;
    if (m_state != 0)
        return kNotLoaded;

    RegAccess reg;
    QString folder;
    // False without an error means that the key is missing, which is no failure and leads to the
    // program folder below. The error text tells an unreadable registry from that case. The
    // failing returns here leave the state at 0, which is what lets a later call try again.
    const bool keyExists = reg.KeyExists(HKEY_LOCAL_MACHINE, kCommonKey);
    if (!reg.lastError().isEmpty()) {
        errorBox(owner, withSystemText(QStringLiteral("RegOpenKey\nHKEY_LOCAL_MACHINE\\") + kCommonKey, 5), caption);
        return kNotLoaded;
    }
    const QStringList names = keyExists ? reg.EnumValues(HKEY_LOCAL_MACHINE, kCommonKey) : QStringList();
    // The names are listed first so that a missing value can be told from one that cannot be read
    // as text. Case is ignored because registry value names are not case-sensitive.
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
    // The recorded folder may end in either kind of separator or in none; "C:\Tarvik" becomes
    // "C:\Tarvik/GxTerminals.xml", and the message shows it with native separators.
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
    // The terminal's own image wins over that of its group, and -1 stands for neither.
    if (image)
        return decimal(image);
    const xml::Node group = terminal.childElement(QStringLiteral("group"));
    if (!group)
        return -1;
    const xml::Node node = m_groupImageByName.value(group.text());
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
    // The subtype goes into the top byte and the type into the lower 24 bits: type 1854 with
    // subtype 1 gives 0x0100073E.
    t.typeWord = (subType << 24) + (type & 0xFFFFFFu);
    const xml::Node abbreviation = node.childElement(QStringLiteral("abbreviation"));
    if (abbreviation)
        t.abbreviation = abbreviation.text();
    // The text is read as binary digits, so "10" gives 2.
    t.bitTerm = decimal(node.childElement(QStringLiteral("bitTerm")), 2);
    t.channelCount = decimal(node.childElement(QStringLiteral("channelCount")));
    t.image = findImage(node);
    if (busKey >= 0 && busKey < busKeys().size()) {
        // The bus element holds the id of a channel, and the sizes come from that channel. Without
        // a valid bus key, a bus element or a known channel, the sizes keep their initial values.
        const xml::Node id = node.selectSingleNode(QStringLiteral("fieldbus/") + busKeys()[busKey]);
        if (id) {
            const xml::Node channel = m_channelById.value(id.text());
            if (channel) {
                t.sizeIn = decimal(channel.childElement(QStringLiteral("sizeIn")));
                t.sizeOut = decimal(channel.childElement(QStringLiteral("sizeOut")));
            }
        }
    }
    // A nonzero bitTerm forces the layout to 0, even over a given R11. Otherwise R11 stands, and
    // without it the word is computed: 4 channels with sizes 8 in and 2 out give 4 * 256 + 8 =
    // 1032, or 0x0408. This must follow the reading of the sizes.
    if (t.bitTerm != 0)
        t.layout = 0;
    else if (!layoutGiven)
        t.layout = static_cast<uint16_t>((t.channelCount & 0xFF) * 256 + std::max(t.sizeIn, t.sizeOut));
    return t;
}

xml::Node TerminalCatalogue::findTerminalByTypes(uint32_t typeWord) const
{
    const int type = static_cast<int>(typeWord & 0xFFFFu);
    // The signed shift brings back a negative subtype: -1 was stored as the top byte 0xFF and
    // becomes -1 again. The keys are compared as text, so a type written with leading zeros in the
    // catalogue does not match.
    const int subType = static_cast<int32_t>(typeWord) >> 24;
    return m_terminalByTypes.value(QString::number(type) + QLatin1Char('\n') + QString::number(subType));
}

xml::Node TerminalCatalogue::findTerminalByOrderNumber(const QString& orderNumber) const
{
    return m_terminalByOrder.value(orderNumber);
}

std::vector<TerminalGroup> TerminalCatalogue::groups(int groupList) const
{
    std::vector<TerminalGroup> result;
    // The fixed key list sets the order of the result, not the order of the groups in the
    // document.
    for (const QString& key : terminalGroupKeys(groupList)) {
        const xml::Node group = m_groupByName.value(key);
        const xml::Node desc = group ? group.childElement(QStringLiteral("desc")) : xml::Node();
        if (!desc)
            continue;
        TerminalGroup g;
        g.key = key;
        g.desc = desc.text();
        g.image = decimal(group.childElement(QStringLiteral("image")));
        g.terminals = m_terminalsByGroup.value(key);
        result.push_back(std::move(g));
    }
    return result;
}

} // namespace tvk::offline
