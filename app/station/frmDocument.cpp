/*
 * Hosts one control at a time in the window. fKonstructor drops the old control, creates the new
 * one through addControl, fits and shows it, and only then calls its view contract;
 * fValidateSpecificMenuItems goes no further than the creation. Events come back through one
 * generic signal connected in addControl and end in unloadWindow.
 */
#include "app/station/frmDocument.h"

#include <algorithm>
#include <QMdiSubWindow>
#include <QMetaMethod>

#include "app/station/clsNotAvailable.h"
#include "interfaces/ComError.h"
#include "interfaces/HostedControl.h"
#include "interfaces/ViewContract.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/forms/Twips.h"
#include "viewkit/NumberText.h"
#include "viewkit/ReportLine.h"

namespace tvk::app {

namespace {
const char kPlaceholderProgId[] = "clsNotAvailable";
const char kEntryName[] = "RefreshData";
} // namespace

frmDocument::frmDocument(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmDocument"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Form_Load
    setWindowTitle(QString());
    fResizeControl();
}

void frmDocument::removeControl()
{
    if (!m_oControl)
        return;
    QWidget* old = m_oControl;
    // The member is cleared and the signals are cut first, so that nothing the old control raises
    // while it is hidden and detached can close this window.
    m_oControl = nullptr;
    disconnect(old, nullptr, this, nullptr);
    old->hide();
    old->setParent(nullptr);
    old->deleteLater();   // the control may be on the call stack (a second hosting from its own code)
}

QWidget* frmDocument::addControl(const QString& progId, QString* error)
{
    QWidget* w = nullptr;
    if (progId == QLatin1String(kPlaceholderProgId)) {
        w = new clsNotAvailable;
    } else {
        QObject* o = com::ComponentRegistry::instance().create(progId, error);
        if (!o)
            return nullptr;
        w = qobject_cast<QWidget*>(o);
        if (!w) {
            if (error)
                *error = QStringLiteral("%1 is not a control").arg(progId);
            delete o;
            return nullptr;
        }
    }
    w->setParent(this);
    w->setObjectName(QStringLiteral("oControl"));
    // Every event the control raises comes through this one signal, whatever class it is.
    const QMetaObject* mo = w->metaObject();
    const int signal = mo->indexOfSignal(kObjectEventSignature);
    // The text has to be the normalized signature, without const and &, or the slot is not found
    // and the control stays unconnected.
    const int slot = metaObject()->indexOfSlot("oControl_ObjectEvent(QString,QVariantList)");
    if (signal >= 0 && slot >= 0)
        connect(w, mo->method(signal), this, metaObject()->method(slot));
    m_oControl = w;
    return w;
}

int32_t frmDocument::fKonstructor(xml::Node& objDeviceNode, DevComPtr& objDevCom, const QString& ProgID,
                                  const QVariant& UserData)
{
    // Returns before removeControl, so a control hosted earlier stays.
    if (ProgID.isEmpty())
        return 0;
    m_progId = ProgID;
    m_entryName = QLatin1String(kEntryName);
    removeControl();

    QWidget* control = addControl(ProgID, nullptr);
    if (!control) {
        // Set before the second try, so that progId() and the failure line below name the
        // placeholder.
        m_progId = QLatin1String(kPlaceholderProgId);
        control = addControl(m_progId, nullptr);
        if (!control)
            return 0;
    }
    fResizeControl();
    control->show();

    // The view works on this copy; it is stored back at the end even when RefreshData threw, as
    // the handlers below let no exception out.
    xml::Node node = objDeviceNode;
    QVariant userData = UserData;
    const QString failed = QStringLiteral("frmDocument: %1 of %2 failed: ").arg(m_entryName, m_progId);
    if (auto* view = dynamic_cast<IView*>(control)) {
        try {
            const QVariant result = view->RefreshData(node, objDevCom, userData);
            (void)toWholeNumber(result);   // the result is not used; one that is no number is ignored
        } catch (const ComError& e) {
            reportLine(failed + QString::fromStdString(e.what()) + QStringLiteral(" (Number: %1)").arg(e.number()));
        } catch (const std::exception& e) {
            reportLine(failed + QString::fromStdString(e.what()));
        } catch (...) {
            reportLine(failed + QStringLiteral("unknown error"));
        }
    } else if (!control->property(kNoRefreshDataProperty).toBool()) {
        reportLine(failed + QStringLiteral("the control offers no view contract"));
    }
    // The view may hand back another node.
    objDeviceNode = node;
    return 0;
}

bool frmDocument::fValidateSpecificMenuItems(const QString& szProgID)
{
    removeControl();
    m_progId = szProgID;
    // No placeholder steps in here: a ProgID that cannot be created leaves the window without a
    // control, while progId() still gives the requested text.
    QWidget* control = addControl(szProgID, nullptr);
    if (control)
        control->hide();
    return control != nullptr;
}

QSize frmDocument::outerSize() const
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub->size();
    // Only a top-level window has a frame to count in; a plain child is measured by its own size.
    return isWindow() ? frameGeometry().size() : size();
}

void frmDocument::fResizeControl()
{
    if (!m_oControl)
        return;
    // With 15 twips to the pixel, 400 by 300 pixels give 6000 - 120 = 5880 by 4500 - 420 = 4080
    // twips; heights below 28 pixels are held at 0.
    const QSize outer = outerSize();
    forms::placeTwips(m_oControl, 0, 0, std::max(0, forms::pixelsToTwips(outer.width()) - 120),
                      std::max(0, forms::pixelsToTwips(outer.height()) - 420));
}

void frmDocument::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fResizeControl();
}

void frmDocument::unloadWindow()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void frmDocument::oControl_ObjectEvent(const QString&, const QVariantList&)
{
    // Name and arguments are not looked at, so a control cannot raise an event merely to inform
    // and stay open.
    unloadWindow();
}

} // namespace tvk::app
