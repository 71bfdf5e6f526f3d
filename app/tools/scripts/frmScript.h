#pragma once
// The conversion of old INI register scripts (terminal "*.tsi", coupler "*.csi") into XML scripts.
// Opening a file converts it at once and shows the result coloured as XML (each line coloured as it
// changes, so typing into a long result costs what typing into a short one does); a save button writes
// the text of the last conversion, whichever kind it was, to an XML file. It never touches a device.
// Reading and converting a file (up to 16 MB) run beside the window; the text box is filled and
// coloured in steps of a few milliseconds each, with their progress shown, and can be typed into once
// it holds the whole text. A line longer than kLongestShownLine is shown in several (the saved file
// keeps it whole). A save writes beside the window as well, its progress shown; the file is
// replaced whole or not at all, and the window says which: the file saved, or a box with why not.
#include <functional>
#include <optional>
#include <QDateTime>
#include <QString>

#include "app/tools/ToolWindow.h"

class QCloseEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QPlainTextEdit;

namespace tvk::tools::scripts {

class frmScript : public ToolWindow {
    Q_OBJECT
public:
    explicit frmScript(QWidget* parent = nullptr);

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    // The file choices in place of the windows (tests): save is true for the save dialog; the chosen
    // path or nothing when cancelled.
    using FileDialogHook = std::function<std::optional<QString>(bool save, const QString& filter)>;
    static FileDialogHook setFileDialogHook(FileDialogHook hook);
    // The clock of the build stamp (tests fix it); an empty function restores the system clock.
    using Clock = std::function<QDateTime()>;
    static Clock setClock(Clock clock);

    // Clears the caption and fits the controls.
    void Load();

    QString convertedText() const { return m_converted; }
    // Whether the text box is still being filled with the last conversion.
    bool filling() const;
    // Whether a file is being read and converted, or saved.
    bool busy() const { return m_busy; }

    void cmdTSIOeffnen_Click();
    void cmdCSIOeffnen_Click();
    void cmdTSISpeichern_Click();
    void cmdCSISpeichern_Click();
    void cmdBeenden_Click();

protected:
    // Esc closes the window, as Exit does.
    void keyPressEvent(QKeyEvent* event) override;
    // The window stays while a file is read or saved, so that the outcome has a window to be told in.
    void closeEvent(QCloseEvent* event) override;

private:
    void InitLanguage();
    void open(bool coupler);
    void save(const QString& filter);
    QString saveTitle(const QString& filter) const;
    // Fills the text box with the conversion, a step at a time.
    void startFill(const QString& shown);
    void fillStep();
    // Ends a filling under way (another file is opened): the box takes keys again.
    void stopFill();
    // The bar (a filling or a save under way) or, in its place, what the last save did.
    void showBar(bool shown);

    QString m_iniPath;
    QString m_converted;
    QString m_savePath;
    QLabel* m_labelKonvertieren = nullptr;
    QLabel* m_labelKlemmen = nullptr;
    QLabel* m_labelKoppler = nullptr;
    QPushButton* m_cmdTSIOeffnen = nullptr;
    QPushButton* m_cmdTSISpeichern = nullptr;
    QPushButton* m_cmdCSIOeffnen = nullptr;
    QPushButton* m_cmdCSISpeichern = nullptr;
    QPushButton* m_cmdBeenden = nullptr;
    QPlainTextEdit* m_richtxtInit = nullptr;
    QProgressBar* m_fillProgress = nullptr;
    QLabel* m_lblState = nullptr;   // the outcome of the last save
    bool m_busy = false;
    QTimer* m_fillTimer = nullptr;
    QString m_fillText;       // the conversion as the box holds it (lines ended by "\n")
    qsizetype m_fillAt = 0;   // what of it the box holds
};

} // namespace tvk::tools::scripts
