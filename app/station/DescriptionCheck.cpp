/*
 * Decides whether a parsed Device element is complete enough to use. The entry point runs the
 * cheap tests first (element name, device name, required children) and then hands the Views and
 * Tables subtrees to the two walkers. One miss anywhere gives false, and nothing in the tree is
 * changed.
 */
#include "app/station/DescriptionCheck.h"

#include <vector>

namespace tvk::station {

namespace {

bool isWholeNumber(const QString& text)
{
    bool ok = false;
    text.toInt(&ok);
    return ok;
}

bool hasChildren(const xml::Node& parent, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (parent.childElement(QString::fromLatin1(name)).isNull())
            return false;
    }
    return true;
}

// Every View below `views`, at any depth (folders hold their entries), has the builder's
// attributes. Walked with a list of its own, not by recursion: the file comes from outside.
bool viewsAreWhole(const xml::Node& views)
{
    std::vector<xml::Node> pending{views};
    while (!pending.empty()) {
        const xml::Node parent = pending.back();
        pending.pop_back();
        for (const xml::Node& view : parent.childElements(QStringLiteral("View"))) {
            for (const char* attribute : {"Desc1031", "Desc1033", "Icon", "ProgID", "UserData"}) {
                if (!view.hasAttribute(QString::fromLatin1(attribute)))
                    return false;
            }
            // Queued so that its own child Views are checked too; a View without children adds
            // nothing further.
            pending.push_back(view);
        }
    }
    return true;
}

// A Tables element without any Table passes, as an end terminal has no channels. An empty or
// non-numeric Number or Length fails.
bool tablesAreWhole(const xml::Node& tables)
{
    for (const xml::Node& table : tables.childElements(QStringLiteral("Table"))) {
        if (!isWholeNumber(table.attribute(QStringLiteral("Number")))
            || !isWholeNumber(table.attribute(QStringLiteral("Length"))))
            return false;
    }
    return true;
}

} // namespace

bool isWholeDescription(const xml::Node& device, const QString& name)
{
    if (device.isNull() || device.nodeName() != QLatin1String("Device")
        || device.attribute(QStringLiteral("Name")) != name)
        return false;
    if (!hasChildren(device, {"NameCompID1", "NameCompID2", "NameCompID3", "SelCompID", "Desc1031", "Desc1033",
                              "CfgTool", "Tables"}))
        return false;
    // hasChildren has already made sure of CfgTool, but not of the Views below it, hence the null
    // test.
    const xml::Node views = device.childElement(QStringLiteral("CfgTool")).childElement(QStringLiteral("Views"));
    return !views.isNull() && viewsAreWhole(views) && tablesAreWhole(device.childElement(QStringLiteral("Tables")));
}

} // namespace tvk::station
