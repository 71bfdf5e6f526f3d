/*
 * Sets up the document, empties its maps and tracks which document is current. Both constructors
 * make the new document current through one file-wide pointer. They also make sure a catalogue
 * object exists, because catalogue() dereferences it unchecked.
 */
#include "services/mapping/model/IoConfigDoc.h"

#include <algorithm>

#include "platform/registry/RegAccess.h"
#include "services/mapping/model/VarDef.h"
#include "interfaces/Language.h"

namespace tvk::mapping {

namespace {
IoConfigDoc* g_current = nullptr;
}

IoConfigDoc::IoConfigDoc(const QString& catalogueXml) : m_catalogue(std::make_unique<TermDescriptions>())
{
    makeCurrent();
    if (!m_catalogue->loadXml(catalogueXml))
        m_catalogueError = m_catalogue->lastError();
}

IoConfigDoc::IoConfigDoc(std::unique_ptr<TermDescriptions> catalogue)
    : m_catalogue(catalogue ? std::move(catalogue) : std::make_unique<TermDescriptions>())
{
    makeCurrent();
}

IoConfigDoc::~IoConfigDoc()
{
    // Deleting an older document leaves a newer one current; deleting the current one does not
    // bring an older one back.
    if (g_current == this)
        g_current = nullptr;
}

IoConfigDoc* IoConfigDoc::current()
{
    return g_current;
}

void IoConfigDoc::makeCurrent()
{
    g_current = this;
}

// The catalogue, the messages and the modified flag survive this.
void IoConfigDoc::deleteContents()
{
    m_treeItemIds.clear();
    m_variableIds.clear();
    m_types.clear();
    for (IdMap& map : m_kindIds)
        map.clear();
    m_nextUserType = 4096;
    m_pendingLinks.clear();
    m_configChanged = true;
}

VarDef* IoConfigDoc::findVariableById(int id) const
{
    // Identifier 0 stands for no variable; the cast gives null for an item of another class.
    return id == 0 ? nullptr : dynamic_cast<VarDef*>(m_variableIds.lookup(id));
}

void IoConfigDoc::forgetPending(VarDef* variable)
{
    m_pendingLinks.erase(std::remove(m_pendingLinks.begin(), m_pendingLinks.end(), variable), m_pendingLinks.end());
}

int IoConfigDoc::applicationLanguage() const
{
    return lang::isGerman(LanguageHelper::current()) ? 1031 : 1033;
}

} // namespace tvk::mapping
