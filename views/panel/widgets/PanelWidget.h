#pragma once
// The base of the widgets on the panel device map (key with LED, LOFO switch, dual-port window):
// the settings read from the widget's Device element, the panel link, the byte procedures on the
// panel's dual-port memory, the position on the map in twips and the capture by a double click on
// DeviceFrame.
#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <vector>
#include <span>
#include <QFrame>
#include <QString>
#include <QWidget>

#include "interfaces/PanelLink.h"
#include "interfaces/ViewContract.h"
#include "platform/xml/Xml.h"
#include "views/panel/rules/PanelRules.h"

namespace tvk::panel {

class PanelWidget : public QWidget, public IView {
    Q_OBJECT
    Q_PROPERTY(int leftTwips READ leftTwips)
    Q_PROPERTY(int topTwips READ topTwips)
    Q_PROPERTY(bool refused READ isRefused)
    Q_PROPERTY(bool captured READ isCaptured)
public:
    explicit PanelWidget(int kind, QWidget* parent = nullptr);

    // Reads the widget's settings from its Device element and keeps the panel link of objDevCom
    // (offline when it has none). False when an attribute is missing or not a number (error says
    // which) or when the settings are refused (a bit of 8 or more, a key LED colour below 8):
    // a refused widget shows why in its tooltip and is never triggered.
    bool refresh(const xml::Node& device, const DevComPtr& objDevCom, QString* error = nullptr);
    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    // Refreshes the widget from the panel; throws ComError when the panel link fails.
    virtual void TriggerDevice() = 0;

    int kind() const { return m_kind; }
    bool isOnline() const { return m_online; }
    bool isRefused() const { return !m_refusal.isEmpty(); }
    bool isCaptured() const { return m_captured; }
    const WidgetSpec& spec() const { return m_spec; }

    // Position on the map in twips (kept exactly; the pixels are rounded).
    void moveTwips(int left, int top);
    int leftTwips() const { return m_leftTw; }
    int topTwips() const { return m_topTw; }

    // The shared byte procedures: n bytes from InByteOff or OutByteOff on; offline reads give 0
    // and writes do nothing. They throw ComError when the panel link fails.
    void ReadInBytes(int n, uint8_t* bytes);
    void ReadOutBytes(int n, uint8_t* bytes);
    void WriteOutBytes(int n, const uint8_t* bytes);

    // The poll hands over the panel's dual-port memory as one read off the window's thread brought
    // it: while it is set, the widget's reads (TriggerDevice) take their bytes from it and ask the
    // panel nothing.
    void setPolledImage(const std::vector<uint8_t>* image) { m_polled = image; }
    // The panel's process-data cycle counter the same poll read (none when it was not read).
    void setPolledCycles(std::optional<int16_t> cycles) { m_polledCycles = cycles; }
    std::optional<int16_t> polledCycles() const { return m_polledCycles; }
    // Where the widget's own transfers go (a key's write): the view's station queue, off the window's
    // thread. Without one they run in place.
    // A transfer to the panel; true when the panel answered it.
    using Transfer = std::function<bool(IPanelLink& link)>;
    using Post = std::function<void(Transfer transfer)>;
    void setPost(Post post) { m_post = std::move(post); }

signals:
    void OnCapture(int deviceType, bool captured);

protected:
    // Runs a transfer of the widget through the view's queue (in place without one; offline nothing).
    void postTransfer(Transfer transfer);
    // DeviceFrame, the frame that takes the double click (a QFrame or a QGroupBox).
    void setDeviceFrame(QWidget* frame);
    QWidget* deviceFrame() const { return m_deviceFrame; }
    IPanelLink* panelLink() const { return m_link.get(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readBytes(int address, int n, uint8_t* bytes);

    int m_kind;
    std::shared_ptr<IPanelLink> m_link;
    bool m_online = false;
    WidgetSpec m_spec;
    QString m_refusal;
    bool m_captured = false;
    int m_leftTw = 0, m_topTw = 0;
    QWidget* m_deviceFrame = nullptr;
    int32_t m_languageId = 0;   // no language reaches the widgets: the English description
    const std::vector<uint8_t>* m_polled = nullptr;
    std::optional<int16_t> m_polledCycles;
    Post m_post;
};

} // namespace tvk::panel
