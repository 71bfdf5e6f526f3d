/*
 * Shows a device without offering a setting: two frames with labels, and a button that requests
 * the unloading of the view. The constructor lays out the controls under fixed names, and
 * RefreshData later addresses them by those names to set the captions, so a name changed in one
 * place must be changed in the other. The two static functions deliver the texts, one from the
 * order number and one from the device node.
 */
#include "views/term/coupler/clsUnderConstruction.h"

#include <stdexcept>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "platform/forms/ControlNames.h"
#include "viewkit/Captions.h"
#include "viewkit/ConvertXml.h"
#include "viewkit/NumberText.h"
#include "viewkit/Params.h"
#include "viewkit/ScrolledWindow.h"
#include "views/term/coupler/CouplerStrings.h"

namespace tvk::term::coupler {

using forms::makeControl;

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width)
{
    auto* l = makeControl<QLabel>(parent, QString::fromLatin1(name), left, top, width, 255);
    l->setText(text);
    return l;
}

} // namespace

clsUnderConstruction::clsUnderConstruction(QWidget* parent) : ViewBase(parent)
{
    ScrolledWindow* sw = createScrolledWindow();
    QWidget* c = sw->contents();
    auto* frame2 = makeControl<QGroupBox>(c, QStringLiteral("Frame2"), 120, 60, 7200, 780);
    label(frame2, "lblPos", QStringLiteral("Pos:"), 120, 180, 855);
    // The value labels start with a filler text, which RefreshData replaces once the device has a
    // position.
    label(frame2, "lblValuePos", QStringLiteral("ValuePos"), 1020, 180, 615);
    label(frame2, "lblType", QStringLiteral("Type:"), 1710, 180, 780);
    label(frame2, "lblValueType", QStringLiteral("ValueType"), 2550, 180, 4530);
    label(frame2, "lblChannel", QStringLiteral("Kanal:"), 120, 450, 855);
    label(frame2, "lblValueChannel", QStringLiteral("ValueKanal"), 1020, 450, 1500);
    auto* frame1 = makeControl<QGroupBox>(c, QStringLiteral("Frame1"), 120, 960, 7200, 1200);
    auto* notice = label(frame1, "lbl", QStringLiteral("In Bearbeitung..."), 240, 420, 6720);
    notice->setAlignment(Qt::AlignCenter);
    auto* cancel = makeControl<QPushButton>(c, QStringLiteral("cmdCancel"), 7440, 1020, 1215, 375);
    cancel->setText(QStringLiteral("&Abbrechen"));
    connect(cancel, &QPushButton::clicked, this, [this] { raiseReqUnload(); });
    resize(forms::twipsSize(8800, 2300));
    ResizeScrolledWindow();
    sw->ArrangeConstituentControls();
}

// Only the text for the one order number follows the language; the general notice stays German.
QString clsUnderConstruction::notice(const QString& orderNumber, int32_t languageId)
{
    if (orderNumber == QLatin1String("QT1782-0000"))
        return lang::pick(languageId, QStringLiteral("Kein Konfiguration möglich"), QStringLiteral("No Configuration"));
    return QStringLiteral("In Bearbeitung...");
}

QString clsUnderConstruction::deviceType(const xml::Node& node)
{
    if (!node)
        return {};
    // The child element wins over the attribute when the node has both.
    const xml::Node child = node.selectSingleNode(QStringLiteral("NameCompID1"));
    if (child)
        return child.text();
    return node.attribute(QStringLiteral("NameCompID1"));
}

QVariant clsUnderConstruction::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    keepRefreshArguments(objDeviceNode, objDevCom);
    xml::Document params;
    params.loadXML(UserData.toString());
    // The number is read but not used; the language is the one parameter that matters below.
    requiredParamsNumber(params, "Params/CompanyId");
    const int32_t languageId = requiredParamsNumber(params, "Params/LanguageId");
    if (lang::isEnglish(languageId)) {
        if (const auto t = couplerStrings().text(104))
            setCaption(this, QStringLiteral("cmdCancel"), *t);
    }
    // Without a position the labels keep the text they had; the button caption has already been
    // set by then.
    if (devicePosition(objDeviceNode) == -1)
        return {};
    QString order;
    clsConvertXml().GetDeviceDesc(objDeviceNode, languageId, order);
    setCaption(this, QStringLiteral("lbl"), notice(order, languageId));
    // Type "ABC" with order number "QT1782-0000" reads "ABC     (QT1782-0000)".
    setCaption(this, QStringLiteral("lblValueType"), deviceType(objDeviceNode) + QStringLiteral("     (") + order + u')');
    // Emptied, since this view shows neither position nor channel and the filler text would
    // otherwise stay.
    setCaption(this, QStringLiteral("lblValuePos"), QString());
    setCaption(this, QStringLiteral("lblValueChannel"), QString());
    return {};
}

} // namespace tvk::term::coupler
