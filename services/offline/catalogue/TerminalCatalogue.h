#pragma once
// The offline editor's terminal catalogue "GxTerminals.xml": loaded once per module from the
// installation folder, then asked for terminals by type or order number, for the terminal groups of
// the menus, and turned into OfflineTerminal records.
#include <cstdint>
#include <vector>
#include <QHash>
#include <QString>
#include <QStringList>

#include "platform/xml/Xml.h"
#include "services/offline/model/OfflineStation.h"

class QWidget;

namespace tvk::offline {

// The bus keys: the fieldbus child of a terminal that names its channel on that bus.
const QStringList& busKeys();
// The terminal groups offered in the menus, in menu order (group list 0, the only one).
const QStringList& terminalGroupKeys(int groupList);

// A group of the menus with the catalogue's terminals of that group, in document order.
struct TerminalGroup {
    QString key;
    QString desc;
    int image = -1;
    std::vector<xml::Node> terminals;
};

class TerminalCatalogue {
public:
    enum : int32_t { kLoaded = 0, kNotLoaded = -32768 };

    // The module's catalogue, shared by every editor window.
    static TerminalCatalogue& module();

    // Loads "GxTerminals.xml" from the installation folder once: the value "InstallPath" of
    // HKEY_LOCAL_MACHINE "SOFTWARE\Halvren\Tarvik_V4\Common", or, while the key or the value is
    // missing, the installed resources (the program folder). A value that is no text shows
    // "QueryStrValue failed" and an unreadable registry "RegOpenKey" (error boxes captioned with
    // caption): kNotLoaded, and the next window tries again. A file that does not load shows
    // "Load failed" and leaves an empty catalogue that counts as loaded.
    int32_t load(QWidget* owner, const QString& caption);
    // Loads a given file (tests, and load above); false when it does not load (the catalogue is then
    // empty). Either way the catalogue counts as loaded.
    bool loadFile(const QString& path);
    bool isLoaded() const { return m_state == 1; }
    // Back to not loaded (the module's unload).
    void unload();

    OfflineTerminal buildTerminal(const xml::Node& terminal, int busKey) const;
    int findImage(const xml::Node& terminal) const;
    xml::Node findTerminalByTypes(uint32_t typeWord) const;
    xml::Node findTerminalByOrderNumber(const QString& orderNumber) const;
    // The groups of a group list that the catalogue describes (a group without a node or without a
    // text is left out).
    std::vector<TerminalGroup> groups(int groupList) const;

private:
    // The catalogue's look-ups by what they are asked for, built once as it loads: each asks as the
    // XPath of its look-up would (texts compared as they stand, the first in document order).
    void index();

    int m_state = 0;
    xml::Document m_doc;
    QHash<QString, xml::Node> m_terminalByTypes;       // "type\nsubType"
    QHash<QString, xml::Node> m_terminalByOrder;       // abbreviation
    QHash<QString, xml::Node> m_groupByName;
    QHash<QString, xml::Node> m_groupImageByName;      // the first image of a group of that name
    QHash<QString, xml::Node> m_channelById;
    QHash<QString, std::vector<xml::Node>> m_terminalsByGroup;
};

// The system's text for an error code of the registry or file layer ("" when it has none).
QString systemMessageText(int code);

} // namespace tvk::offline
