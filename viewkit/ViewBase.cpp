/*
 * Implements what views share around their refresh: it keeps the node and device object, reads
 * parameters, and owns the fit between the view and its scrolled container. The container is
 * optional; until createScrolledWindow() has run, resizing and text fitting do nothing. Afterwards
 * each resize event passes through ResizeScrolledWindow(), which a derived view may override.
 */
#include "viewkit/ViewBase.h"

#include "platform/forms/MsgBox.h"
#include "viewkit/ActionKeys.h"
#include "viewkit/Captions.h"
#include "viewkit/ConvertXml.h"
#include "viewkit/ReportLine.h"
#include "viewkit/ScrolledWindow.h"

namespace tvk {

ViewBase::ViewBase(QWidget* parent) : QWidget(parent)
{
    // An action of any view takes what is being typed first, by whichever key it is pressed.
    ActionKeys::watch();
}

ViewBase::~ViewBase()
{
    // Runs before the QWidget destructor deletes the children, and findChildren() reaches nested
    // controls too.
    for (QObject* control : findChildren<QObject*>())
        QObject::disconnect(control, nullptr, this, nullptr);
}

void ViewBase::raiseEvent(const QString& name, const QVariantList& args)
{
    emit ObjectEvent(name, args);
}

void ViewBase::keepRefreshArguments(const xml::Node& objDeviceNode, const DevComPtr& objDevCom)
{
    // A null objDevCom is kept as well and makes isOnline() false.
    m_deviceNode = objDeviceNode;
    m_devCom = objDevCom;
}

int32_t ViewBase::devicePosition(const xml::Node& objDeviceNode)
{
    int32_t position = -1;
    clsConvertXml().GetDevicePos(objDeviceNode, position);
    return position;
}

Params ViewBase::readParams(const QVariant& userData)
{
    const Params::Reading reading = Params::parse(userData);
    // A failed reading is reported but still returns its params. The class name comes from the
    // virtual metaObject(), so the line names the derived view.
    if (!reading.ok)
        reportLine(QStringLiteral("%1: %2").arg(QString::fromLatin1(metaObject()->className()), reading.error));
    return reading.params;
}

ScrolledWindow* ViewBase::createScrolledWindow()
{
    if (!m_scrolledWindow)
        m_scrolledWindow = ScrolledWindow::createIn(this);
    return m_scrolledWindow;
}

void ViewBase::ResizeScrolledWindow()
{
    if (m_scrolledWindow)
        m_scrolledWindow->fitToHost();
}

void ViewBase::fitControlsToText()
{
    if (!m_scrolledWindow)
        return;
    // The resize event that follows the widening refits the container to the new width.
    const int dx = m_scrolledWindow->growToText();
    if (dx > 0)
        resize(width() + dx, height());
}

int ViewBase::InitCommonCaptions(int32_t languageId, const StringTable& table)
{
    return applyEnglishCaptions(this, languageId, table, commonCaptions());
}

void ViewBase::tellUser(int32_t languageId, const QString& text, bool deviceError)
{
    const QString title =
        deviceError ? QString() : lang::pick(languageId, QStringLiteral("Falsche Eingabe"), QStringLiteral("Wrong input"));
    forms::MsgBox::show(this, text, title, deviceError ? forms::MsgBox::Icon::Critical : forms::MsgBox::Icon::None,
                        forms::MsgBox::Buttons::Ok);
}

void ViewBase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ResizeScrolledWindow();
}

} // namespace tvk
