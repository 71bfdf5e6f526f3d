/*
 * Gives the DALI pages their shared way to the line: a page holds an address and sends commands to
 * it without building frames. Each request goes to m_sink as an event name and a map of arguments,
 * and the results are read back from the same map. On top of this lie calls that tell the user of
 * a failed send and a query that sends and then receives. Once the station has been found silent,
 * further queries fail at once without sending.
 */
#include "views/dali/subviews/DaliSubView.h"

#include <QAbstractSlider>
#include <QCoreApplication>

#include "platform/forms/MsgBox.h"
#include "viewkit/AfterPress.h"
#include "views/dali/protocol/DaliProtocol.h"
#include "views/dali/protocol/DaliStrings.h"

namespace tvk::dali {

DaliSubView::DaliSubView(QWidget* parent) : QWidget(parent) {}

void DaliSubView::setDALIAddrType(int type)
{
    if (type >= 0 && type <= 2)
        m_addrType = type;
}

void DaliSubView::setDALIAddr(int addr)
{
    if (addr < 0 || addr > 63)
        return;
    // m_addr is set before addressChanged runs, so the hook sees the new address; setting the same
    // address again does not call it.
    const bool changed = addr != m_addr;
    m_addr = addr;
    if (changed)
        addressChanged();
}

void DaliSubView::letEventsRun()
{
    // Other handlers run inside this call, so the page's state may have changed when it returns.
    QCoreApplication::processEvents();
}

void DaliSubView::showEvent(QShowEvent* event)
{
    m_shown = true;
    QWidget::showEvent(event);
}

int DaliSubView::sendCommandTo(int commandId, int data, int addrType, int addr)
{
    QVariantMap args{{QStringLiteral("nCommandId"), commandId}, {QStringLiteral("nData"), data},
                     {QStringLiteral("nAddrType"), addrType}, {QStringLiteral("nAddr"), addr},
                     {QStringLiteral("nRet"), 0}, {QStringLiteral("bHandedOver"), false}};
    // Without a sink the map keeps its starting values, and the call returns 0 with nothing handed
    // over.
    if (m_sink)
        m_sink(QStringLiteral("SendDALICommand"), args);
    m_handedOver = args.value(QStringLiteral("bHandedOver")).toBool();
    return args.value(QStringLiteral("nRet")).toInt();
}

int DaliSubView::sendCommand(int commandId, int data)
{
    return sendCommandTo(commandId, data, m_addrType, m_addr);
}

SendFate DaliSubView::change(const QString& what, int commandId, int data)
{
    const int result = sendCommand(commandId, data);
    // Copied at once, because the next send overwrites m_handedOver.
    const bool handedOver = lastSendHandedOver();
    if (result != kOk)
        tellChangeFailed(what, result, handedOver);
    return sendFate(static_cast<int16_t>(result), handedOver);
}

void DaliSubView::tellChangeFailed(const QString& what, int result, bool handedOver)
{
    forms::MsgBox::show(this, changeFailedText(what, m_addr, static_cast<int16_t>(result), handedOver), daliText(5113),
                        forms::MsgBox::Icon::Critical);
}

SendFate DaliSubView::sendToLamp(const QString& operation, int commandId, int data)
{
    const int result = sendCommand(commandId, data);
    const bool handedOver = lastSendHandedOver();
    // The fate and the message text are fixed here from this send's own result, so a message shown
    // later still describes this send.
    const SendFate fate = sendFate(static_cast<int16_t>(result), handedOver);
    if (fate != SendFate::Done) {
        // A drag that goes on behind the message would send each further position as it moves.
        for (QAbstractSlider* slider : findChildren<QAbstractSlider*>())
            if (slider->isSliderDown())
                slider->setSliderDown(false);
        // A send made as a press moved the focus (the entry taken on the way to Save) is told once the
        // click has run: a box now would swallow it.
        tellAfterPress(this, [this, text = lampSendFailedText(operation, static_cast<int16_t>(result), handedOver)] {
            forms::MsgBox::show(this, text, daliText(5113), forms::MsgBox::Icon::Critical);
        });
    }
    return fate;
}

int DaliSubView::receive(int& data)
{
    // Leaves m_handedOver alone, so it still speaks of the last send.
    QVariantMap args{{QStringLiteral("nData"), 0}, {QStringLiteral("nRet"), 0}};
    if (m_sink)
        m_sink(QStringLiteral("ReceiveDALIData"), args);
    data = args.value(QStringLiteral("nData")).toInt();
    return args.value(QStringLiteral("nRet")).toInt();
}

int DaliSubView::sendDsi(int data)
{
    QVariantMap args{{QStringLiteral("nData"), data}, {QStringLiteral("nRet"), 0}, {QStringLiteral("bHandedOver"), false}};
    if (m_sink)
        m_sink(QStringLiteral("SendDSICommand"), args);
    m_handedOver = args.value(QStringLiteral("bHandedOver")).toBool();
    return args.value(QStringLiteral("nRet")).toInt();
}

bool DaliSubView::tellIfSilent(int result)
{
    if (!stationSilent(static_cast<int16_t>(result)))
        return false;
    // The box appears just for the first silent result; while m_silent is set, later ones still
    // return true but show nothing.
    if (!m_silent)
        forms::MsgBox::show(this, stationSilentText(static_cast<int16_t>(result)), daliText(5113), forms::MsgBox::Icon::Critical);
    m_silent = true;
    return true;
}

bool DaliSubView::query(int commandId, int& answer, int data)
{
    // Cleared first, so a query that stops before receiving leaves 0 and not an old answer.
    answer = 0;
    if (m_silent)
        return false;
    const int sent = sendCommand(commandId, data);
    if (sent != 0) {
        tellIfSilent(sent);
        return false;
    }
    const int r = receive(answer);
    // A failure other than silence shows no box here; the caller learns of it from the false
    // returned.
    tellIfSilent(r);
    return r == 0;
}

} // namespace tvk::dali
