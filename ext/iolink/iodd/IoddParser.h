#pragma once
// The full parse of an IODD: process data, parameter variables (the standard ones a device refers
// to, then its own) flattened into data items, and the menus of the three user roles.
#include <QString>

#include "ext/iolink/iodd/DeviceDescription.h"
#include "ext/iolink/iodd/IoddXml.h"

class QWidget;

namespace tvk::iolink {

// The datatype of an element: its child Datatype or SimpleDatatype, else the datatype of the list
// whose "id" the child DatatypeRef names; a null node when there is none.
xml::Node ResolveDatatype(const IoddSelector& my, const xml::Node& element, const xml::NodeList* datatypes);
// Fills the item at that position of the datatype; false when the datatype has none there.
bool FillDataItem(const IoddSelector& my, int position, const xml::Node& datatype, const xml::NodeList& texts,
                  const xml::NodeList* datatypes, const xml::NodeList* recordItemInfos, const QString& defaultValue,
                  const QString& accessRights, IOLINKDATAITEM& item);

// Menus: a top-level menu and at most ten levels of sub-menus below it.
inline constexpr int kMenuNestingLimit = 10;
void ParseMenu(const IoddSelector& my, std::vector<IOLINKMENU>& into, const xml::NodeList& menus,
               const xml::NodeList& texts, const QString& menuId, const QString& conditionVariableId,
               int32_t conditionSubindex, int32_t conditionValue, int& depth);
void ParseRoleMenuSet(const IoddSelector& my, std::vector<IOLINKMENU>& role, const xml::NodeList& menus,
                      const xml::Node& roleMenuSet, const xml::NodeList& texts);

// Fills the parsed members of the description from its IODD file in the folder (with the
// standard definitions there). A missing file leaves them empty; a file that cannot be read is
// reported in a message box owned by owner and leaves them empty as well.
void ParseIoddDescription(QWidget* owner, IOLINKDEVICEDESCRIPTION& description, const QString& folder);

// The same on a document already loaded (the fuzz target and tests use it); standardDefinitions
// may be an empty document.
void parseIoddDocument(const xml::Document& doc, const xml::Document& standardDefinitions,
                       IOLINKDEVICEDESCRIPTION& description);

} // namespace tvk::iolink
