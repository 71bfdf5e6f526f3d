#pragma once
// The base of the two script dialogs (coupler and terminal): the script box (file field, description,
// file choice), Start, the log box and Exit. The file choice loads the script at once; Start lifts
// the coupler's write protection and runs the script on a worker thread, its log lines reaching the
// window as they are written, then hands over to the dialog's own end of a run.
//
// Start runs only the script the dialog shows: a cancelled or refused file choice, or a file that
// does not load, leaves no script behind.
//
// A chosen file is read and parsed beside the window (a script may be as large as any XML file the
// program reads), its progress shown in place of the description; Start waits for it. Another
// choice meanwhile, or closing the dialog, lets the reading go: what it read is dropped.
#include <functional>
#include <memory>
#include <optional>
#include <QString>
#include <QStringList>

#include "app/tools/ToolWindow.h"
#include "app/tools/scripts/modScript.h"

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QThread;
template <typename T>
class QFutureWatcher;

namespace tvk::forms {
class Hourglass;
}

namespace tvk::tools::scripts {

class ScriptDialogBase : public ToolWindow {
    Q_OBJECT
public:
    ~ScriptDialogBase() override;

    // The file choice in place of the window (tests): the chosen path, or nothing when cancelled.
    // `places` are the folders the choice offers beside the one it opens in (its side bar).
    using FileDialogHook = std::function<std::optional<QString>(const QString& title, const QString& folder,
                                                                const QString& filter, const QStringList& places)>;
    static FileDialogHook setFileDialogHook(FileDialogHook hook);

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    const xml::Node& scriptNode() const { return m_script; }
    int32_t statusWord() const { return m_status; }
    bool isRunning() const { return m_worker != nullptr; }
    // The most of a script's description the box shows: the box lays its text out on the window's
    // thread in time that grows with it (a description of 8 MB held the window 1 to 5 s), and a
    // description is read by a person. A longer one is shown as far as that, with a line that says
    // how much more the script holds.
    static constexpr qsizetype kShownDescription = 131072;
    // The description as the box shows it (see kShownDescription), in the interface's language.
    static QString shownDescription(const QString& description, int32_t languageId);
    // The longest line the log box takes whole. A run's lines quote the script's own texts (a
    // value refused, a register's description), and the box lays a line out whole on the window's
    // thread, each time it is trimmed too (a value of 4 MB held the window 6 to 7.5 s): a longer
    // line keeps its first and its last kLongestLogLine / 2 characters, joined by " … ".
    static constexpr qsizetype kLongestLogLine = 1024;
    // The text with each line (ended by CR) longer than kLongestLogLine cut so.
    static QString boundedLogText(const QString& text);

    // Whether a chosen file is still being read.
    bool isLoading() const { return m_load != nullptr; }
    // The log box's text, line breaks as "\n".
    QString logText() const;

    void cmdBrowse_Click();
    void cmdScriptStart_Click();
    void cmdExit_Click();

signals:
    // A run (or a Start that found nothing to run) ended; ok as the run returned it.
    void runFinished(bool ok);
    // A chosen file was read (or refused); the script shown is the one it holds, if any.
    void loadFinished();

protected:
    struct Kind {
        QString frameName;       // "Frame2" (coupler) or "Frame1" (terminal)
        QString subFolder;       // the shipped scripts, below the common resource folder
        // The folder the program's own exports of this kind go to (empty: none). When set, the
        // file choice opens there and offers the shipped scripts beside it.
        QString userFolder;
        QString filter;          // the file choice's filter entry
        QString logCaption;      // German caption of the log frame
    };
    ScriptDialogBase(Kind kind, QWidget* parent);

    // Builds the common controls; the script box at the top, the rest from logTop down.
    void buildCommon(int startTop, int logTop);
    // English captions shared by both dialogs.
    void initCommonLanguage();

    // Called once by the first RefreshData, before the file choice (the terminal dialog reads its
    // type list there).
    virtual void loadOnce() {}
    // The run itself, on the worker thread: only what it is given and the device object. An empty
    // function when the dialog's entries or the script's are refused: nothing runs and the
    // protection stays.
    virtual std::function<bool(const LogSink&)> prepareRun() = 0;
    // After the run, on the window's thread.
    virtual void afterRun(bool ok) = 0;
    // The script shown changed (loaded, or dropped).
    virtual void scriptChanged() {}

    void log(const QString& text);
    IHvDeviceObj* device() const { return devCom().get(); }
    void setStatus(int32_t status) { m_status = status; }

    void closeEvent(QCloseEvent* event) override;

    QGroupBox* m_frame = nullptr;
    QLineEdit* m_txtSelScript = nullptr;
    QPlainTextEdit* m_txtDesc = nullptr;
    QPushButton* m_cmdBrowse = nullptr;
    QPushButton* m_cmdScriptStart = nullptr;
    QGroupBox* m_fraScriptLog = nullptr;
    QPlainTextEdit* m_txtLogBox = nullptr;
    QPushButton* m_cmdExit = nullptr;

private:
    // What the reading of a file beside the window gives the window.
    struct LoadedScript {
        std::shared_ptr<xml::Document> document;   // null when the file did not load
        QString error;                             // why, with the file's name
        QString description;
    };
    static LoadedScript loadScript(const QString& path, int32_t languageId);
    void startLoad(const QString& path);
    void finishLoad(const LoadedScript& loaded);
    // Lets a reading under way go (its result is dropped).
    void dropLoad();
    void setLoading(bool loading);

    bool fSelectScript(QString& path);
    QString placeName(const QString& folder) const;
    void dropScript();
    void setBusy(bool busy);

    Kind m_kind;
    bool m_loaded = false;
    std::shared_ptr<xml::Document> m_document;
    xml::Node m_script;
    int32_t m_status = 0;
    QThread* m_worker = nullptr;
    std::unique_ptr<forms::Hourglass> m_hourglass;
    QProgressBar* m_prgLoad = nullptr;
    QFutureWatcher<LoadedScript>* m_load = nullptr;
    bool m_focusStartWhenLoaded = false;
};

// The English text of a program string id, or the fallback.
QString scriptString(int id, const char* fallback);

// Registers the coupler and terminal script dialogs and the script conversion as tool windows.
void registerScriptTools();
void unregisterScriptTools();

} // namespace tvk::tools::scripts
