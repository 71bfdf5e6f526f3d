#pragma once
// What the two channel dialogs share: the scrolled container ScrolledWindow1 (the form's size less
// 120 twips each way) with the tab control SSTab1, the title and the thread language, the busy
// indicator Animation1 that runs while a Test runs, the Test with its reports, and what Test and OK
// take from the fields. A dialog is shown non-modal by its RefreshData and is destroyed when it
// closes; it cannot be closed while its Test runs.
#include <cstdint>
#include <functional>
#include <optional>
#include <QDialog>
#include <QList>
#include <QPointer>

#include "app/channels/ChannelSettings.h"
#include "app/channels/ChannelTest.h"
#include "interfaces/ComError.h"
#include "interfaces/DeviceObj.h"
#include "platform/registry/RegAccess.h"
#include "platform/xml/Xml.h"
#include "viewkit/RegisterEntry.h"

class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace tvk {
class ScrolledWindow;
}

namespace tvk::forms {
class NumericEdit;
}

namespace tvk::channels {

class ChannelDialogBase : public QDialog {
    Q_OBJECT
public:
    // The window's title in German and in English: what the dialog sets up.
    ChannelDialogBase(QString germanTitle, QString englishTitle, QWidget* parent = nullptr);

    // The entry: keeps objDevCom (not replaced, the caller keeps the same object) and takes its
    // parameter object, loads the dialog the first time, shows it non-modal and returns. The node
    // and UserData are not used.
    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData);

    ScrolledWindow* scrolledWindow() const { return m_scrolledWindow; }
    QProgressBar* busyIndicator() const { return m_busy; }
    bool isTesting() const { return m_testing; }
    // Whether the dialog still loads beside the window (the serial dialog's port scan).
    virtual bool loading() const { return false; }
    int32_t languageId() const { return m_languageId; }
    // The channel object the dialog works on (shared with the caller).
    const DevComPtr& device() const { return m_devCom; }
    // What the last closing of the port (before the settings were handed on) returned.
    int32_t lastPortResult() const { return m_lastPortResult; }

signals:
    // OK stored the settings and the dialog closes; Cancel, Escape and closing the window do not
    // raise it.
    void Confirmed();

protected:
    // ScrolledWindow1 and the surface for the controls.
    QWidget* createScrolledWindow();
    // The dialog's frame: its object name and size, ScrolledWindow1, and on it the tab control SSTab1
    // at 120, 120 twips.
    QTabWidget* createTabs(const QString& dialogName, int widthTw, int heightTw, int tabsWidthTw, int tabsHeightTw);
    // A new page of the tab control, "SSTab1_Page<n>" with n its index, under the caption.
    static QWidget* addTabPage(QTabWidget* tabs, const QString& caption);
    void ResizeScrolledWindow();
    // Animation1 at its twips rectangle; hidden until a Test runs.
    QProgressBar* createBusyIndicator(QWidget* parent, int leftTw, int topTw, int widthTw, int heightTw);
    // Reads the primary language id of the thread (7 when it cannot be read).
    void readLanguage();
    // Takes the channel's parameter object from objDevCom (null when there is none); see paramsOf.
    virtual void bindParams(IHvDeviceObj* objDevCom) = 0;
    // Loads the dialog's contents; RefreshData calls it once.
    virtual void Form_Load() = 0;
    // The start of every dialog's loading: the language, the English captions when it is English,
    // the stored settings and the fields that show them.
    void loadSettings();
    virtual void InitLanguage() = 0;
    virtual void ReadSettings() = 0;
    // Hands the settings read (ReadSettings) on to the channel object.
    virtual void applySettings() = 0;
    virtual void FillFields() = 0;

    // The parameter object of the kind the dialog edits, or null when the device has none of that
    // kind or the call fails.
    template <class Params>
    static Params* paramsOf(IHvDeviceObj* objDevCom, Params* (IHvDeviceObj::*get)())
    {
        if (!objDevCom)
            return nullptr;
        try {
            return (objDevCom->*get)();
        } catch (const ComError&) {
            return nullptr;
        }
    }
    // Closes the channel's port before new settings are handed on; keeps what PortClose returned. A
    // log-out that still closes the project's port is waited for first, the window answering.
    void closePort();
    // What loads beside the window is there before Test and OK take the dialog's entries.
    virtual void settleLoading() {}
    // While a log-out still closes the project's port (what the views left goes out first), the
    // dialog waits for it with its buttons out of use and the window answering: the channel's object
    // is not opened, closed or set to another port under what is still queued for it.
    void waitForTheProjectsPortClose();

    // The time-out and multipoint fields that both dialogs store (the fields keep their text as
    // typed until it is read here).
    void setNumberFields(forms::NumericEdit* timeout, forms::NumericEdit* multiPoint);
    // Their numbers as typed, as the setting texts to store: both or, after the user was told why,
    // neither. A time-out must be 1 or more, the multipoint address one the telegram carries
    // (0..255); see takeNumber.
    struct ChannelNumbers {
        QString timeout;
        QString multiPoint;
    };
    std::optional<ChannelNumbers> takeChannelNumbers(const QString& storedTimeout, const QString& storedMultiPoint);
    // One number field as typed, checked against its range: its text to store, or, after the user
    // was told why (the field's name, the text and the range, in the interface language), nothing;
    // the refused field gets the focus, and an emptied one shows the stored text again.
    std::optional<QString> takeNumber(QLineEdit* field, const QString& name, EntryRange range, const QString& stored);

    // The Test: disables the given buttons, runs the busy indicator, saves and applies the shown
    // settings, opens the port and reads the coupler, then reports the outcome ("No communication!"
    // first when asked and all reads failed) and enables the buttons again.
    ChannelTestOutcome runTest(const QList<QWidget*>& buttons, const std::function<void()>& saveSettings,
                               bool reportNoCommunication);

    // cmdTest, cmdOK and cmdCancel one below the other at leftTw (tops 240, 720 and 1200 twips):
    // Test and OK run cmdTest_Click and cmdOK_Click, Cancel (and Escape) closes the dialog.
    void createButtons(QWidget* parent, int leftTw, int widthTw);
    // The program's English captions of the three buttons.
    void InitButtonCaptions();
    // The field the dialog opens with the focus in.
    virtual QWidget* firstField() const = 0;

    // Test and OK take the dialog's entries first: the dialog's own fields (takeOwnFields, which
    // tells the user what it refuses) and then the time-out and multipoint numbers. Test then stores
    // them and tries the channel with the Test's buttons and the controls testLocked names disabled;
    // OK stores them, raises Confirmed and closes the dialog.
    void cmdTest_Click();
    void cmdOK_Click();
    virtual bool takeOwnFields() { return true; }
    // The time-out and multipoint texts stored now: what an emptied field shows again.
    virtual ChannelNumbers storedNumbers() const = 0;
    // Stores what the dialog shows, with the numbers as taken from their fields, and hands it on.
    virtual void SaveSettings(const ChannelNumbers& numbers) = 0;
    // What a Test disables besides Test, OK and Cancel, and whether it reports "No communication!".
    virtual QList<QWidget*> testLocked() const { return {}; }
    virtual bool reportsNoCommunication() const { return false; }

    QPushButton* cmdTest = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    RegAccess m_reg;

    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // The entries Test and OK take: both numbers or, after the user was told why, nothing.
    std::optional<ChannelNumbers> takeEntries();

    forms::NumericEdit* m_timeoutField = nullptr;
    forms::NumericEdit* m_multiPointField = nullptr;
    QString m_germanTitle;
    QString m_englishTitle;
    ScrolledWindow* m_scrolledWindow = nullptr;
    QProgressBar* m_busy = nullptr;
    DevComPtr m_devCom;
    int32_t m_languageId = 7;
    int32_t m_lastPortResult = 0;
    bool m_testing = false;
    bool m_waitingForClose = false;
    // What was stored before the first Test stored the dialog's settings; put back when the dialog
    // closes without OK.
    std::optional<StoredChannelValues> m_storedBeforeTest;
    bool m_confirmed = false;
    bool m_loaded = false;
};

} // namespace tvk::channels
