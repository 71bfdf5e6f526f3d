#pragma once
// The I/O configuration document: owns the terminal description catalogue, the identifier maps
// and the type catalogue that the model's items reach through it. One per mapping object.
#include <memory>
#include <QString>

#include "services/mapping/catalogue/TermDescriptions.h"
#include "services/mapping/model/DataTypes.h"
#include "services/mapping/model/IdMap.h"

namespace tvk::mapping {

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
    bool m_modified = false;
};

} // namespace tvk::mapping
