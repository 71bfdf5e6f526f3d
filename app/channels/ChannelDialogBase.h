#pragma once
// What the two channel dialogs share: the scrolled container ScrolledWindow1 (the form's size less
// 120 twips each way), the thread language, the busy indicator Animation1 that runs while a Test
// runs, and the Test with its reports. A dialog is shown non-modal by its RefreshData and is
// destroyed when it closes; it cannot be closed while its Test runs.
#include <cstdint>
#include <functional>
#include <QDialog>
#include <QList>
#include <QPointer>

#include "app/channels/ChannelTest.h"
#include "interfaces/DeviceObj.h"
#include "platform/registry/RegAccess.h"

class QProgressBar;

namespace tvk {
class ScrolledWindow;
}

namespace tvk::channels {

class ChannelDialogBase : public QDialog {
    Q_OBJECT
public:
    explicit ChannelDialogBase(QWidget* parent = nullptr);

    ScrolledWindow* scrolledWindow() const { return m_scrolledWindow; }
    QProgressBar* busyIndicator() const { return m_busy; }
    bool isTesting() const { return m_testing; }
    int32_t languageId() const { return m_languageId; }
    // The channel object the dialog works on (shared with the caller).
    const DevComPtr& device() const { return m_devCom; }

signals:
    // OK stored the settings and the dialog closes; Cancel, Escape and closing the window do not
    // raise it.
    void Confirmed();

protected:
    // ScrolledWindow1 and the surface for the controls.
    QWidget* createScrolledWindow();
    void ResizeScrolledWindow();
    // Animation1 at its twips rectangle; hidden until a Test runs.
    QProgressBar* createBusyIndicator(QWidget* parent, int leftTw, int topTw, int widthTw, int heightTw);
    // Reads the primary language id of the thread (7 when it cannot be read).
    void readLanguage();
    // Keeps the caller's channel object (the dialog never replaces it).
    void keepDevice(const DevComPtr& device) { m_devCom = device; }

    // The Test: disables the given buttons, runs the busy indicator, saves and applies the shown
    // settings, opens the port and reads the coupler, then reports the outcome ("No communication!"
    // first when asked and all reads failed) and enables the buttons again.
    ChannelTestOutcome runTest(const QList<QWidget*>& buttons, const std::function<void()>& saveSettings,
                               bool reportNoCommunication);

    // The cancel button, whose click Escape runs.
    virtual QWidget* cancelButton() const = 0;

    RegAccess m_reg;

    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    ScrolledWindow* m_scrolledWindow = nullptr;
    QProgressBar* m_busy = nullptr;
    DevComPtr m_devCom;
    int32_t m_languageId = 7;
    bool m_testing = false;
};

} // namespace tvk::channels
