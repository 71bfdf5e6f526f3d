#pragma once
// The I/O configuration document: owns the terminal description catalogue, the identifier maps
// and the type catalogue that the model's items reach through it. One per mapping object.
#include <memory>
#include <vector>
#include <QString>
#include <QStringList>

#include "services/mapping/catalogue/TermDescriptions.h"
#include "services/mapping/model/DataTypes.h"
#include "services/mapping/model/IdMap.h"

namespace tvk::mapping {

class VarDef;

class IoConfigDoc {
public:
    // Reads the catalogue from the XML file; a catalogue that cannot be read leaves the document
    // with an empty one and catalogueError() says why.
    explicit IoConfigDoc(const QString& catalogueXml);
    // A document over a catalogue read elsewhere.
    explicit IoConfigDoc(std::unique_ptr<TermDescriptions> catalogue);
    ~IoConfigDoc();
    IoConfigDoc(const IoConfigDoc&) = delete;
    IoConfigDoc& operator=(const IoConfigDoc&) = delete;

    // The document constructed last that still exists; none after its destruction.
    static IoConfigDoc* current();

    TermDescriptions& catalogue() { return *m_catalogue; }
    const TermDescriptions& catalogue() const { return *m_catalogue; }
    QString catalogueError() const { return m_catalogueError; }

    void initDataTypes() { m_types.initBuiltIn(); }
    const TypeCatalogue& types() const { return m_types; }
    TypeCatalogue& types() { return m_types; }

    IdMap& treeItemIds() { return m_treeItemIds; }
    IdMap& variableIds() { return m_variableIds; }
    IdMap& boxIds() { return m_kindIds[2]; }
    IdMap& terminalIds() { return m_kindIds[3]; }

    void setConfigChanged() { m_configChanged = true; m_modified = true; }
    bool isConfigChanged() const { return m_configChanged; }
    bool isModified() const { return m_modified; }
    void setModifiedFlag(bool on) { m_modified = on; }
    void deleteContents();

    // The variable registered under an identifier; none when there is none.
    VarDef* findVariableById(int id) const;

    // Set while an item archive is imported (a file or the clipboard), with the caller's option.
    bool importFlag() const { return m_importFlag; }
    int importOption() const { return m_importOption; }
    void setImport(bool on, int option) { m_importFlag = on; m_importOption = on ? option : 0; }
    // Set while an item archive is exported.
    bool exportFlag() const { return m_exportFlag; }
    void setExportFlag(bool on) { m_exportFlag = on; }
    // Variables whose links wait to be resolved after an import.
    std::vector<VarDef*>& pendingLinks() { return m_pendingLinks; }
    void forgetPending(VarDef* variable);
    // The archive format the items are asked to write; 0 writes the newest versions.
    int formatSetting() const { return m_formatSetting; }
    void setFormatSetting(int value) { m_formatSetting = value; }
    // The next code of a user-defined type; taking one advances it.
    int takeUserTypeCode() { return m_nextUserType++; }
    int nextUserTypeCode() const { return m_nextUserType; }

    // What reading an archive had to tell the user (a terminal without description, an identifier
    // clash); the host shows them, tests read them.
    void addMessage(const QString& text) { m_messages << text; }
    QStringList takeMessages() { QStringList m; m.swap(m_messages); return m; }

    // The user-interface language of the application: 1031 German, 1033 English.
    int applicationLanguage() const;

private:
    void makeCurrent();

    std::unique_ptr<TermDescriptions> m_catalogue;
    QString m_catalogueError;
    TypeCatalogue m_types;
    IdMap m_treeItemIds;
    IdMap m_variableIds;
    IdMap m_kindIds[6];
    int m_nextUserType = 4096;
    bool m_configChanged = false;
    bool m_importFlag = false;
    bool m_exportFlag = false;
    int m_importOption = 0;
    int m_formatSetting = 0;
    std::vector<VarDef*> m_pendingLinks;
    QStringList m_messages;
    bool m_modified = false;
};

} // namespace tvk::mapping
