#pragma once
// The General page: the device assigned to each of the four ports, the catalogue per port, the
// import of device description files, the scan of the ports, and (on the master terminal's
// registers) the options of the terminal-bus interface. Typing a fixed key sequence into a port
// field saves the host's description of the master as a file.
#include <array>
#include <QLineEdit>

#include "ext/iolink/view/PageBase.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace tvk::iolink {

// A port field: every typed character goes to the page's key-sequence check.
class CMyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CMyEdit(QWidget* parent = nullptr);
signals:
    void typed(QChar c);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The key sequence over all port fields of all General pages; true when it is complete.
class KeySequence {
public:
    static bool check(QChar c);
    static int position();
    static void reset();
};

class dlgIOLinkGen : public PageBase {
    Q_OBJECT
public:
    explicit dlgIOLinkGen(CGxExtPP& master, QWidget* parent = nullptr);

    void onSetActive() override;
    void ShowPortDevices();

    void OnCatalog(int port);
    void OnImportDeviceDescription();
    void OnScanDevices();
    void OnOptimizedMode();
    void OnFixed14ByteYBus();
    void CheckKeySequence(QChar c);

    // Where the settings export goes (the extension's folder by default).
    QString exportPath() const;
    void setExportFolder(const QString& folder) { m_exportFolder = folder; }

private:
    // True when the port configuration is read whole (read now, when it was not): only then may a
    // control change the ports and write them; false after telling the user.
    TVK_NODISCARD bool configurationRead();

    bool m_initialised = false;
    QString m_exportFolder;
    std::array<CMyEdit*, 4> m_ports{};
    QLabel* m_title = nullptr;
    QGroupBox* m_busGroup = nullptr;
    QCheckBox* m_optimized = nullptr;
    QCheckBox* m_fix14 = nullptr;
};

} // namespace tvk::iolink
