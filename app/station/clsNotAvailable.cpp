#include "app/station/clsNotAvailable.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "app/core/AppStrings.h"
#include "platform/forms/ControlNames.h"
#include "viewkit/ScrolledWindow.h"

namespace tvk::app {

clsNotAvailable::clsNotAvailable(QWidget* parent) : ViewBase(parent)
{
    QWidget* c = createScrolledWindow()->contents();
    using forms::makeControl;
    lblPos = makeControl<QLabel>(c, QStringLiteral("lblPos"), 240, 120, 1215, 255);
    lblPos->setText(QStringLiteral("Pos:"));
    lblValuePos = makeControl<QLabel>(c, QStringLiteral("lblValuePos"), 1680, 120, 7575, 255);
    lblValuePos->setText(QStringLiteral("ValuePos"));
    lblType = makeControl<QLabel>(c, QStringLiteral("lblType"), 240, 480, 1215, 255);
    lblType->setText(QStringLiteral("Type:"));
    lblValueType = makeControl<QLabel>(c, QStringLiteral("lblValueType"), 1680, 480, 7575, 255);
    lblValueType->setText(QStringLiteral("ValueType"));
    Frame1 = makeControl<QGroupBox>(c, QStringLiteral("Frame1"), 240, 840, 8655, 4695);
    lbl = makeControl<QLabel>(Frame1, QStringLiteral("lbl"), 240, 2160, 8175, 375);
    lbl->setText(QStringLiteral("Nicht verfügbar !"));
    lbl->setAlignment(Qt::AlignCenter);
    cmdCancel = makeControl<QPushButton>(c, QStringLiteral("cmdCancel"), 9120, 960, 1215, 375);
    cmdCancel->setText(QStringLiteral("&Abbrechen"));
    // The program's text for cancel replaces the design caption when the table has it.
    if (const auto text = appStrings().text(501))
        cmdCancel->setText(*text);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    scrolledWindow()->ArrangeConstituentControls();
}

QVariant clsNotAvailable::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& /*UserData*/)
{
    keepRefreshArguments(objDeviceNode, objDevCom);
    m_convertXml.GetDevicePos(objDeviceNode, m_pos);
    if (m_pos != -1) {
        lblValuePos->setText(QString::number(m_pos));
        lblValueType->setText(deviceName(objDeviceNode));
    }
    return {};
}

// The name of the device the entry belongs to: its own Name, or that of the device element above a
// channel's or module's entry (a box's built-in module, which has no name of its own, is the box's);
// empty when no element up to the station's device list names one.
QString clsNotAvailable::deviceName(const xml::Node& node)
{
    for (xml::Node n = node; n && n.isElement(); n = n.parentNode()) {
        if (n.nodeName() == QLatin1String("Devices"))
            break;
        const QString name = n.attribute(QStringLiteral("Name")).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return {};
}

void clsNotAvailable::cmdCancel_Click()
{
    raiseReqUnload();
}

} // namespace tvk::app
