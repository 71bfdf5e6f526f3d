#pragma once
// The view of the LON terminal: the terminal's identity and commands, the slot strip with the
// transfers into and out of its eight memory slots, the network-variable list with its in-place
// editors, the project, text and interface files, the log.
#include <functional>
#include <memory>
#include <QWidget>

#include "ext/lon/model/LonProject.h"
#include "ext/lon/model/SnvtList.h"
#include "ext/lon/protocol/LonRegisters.h"
#include "ext/lon/view/ViewPaths.h"
#include "viewkit/ViewBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTimer;

namespace tvk::lon {

class QT6251 : public ViewBase {
    Q_OBJECT
public:
    explicit QT6251(QWidget* parent = nullptr);
    ~QT6251() override;

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    // Chooses the file of an open or save dialog: (save, caption, filter) -> path, empty when
    // cancelled. Tests put their own in place of the system's dialogs.
    using FileChooser = std::function<QString(bool save, const QString& filter)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    const LonProject& project() const { return m_project; }
    const SnvtList& snvtList() const { return m_snvt; }
    const SlotTable& slotTable() const { return m_slots; }
    // Reads the slot table again (0, or why not) and shows it: a table not read is shown as not
    // known, with a way to read it again, and the failure is told, so a caller may go on without
    // looking at the result.
    int RefreshSlots();
    int selectedSlot() const { return m_selectedSlot; }
    bool transferBusy() const { return m_task.busy() || m_task.state() != 0; }
    QStringList logLines() const;

    // The question before the factory settings, naming what is lost.
    static QString factorySettingsQuestion();
    // What the log says when a download was taken and the slot table could not be read after it.
    static QString slotTableAfterDownloadText(int slot, int32_t languageId);
    // The code word left in R31 after its clearing failed (`code`): refused, it is still set; without
    // an answer, whether it was cleared is not known.
    static QString codeWordLeftText(int32_t code);

    // The log (flags: 0x0410 also shows the message box, 0x0001 with the error icon).
    void LogMessage(const QString& text, int flags = 0, bool stamped = true);

private:
    static QString hex2(int v) { return QString::asprintf("%.2X", v & 0xFF); }   // a byte in two hex digits

    void buildForm();
    void OnInitView();
    void EnableEditing(bool on);
    void showIdentity(const LonIdentity& id);
    // Logs the text of a view error; deviceCode, when the error ended a transfer, is the code of
    // its last write (a lost answer is told as such).
    void reportError(int code, bool errorIcon = false, int32_t deviceCode = 0);
    void connectionMessage(int code, bool errorIcon);
    void messageBox(const QString& text, bool errorIcon);
    bool refuseWhileBusy();
    bool online() const { return m_regs != nullptr; }

    // Slots and commands.
    void DrawSlots();
    void selectSlot(int delta);
    void runCommand(uint16_t command, uint16_t parameter, bool refreshAfter);
    // FACTORY SETTINGS: refused while a transfer runs, asked for first (the slots' projects are lost).
    void onFactorySettings();
    void onRead();
    void onWrite();
    void onTimer();
    void stopTransferUi();

    // Variables and project.
    void rebuildList();
    void AddNvItem(const NvRecord& record);
    void updateRow(int row);
    void updateCount();
    int currentRow() const;
    void onAdd();
    void onDelete();
    void BeginNvEdit(int row);
    // Ends the variable editor, taking what it holds; false, with the editor left open as typed and
    // the user told why, when its name cannot be kept (TypedName). The caller then stops.
    bool EndNvEdit();
    // Closes the variable editor without taking what it holds.
    void dropNvEdit();
    // Tells why the name in an editor cannot be kept, and true; false for a name that can.
    bool refuseName(QLineEdit* editor, const QString& field);
    void toggleNameEditor();
    void toggleModelEditor();
    // Closes the project name and model editors, taking what they hold; false as EndNvEdit.
    bool closeProjectEditors();
    void showProjectHeader();
    void onNew();
    void onOpen();
    void onSave();
    void onXif();
    void onHelp();
    void onAbout();

    QString typeText(const NvRecord& record) const;
    QString chooseFile(bool save, const QString& filter);
    bool eventFilter(QObject* watched, QEvent* event) override;

    ViewPaths m_paths;
    SnvtList m_snvt;
    LonProject m_project;
    std::unique_ptr<LonRegisters> m_regs;
    SlotTable m_slots;
    int m_selectedSlot = 0;
    uint16_t m_firmware = 0;
    TransferTask m_task;
    FileChooser m_chooseFile;

    QTimer* m_timer = nullptr;
    QListWidget* m_log = nullptr;
    QLabel* m_lblFirmware = nullptr;
    QLabel* m_lblProgId = nullptr;
    QLabel* m_lblNeuronId = nullptr;
    QWidget* m_slotPanel = nullptr;
    std::array<QLabel*, kSlotCount> m_slotIcons{};
    QLabel* m_lblSlot = nullptr;
    QPushButton* m_cmdRead = nullptr;
    QPushButton* m_cmdReadSlots = nullptr;
    QPushButton* m_cmdSetActive = nullptr;
    bool m_stepping = false;   // a step of the transfer is under way
    bool m_editing = false;   // the last EnableEditing
    QPushButton* m_cmdWrite = nullptr;
    QProgressBar* m_prgUpload = nullptr;
    QProgressBar* m_prgDownload = nullptr;
    QLabel* m_lblUpload = nullptr;
    QLabel* m_lblDownload = nullptr;
    QLabel* m_lblProjectName = nullptr;
    QLabel* m_lblPrefix = nullptr;
    QLabel* m_lblModel = nullptr;
    QTreeWidget* m_list = nullptr;
    QLabel* m_lblCount = nullptr;
    QLineEdit* m_edName = nullptr;
    QComboBox* m_cboType = nullptr;
    QComboBox* m_cboDir = nullptr;
    int m_editRow = -1;
    QLineEdit* m_edProjectName = nullptr;
    QComboBox* m_cboModel = nullptr;
};

} // namespace tvk::lon
