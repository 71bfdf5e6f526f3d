/*
 * Loads a panel's description file, checks it and hangs it below the coupler's node. attach()
 * relies on loadDescription(), which in turn uses panelType() to keep anything but a bare type out
 * of the file name. Refusals come back as a null node or false, with the reason in *error unless
 * that pointer is null.
 */
#include "app/station/PanelDevice.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/paths/AppPaths.h"

namespace tvk::station {

namespace {

// Marks the child that attach() added, so that a later call can find and replace it.
const QString kPanelMarker = QStringLiteral("PanelLink");

// An element holding nothing but white space counts as missing.
bool hasText(const xml::Node& device, const char* child)
{
    const xml::Node node = device.childElement(QString::fromLatin1(child));
    return node && !node.text().trimmed().isEmpty();
}

} // namespace

QString PanelDevice::panelType(const QString& firmware)
{
    // Exactly four digits, then white space or the end: "VD9590 V2.04" gives "VD9590", while
    // "VD95901" gives nothing.
    static const QRegularExpression type(QStringLiteral("^(VD[0-9]{4})(\\s|$)"));
    const QRegularExpressionMatch match = type.match(firmware.trimmed());
    return match.hasMatch() ? match.captured(1) : QString();
}

xml::Node PanelDevice::loadDescription(const QString& resourceFolder, const QString& type, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return xml::Node();
    };
    // The text must equal its own panel type, so "VD9590 V2.04" is refused here although
    // panelType() finds a type in it.
    if (panelType(type) != type)
        return fail(QStringLiteral("\"%1\" is no panel type").arg(type));
    const QString path =
        paths::resolveInside(resourceFolder, QStringLiteral("Panels/") + type + QStringLiteral(".xml"));
    if (path.isEmpty() || !QFileInfo::exists(path))
        return fail(QStringLiteral("no description Panels/%1.xml in %2").arg(type, resourceFolder));
    xml::Document doc;
    if (!doc.load(path))
        return fail(QStringLiteral("%1: %2").arg(path, doc.parseError().text()));
    xml::Node device = doc.documentElement();
    // The null test stands first to guard the others. The names and descriptions need text,
    // whereas the two CfgTool elements need only exist.
    if (!device || device.nodeName() != QLatin1String("Device") || device.attribute(QStringLiteral("Name")).isEmpty()
        || !hasText(device, "NameCompID1") || !hasText(device, "SelCompID") || !hasText(device, "Desc1031")
        || !hasText(device, "Desc1033")
        || !device.selectSingleNode(QStringLiteral("CfgTool/Devices"))
        || !device.selectSingleNode(QStringLiteral("CfgTool/Views")))
        return fail(QStringLiteral("%1: not a panel description (Device with Name, NameCompID1, SelCompID, "
                                   "Desc1031, Desc1033, CfgTool/Devices and CfgTool/Views)").arg(path));
    return device;
}

bool PanelDevice::attach(xml::Node coupler, const QString& resourceFolder, const QString& type, QString* error)
{
    if (!coupler) {
        if (error)
            *error = QStringLiteral("no coupler in the station");
        return false;
    }
    // Loaded before the tree is touched: a bad file leaves an attached panel in place and creates
    // no empty SubDevice.
    xml::Node description = loadDescription(resourceFolder, type, error);
    if (!description)
        return false;

    xml::Node sub = coupler.childElement(QStringLiteral("SubDevice"));
    if (!sub)
        sub = coupler.appendElement(QStringLiteral("SubDevice"));
    // Children without the marker stay, so other entries of SubDevice survive a repeated attach().
    for (const xml::Node& old : sub.childElements()) {
        if (old.hasAttribute(kPanelMarker))
            sub.removeChild(old);
    }
    description.setAttribute(QStringLiteral("Pos"), QStringLiteral("0"));
    // An icon given in the file wins over this default.
    if (!description.hasAttribute(QStringLiteral("Icon")))
        description.setAttribute(QStringLiteral("Icon"), QStringLiteral("5"));
    // Set before the append, so that the node in the tree carries the mark the next call looks
    // for.
    description.setAttribute(kPanelMarker, QStringLiteral("1"));
    const xml::Node added = sub.appendChild(description);
    if (!added) {
        if (error)
            *error = QStringLiteral("the description could not be added to the station");
        return false;
    }
    return true;
}

} // namespace tvk::station
