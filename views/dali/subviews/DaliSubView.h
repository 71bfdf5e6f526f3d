#pragma once
// What the sub-views of the DALI main view share: the address properties and the events through
// which they reach the DALI line. A sub-view never talks to the line itself: it raises an event
// with named arguments, the hosting main view serves it before the raise returns and writes the
// results back into the arguments.
#include <functional>
#include <QVariantMap>
#include <QWidget>

#include "views/dali/protocol/DaliProtocol.h"

namespace tvk::dali {

class DaliSubView : public QWidget {
    Q_OBJECT
public:
    using EventSink = std::function<void(const QString& name, QVariantMap& args)>;

    explicit DaliSubView(QWidget* parent = nullptr);

    int DALIAddrType() const { return m_addrType; }
    int DALIAddr() const { return m_addr; }
    // 0, 1 or 2; other values are ignored.
    void setDALIAddrType(int type);
    // 0..63; other values are ignored. A new address may make the page read its device.
    void setDALIAddr(int addr);

    // The host's end of the events.
    void setEventSink(EventSink sink) { m_sink = std::move(sink); }
    // Where the page reads the terminal's operation mode (0 DALI, 1 DSI); DALI without one.
    void setModeSource(std::function<int()> source) { m_mode = std::move(source); }
    int operationMode() const { return m_mode ? m_mode() : 0; }
    // True between the page being shown and its end: every command path is skipped before.
    bool shown() const { return m_shown; }
    void setShown(bool on) { m_shown = on; }

protected:
    // Raises SendDALICommand to the page's address; the result code.
    TVK_NODISCARD int sendCommand(int commandId, int data = 0);
    TVK_NODISCARD int sendCommandTo(int commandId, int data, int addrType, int addr);
    // Whether the last send handed its frame to the terminal (a failed one may then have gone out).
    bool lastSendHandedOver() const { return m_handedOver; }
    // Sends a command that changes the device and tells a failure, named by what it was to change
    // (a group, a scene, a variable) and the page's address: why, and whether the command was not
    // sent (the device keeps what it held) or may have gone out (what it holds is not known).
    TVK_NODISCARD SendFate change(const QString& what, int commandId, int data);
    // Tells a failed command of an operation that changes the device (the fate as change() gives it).
    void tellChangeFailed(const QString& what, int result, bool handedOver);
    // Sends a command that sets the lamp's level to the page's address and tells a failure named by
    // its operation: not sent (the lamp keeps its level), or may have gone out (not known).
    // A slider being dragged is let go before the message.
    TVK_NODISCARD SendFate sendToLamp(const QString& operation, int commandId, int data);
    // Raises ReceiveDALIData; the result code, the answer in data.
    TVK_NODISCARD int receive(int& data);
    TVK_NODISCARD int sendDsi(int data);
    // A query: the answer byte, or nothing. A station that does not answer (stationSilent) is told
    // once per read (beginRead), and every further query of the read gives nothing unsent.
    TVK_NODISCARD bool query(int commandId, int& answer, int data = 0);
    void beginRead() { m_silent = false; }
    // True when the station went silent during the read: the read is to stop, showing nothing more.
    bool silent() const { return m_silent; }
    // Tells a result that says the station does not answer (once per read); true for such a result.
    bool tellIfSilent(int result);
    virtual void addressChanged() {}
    // Lets pending window events run (the reads do so between their steps).
    static void letEventsRun();
    void showEvent(QShowEvent* event) override;

private:
    EventSink m_sink;
    bool m_handedOver = false;
    std::function<int()> m_mode;
    int m_addrType = 0;
    int m_addr = -1;
    bool m_shown = false;
    bool m_silent = false;
};

} // namespace tvk::dali
