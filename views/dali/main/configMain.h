#pragma once
// The DALI main view of a DALI master terminal: the device header, the device tree with the
// sub-view of the chosen node, the four addressing methods, the terminal's options and the
// archive of scene levels and group memberships. Both view libraries build it; the variant tells
// the library's name and whether the terminal's firmware can run the random addressing.
#include <memory>
#include <vector>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>

#include "viewkit/ScrolledWindow.h"
#include "viewkit/ViewBase.h"
#include "views/dali/main/Addressing.h"
#include "views/dali/main/Archive.h"
#include "views/dali/main/KnownDevices.h"
#include "views/dali/main/StationCalls.h"
#include "views/dali/protocol/DaliProtocol.h"

namespace tvk::dali {

class DaliSubView;

struct DaliVariant {
    QString library;            // "TvkTermQT6481" or "TvkTermQT6401"
    bool firmwareAddressing;    // the terminal's own random addressing (and its controls)

    static DaliVariant qt6481() { return {QStringLiteral("TvkTermQT6481"), true}; }
    static DaliVariant qt6401() { return {QStringLiteral("TvkTermQT6401"), false}; }
};

class configMain : public ViewBase {
    Q_OBJECT
public:
    explicit configMain(const DaliVariant& variant, QWidget* parent = nullptr);
    ~configMain() override;

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    DaliLink& link() { return m_link; }
    KnownDevices& devices() { return m_devices; }
    // The sub-view shown right of the tree, or null.
    DaliSubView* subView() const { return m_subView; }
    QString subViewName() const;
    bool refreshed() const { return m_online; }

    // The archive page's commands; the page is locked while one runs and unlocked on every path.
    void archiveUpload();
    void archiveDownload();
    bool archiveSave(const QString& path);
    bool archiveLoad(const QString& path);
    ArchiveGrids gridsFromView() const;
    void gridsToView(const ArchiveGrids& grids);

    // Serves one event of a sub-view.
    void HandleObjectEvents(const QString& name, QVariantMap& args);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static constexpr int kChangeAddrColumnWidth = 800;   // twips: the address column of the address change list

    // Layout
    void buildHeader(QWidget* parent);
    QWidget* buildDevicePage();
    QWidget* buildAddressingPage();
    QWidget* buildOptionsPage();
    QWidget* buildArchivePage();
    void buildAddressingPages(QTabWidget* tabs);
    void growInfoLabels();
    // Names the parts that give room to a short window (see RoomGiving).
    void giveRoomWhenShort(ScrolledWindow* sw, QWidget* frame2);
    // The sub-view's area as wide as its sub-view (and the bar it scrolls with where the area is
    // shorter), the tab control as wide as the area needs, the two frames as wide as the tab control.
    void fitSubViewArea();
    QTreeWidget* resultList(QWidget* page, const char* name, int firstId, int firstWidth, int secondId, int secondWidth,
                            bool secondRight);

    // Entry
    bool bindProcessImage(const xml::Node& node);
    // The opening read of the terminal; false when it stopped (told, the pages grey, "Read again" shown).
    bool readTerminal();
    void fail(const QString& text);
    // Sends a command of the optical selection feedback (a lamp lit or dimmed to show which device is
    // chosen); a failure is told: not sent, or may have gone out. True when it went through.
    bool feedback(int16_t commandId, int16_t addrType, int16_t addr);
    void writeLogFiles(const xml::Node& node, const QVariant& userData);

    // Options and watchdog
    // Writes R32 inside the terminal's code-word bracket; a write the terminal did not take puts
    // the controls back to the option it keeps.
    void writeFeature(uint16_t clearMask, uint16_t setBits);
    // The options of R32 in their controls.
    void showFeature(int32_t r32);
    void timerWatchdog_Timer();

    // Known devices and displays
    void CreateTreeDevices();
    void CreateChangeAddrListView();
    void CreateScenesView();
    void CreateGroupsView();
    void ClearAddressingLists();
    void rebuildAll();
    void SaveSettingsToRegistry();

    // Sub-views
    void treeDevices_NodeClick(QTreeWidgetItem* item);
    void RemoveSubViews();
    void showSubView(const QString& kind, int address);

    // Scan
    void cmdScanDevices_Click();
    void timerScanDevices_Timer();
    void EnableScanControls(bool enable);
    // After the scan's last step, by whatever end.
    void scanEnded();

    // Addressing
    // In DSI mode the addressing methods and the archive's line commands only say so.
    bool refuseInDsiMode();
    void openLog(const QString& startText);
    void closeLog(const QString& endText);
    AddressingOptions optionsOf(QCheckBox* newInstallation, QCheckBox* groups, QCheckBox* scenes, QComboBox* start) const;
    void cmdRndAddrStart_Click();
    void timerRndAddr_Timer();
    void timerRndAddrFirmware_Timer();
    void EnableRndAddrOptions(bool enable);
    void cmdPhySelStart_Click();
    void timerPhySel_Timer();
    void EnablePhySelOptions(bool enable);
    void cmdSingleAssignStart_Click();
    void cmdChangeAddrStart_Click();
    void timerChangeAddr_Timer();
    void EnableChangeAddrOptions(bool enable);
    void lstChangeAddrView_ItemClick(QTreeWidgetItem* item);
    void cboChangeAddrNewAddress_Click();
    // Ticked in DALI mode: every device to its minimum level (RECALL MIN LEVEL to broadcast).
    void chkChangeAddrOpticalSelectionFeedback_Click();
    // Runs one step of a machine unless another step is waiting for the terminal.
    bool busyGuard(QTimer* timer);
    void lockArchive(bool locked);
    // The DALI views' error box of an archive command, with the library as its source.
    void archiveError(const QString& procedure, const QString& description, int number);
    // A cell the command cannot take, refused by name in an ordinary box titled with the command's
    // caption (a string id).
    void refuseCell(const ArchiveCellFault& fault, int commandCaption);
    void cmdArchivOptions_Click();

    DaliVariant m_variant;
    DaliLink m_link;
    StationCalls m_calls{this};
    bool m_watchdogOn = false;   // from a refresh that went online until the view closes
    KnownDevices m_devices;
    LoggingSwitches m_logging;
    bool m_listLoaded = false;   // the list came from the store or the line: closing may save it
    bool m_listLoadedBeforeScan = false;
    bool m_online = false;
    int32_t m_feature = 0;   // R32 as last read or written: what the option controls show
    bool m_refreshing = false;
    bool m_busy = false;
    int m_terminalPos = 0;
    int m_channel = 0;
    AddressingContext m_ctx;
    DeviceScan m_scan{m_ctx};
    RandomAddressing m_rnd{m_ctx};
    FirmwareRandomAddressing m_fw{m_ctx};
    PhysicalSelection m_phy{m_ctx};
    ChangeAddresses m_chg{m_ctx};
    bool m_bScanDevices = false;
    bool m_bRndAddrActive = false;
    bool m_bPhySelActive = false;
    bool m_bChangeAddrActive = false;
    int m_highlighted = -1;
    int m_feedbackAddress = 0;
    QString m_logPath;          // the addressing log, written whole when the run ends
    QByteArray m_logBytes;
    std::unique_ptr<QTextStream> m_log;
    DaliSubView* m_subView = nullptr;
    QString m_subViewKind;

    QLabel *lblValuePos, *lblValueChannel, *lblValueOffset, *lblValueType, *lblValueFormat, *lblFirmwareVersion;
    QTabWidget *tabMain, *tabAddressing, *tabArchiv;
    QTreeWidget* treeDevices;
    QPushButton* cmdScanDevices;
    QLabel* lblReadFailed;
    QPushButton* cmdReadAgain;
    QCheckBox* chkOpticalSelectionFeedback;
    QProgressBar* prgState;
    ScrolledWindow* m_subViewArea;
    QSize m_subViewSize;   // the size a sub-view is made with
    QWidget *m_frame1 = nullptr, *m_frame2 = nullptr;
    // The widths built (the German captions may have widened them); a scrolling sub-view widens
    // them for as long as it scrolls.
    int m_tabMainWidth = 0, m_frame1Width = 0, m_frame2Width = 0;
    QCheckBox *chkPhySelCompleteNewInstallation, *chkPhySelDeleteAllGroupAssignments, *chkPhySelDeleteAllScenes;
    QComboBox* cboPhySelStartAddress;
    QPushButton* cmdPhySelStart;
    QTreeWidget* lstPhySelView;
    QLabel* lblPhySelStatus;
    QCheckBox *chkRndAddrCompleteNewInstallation, *chkRndAddrDeleteAllGroupAssignments, *chkRndAddrDeleteAllScenes;
    QCheckBox* chkRndAddrOpticalFeedback = nullptr;
    QComboBox* cboRndAddrStartAddress;
    QPushButton* cmdRndAddrStart;
    QTreeWidget* lstRndAddrView;
    QLabel* lblRndAddrStatus;
    QComboBox* cboSingleAssignAddress;
    QPushButton* cmdSingleAssignStart;
    QPushButton* cmdChangeAddrStart;
    QComboBox* cboChangeAddrNewAddress;
    QCheckBox* chkChangeAddrOpticalSelectionFeedback;
    QTreeWidget* lstChangeAddrView;
    QLabel* lblChangeAddrStatus;
    QCheckBox *chkPowerSupplyUnit, *chkCountDALIDevices;
    QRadioButton *Option4, *Option5;
    QTableWidget *gridScenes, *gridGroups;
    QPushButton* cmdArchivOptions;
    QCheckBox* chkArchivOpticalSelectionFeedback;
    QProgressBar* prgArchiv;
    QWidget *m_phyOptions, *m_rndOptions;
    QTimer *timerWatchdog, *timerScanDevices, *timerPhySel, *timerRndAddr, *timerRndAddrFirmware, *timerChangeAddr;
    std::vector<QLabel*> m_infoLabels;   // the addressing pages' explanations
};

} // namespace tvk::dali
