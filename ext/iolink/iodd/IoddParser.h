#pragma once
// The full parse of an IODD: process data, parameter variables (the standard ones a device refers
// to, then its own) flattened into data items, and the menus of the three user roles.
//
// What a file may ask for is bounded, whether or not a schema checked it (files put into the IODD
// folder by hand are read without one): no variable or data item is longer than an ISDU carries,
// menus nest at most kMenuNestingLimit levels below a top-level menu, and one parse builds at most
// kMaxParsedEntries data items, named values, menus and menu references together (every menu
// reference followed counts, whether it names a menu or not). A file that asks for more is refused
// whole, with the reason. Each collection of a file (texts, datatypes, standard variables, record
// item infos, named values, menus) is read once and looked up by identifier, so the work of a parse
// grows with the file.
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
// The data items, named values, menus and menu references one parse builds at most. A real device
// needs a few thousand; menus that name each other over and over would need billions.
inline constexpr int kMaxParsedEntries = 100000;

// Fills the parsed members of the description from its IODD file in the folder (with the
// standard definitions there). A missing file leaves them empty; a file that cannot be read, or
// that asks for more than the bounds above, is reported in a message box owned by owner (naming
// the file and why) and leaves them empty as well. True when the description holds what its file
// describes (or it names no file), false when the file was missing, unreadable or refused: the
// caller then keeps nothing of the file, not even the identity its catalogue entry gave.
bool ParseIoddDescription(QWidget* owner, IOLINKDEVICEDESCRIPTION& description, const QString& folder);
// The same without a box, for any thread: why is set to the box's text when the file could not be
// read or was refused (and left empty when it was missing or named no plain file).
bool parseIoddDescriptionQuietly(IOLINKDEVICEDESCRIPTION& description, const QString& folder, QString* why);
// The box ParseIoddDescription shows with such a text.
void showIoddParseError(QWidget* owner, const QString& why);

// The same on a document already loaded (the fuzz target and tests use it); standardDefinitions
// may be an empty document. Returns why the file is refused (the description's parsed members
// then stay empty), or an empty text.
QString parseIoddDocument(const xml::Document& doc, const xml::Document& standardDefinitions,
                          IOLINKDEVICEDESCRIPTION& description);

} // namespace tvk::iolink
