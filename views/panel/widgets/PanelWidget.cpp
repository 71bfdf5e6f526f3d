/*
 * Gives the map widgets their settings, their link and one way to reach the panel's memory.
 * refresh stores the link and the addresses the byte procedures use, so it has to come first.
 * Reads take the polled image if one is set, else ask the link, else give zeros; writes go through
 * the link alone. A double click on the device frame toggles the capture and tells it by
 * OnCapture.
 */
#include "views/panel/widgets/PanelWidget.h"

#include "interfaces/Discard.h"

#include <algorithm>
#include <QEvent>
#include <QGroupBox>

#include "platform/forms/Twips.h"
#include "interfaces/Language.h"

namespace tvk::panel {

PanelWidget::PanelWidget(int kind, QWidget* parent) : QWidget(parent), m_kind(kind) {}

namespace {

void showFlat(QWidget* frame, bool flat)
{
    if (auto* f = qobject_cast<QFrame*>(frame))
        f->setFrameShadow(flat ? QFrame::Plain : QFrame::Raised);
    else if (auto* g = qobject_cast<QGroupBox*>(frame))
        g->setFlat(flat);
    // A QGroupBox owns a property of this name; a QFrame gets it as a dynamic one, so the state
    // reads the same from either.
    frame->setProperty("flat", flat);
}

} // namespace

void PanelWidget::setDeviceFrame(QWidget* frame)
{
    m_deviceFrame = frame;
    frame->setToolTip(QStringLiteral("Unknown"));
    if (auto* f = qobject_cast<QFrame*>(frame))
        f->setFrameShape(QFrame::Box);
    showFlat(frame, false);
    frame->installEventFilter(this);
}

bool PanelWidget::refresh(const xml::Node& device, const DevComPtr& objDevCom, QString* error)
{
    m_link = panelLinkOf(objDevCom);
    m_online = objDevCom != nullptr;
    QString why;
    const auto spec = readWidgetSpec(device, &why);
    if (!spec) {
        if (error)
            *error = why;
        return false;
    }
    m_spec = *spec;
    if (m_deviceFrame)
        m_deviceFrame->setToolTip(lang::isGerman(m_languageId) ? m_spec.desc1031 : m_spec.desc1033);
    // An accepted spec gives an empty text here and so lifts an earlier refusal; a refused one has
    // its reason replace the description set above.
    m_refusal = refusal(m_spec);
    if (!m_refusal.isEmpty()) {
        if (m_deviceFrame)
            m_deviceFrame->setToolTip(m_refusal);
        setEnabled(false);
        if (error)
            *error = m_refusal;
        return false;
    }
    setEnabled(true);
    return true;
}

QVariant PanelWidget::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant&)
{
    refresh(objDeviceNode, objDevCom);
    return {};
}

void PanelWidget::moveTwips(int left, int top)
{
    m_leftTw = left;
    m_topTw = top;
    move(forms::twipsToPixels(left), forms::twipsToPixels(top));
}

void PanelWidget::readBytes(int address, int n, uint8_t* bytes)
{
    if (n <= 0)
        return;
    if (m_polled) {
        for (int i = 0; i < n; ++i) {
            const auto a = static_cast<size_t>(address + i);
            // Bytes outside the image read as 0: with 4096 bytes held, 4 bytes from 4094 on give
            // two real ones and two zeros.
            bytes[i] = address + i >= 0 && a < m_polled->size() ? (*m_polled)[a] : uint8_t{0};
        }
        return;
    }
    if (!m_link) {
        std::fill_n(bytes, n, uint8_t{0});
        return;
    }
    if (n == 1)
        m_link->ReadDpramByte(address, bytes[0]);
    else
        m_link->ReadDpramBytes(address, n, bytes);
}

void PanelWidget::ReadInBytes(int n, uint8_t* bytes) { readBytes(m_spec.inByte, n, bytes); }
void PanelWidget::ReadOutBytes(int n, uint8_t* bytes) { readBytes(m_spec.outByte, n, bytes); }

void PanelWidget::WriteOutBytes(int n, const uint8_t* bytes)
{
    if (!m_link)
        return;
    // The bytes go out one at a time in rising order, so a link error midway leaves the earlier
    // ones written.
    for (int i = 0; i < n; ++i)
        m_link->WriteDpramByte(m_spec.outByte + i, bytes[i]);
}

void PanelWidget::postTransfer(Transfer transfer)
{
    if (!m_link)
        return;
    if (m_post) {
        m_post(std::move(transfer));
        return;
    }
    ignoreResult(transfer(*m_link), "a key the panel did not take shows so at the next poll");
}

bool PanelWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_deviceFrame && event->type() == QEvent::MouseButtonDblClick) {
        m_captured = !m_captured;
        showFlat(m_deviceFrame, m_captured);
        emit OnCapture(m_kind, m_captured);
        // True ends the event here, so the frame does not handle the double click as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tvk::panel
