#pragma once
// The register documentation page, opened from the coupler's "Reports" folder: it lists the
// station's intelligent terminals (position and type, from the coupler's type list), lets the user
// choose one terminal, its channels (12 at most), its register pages (8 at most where the terminal
// has pages, else page 0), a register range and a description, reads those registers from the
// terminal (timer steps with a progress bar; Cancel stops the reading) and saves them as a terminal
// script through a save dialog. One channel gives a flat script that the terminal script run
// applies; several channels give the per-channel form, which the run only lists.
//
// Nothing is saved of a reading that failed or was cancelled; R4 and R31 of the terminal are set
// back on every path, a page closed while it reads included.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "viewkit/ViewBase.h"
#include "views/termhw/export/ExportReader.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace tvk::termhw {

class MyProgBar;

class ExportScript : public ViewBase {
    Q_OBJECT
public:
    explicit ExportScript(QWidget* parent = nullptr);
    ~ExportScript() override;

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    // The date and time of the script's comment (the current ones unless a test gives its own).
    using Clock = std::function<QDateTime()>;
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // The save dialog: the folder to start in and the filter; the chosen path, empty when the user
    // cancels. Tests answer it in place of the dialog.
    using FileChooser = std::function<QString(const QString& folder, const QString& filter)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    int32_t LanguageId() const { return m_languageId; }
    bool reading() const { return m_reader != nullptr; }

signals:
    // A reading ended: saved is true when a script file was written.
    void exportFinished(bool saved);

private:
    struct TerminalRow {
        int position = 0;
        int type = 0;
        QString name;
    };

    void buildForm();
    void InitLanguage();
    void readTerminalList();
    void onTerminalChosen();
    void updateExportButton();
    void setChoosing(bool enabled);
    void cmdExport_Click();
    void cmdCancel_Click();
    // A register of the range as typed into its field: a whole number of 0..63, or nothing after
    // the message that names the field (by its label) and the range.
    std::optional<int> typedRegister(QLineEdit* field, const QString& label);
    QString noFileWritten() const;
    void onStep();
    void finishReading(ExportReader::State state);
    void restoreFocusAfterExport();
    bool saveScript(const QString& text);
    QString chooseFile();
    void tell(const QString& text, bool problem);
    QString pick(const QString& german, const QString& english) const;
    QString boxTitle() const;

    int32_t m_languageId = 7;
    std::vector<TerminalRow> m_terminals;
    int m_channelCount = 0;
    int m_pageCount = 1;
    Clock m_clock;
    FileChooser m_chooseFile;
    std::unique_ptr<ExportReader> m_reader;
    bool m_perChannel = false;
    int m_exportedType = 0;   // the type of the terminal being exported
    QTimer m_timer;
    bool m_stepping = false;   // a step's request is under way
    // Where the focus stood when Export was pressed: it goes back there when the export ends, so that
    // the controls disabled meanwhile do not leave it on Cancel.
    QPointer<QWidget> m_focusBeforeExport;

    QLabel* m_valuePos = nullptr;
    QLabel* m_valueType = nullptr;
    QTreeWidget* m_lvwTerminals = nullptr;
    std::array<QCheckBox*, kExportMaxChannels> m_chkChannel{};
    std::array<QCheckBox*, kExportMaxPages> m_chkPage{};
    QLineEdit* m_txtFirstRegister = nullptr;
    QLineEdit* m_txtLastRegister = nullptr;
    QLineEdit* m_txtDesc = nullptr;
    MyProgBar* m_prgRead = nullptr;
    QLabel* m_lblState = nullptr;
    QPushButton* m_cmdExport = nullptr;
    QPushButton* m_cmdCancel = nullptr;
};

} // namespace tvk::termhw
