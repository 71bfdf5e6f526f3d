#include "app/tools/scripts/ScriptDialogBase.h"

#include <QCloseEvent>
#include <QFutureWatcher>
#include <QPointer>
#include <QProgressBar>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>

#include "app/core/AppStrings.h"
#include "app/core/ToolWindows.h"
#include "app/core/clsCommon.h"
#include "app/core/modLogger.h"
#include "app/tools/ToolControls.h"
#include "app/tools/scripts/ScriptValues.h"
#include "interfaces/DevErr.h"
#include "platform/forms/FileDialogs.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/LongWords.h"
#include "platform/forms/MsgBox.h"
#include "platform/wait/Beside.h"
#include "viewkit/ScrolledWindow.h"

namespace tvk::tools::scripts {

namespace {

ScriptDialogBase::FileDialogHook& dialogFileHook()
{
    static ScriptDialogBase::FileDialogHook hook;
    return hook;
}

} // namespace

QString scriptString(int id, const char* fallback)
{
    const QString t = app::appString(id);
    return t.isEmpty() ? QString::fromUtf8(fallback) : t;
}

ScriptDialogBase::FileDialogHook ScriptDialogBase::setFileDialogHook(FileDialogHook hook)
{
    FileDialogHook previous = std::move(dialogFileHook());
    dialogFileHook() = std::move(hook);
    return previous;
}

ScriptDialogBase::ScriptDialogBase(Kind kind, QWidget* parent) : ToolWindow(parent), m_kind(std::move(kind))
{
    setWindowFlag(Qt::Window);
}

ScriptDialogBase::~ScriptDialogBase()
{
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
    }
}

void ScriptDialogBase::buildCommon(int startTop, int logTop)
{
    QWidget* c = createContainer()->contents();
    m_frame = makeFrame(c, m_kind.frameName, QStringLiteral("Script"), 120, 120, 6720, 1800);
    m_txtSelScript = forms::makeControl<QLineEdit>(m_frame, QStringLiteral("txtSelScript"), 240, 360, 4680, 345);
    m_txtSelScript->setReadOnly(true);
    m_txtSelScript->setText(QStringLiteral("Script-Datei"));
    m_cmdBrowse = makeButton(m_frame, QStringLiteral("cmdBrowse"), QStringLiteral("Aus&wahl..."), 5040, 330, 1500, 405);
    m_txtDesc = forms::makeControl<QPlainTextEdit>(m_frame, QStringLiteral("txtDesc"), 240, 840, 6300, 840);
    m_txtDesc->setReadOnly(true);
    m_txtDesc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // While a chosen file is read, its progress stands where its description will.
    m_prgLoad = forms::makeControl<QProgressBar>(m_frame, QStringLiteral("prgLoad"), 240, 1132, 6300, 255);
    m_prgLoad->setRange(0, 0);
    m_prgLoad->setTextVisible(false);
    m_prgLoad->hide();

    m_cmdScriptStart = makeButton(c, QStringLiteral("cmdScriptStart"), QStringLiteral("St&art"), 120, startTop, 1500, 405);
    m_fraScriptLog = makeFrame(c, QStringLiteral("fraScriptLog"), m_kind.logCaption, 120, logTop, 6720, 3000);
    m_txtLogBox = forms::makeControl<QPlainTextEdit>(m_fraScriptLog, QStringLiteral("txtLogBox"), 120, 300, 6480, 2580);
    m_txtLogBox->setReadOnly(true);
    m_txtLogBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The read-only boxes are Tab stops: each frames itself in the highlight colour while it has the focus.
    for (QPlainTextEdit* box : {m_txtDesc, m_txtLogBox})
        box->setStyleSheet(QStringLiteral("#%1 { border: 2px solid palette(mid); } #%1:focus { border: 2px solid palette(highlight); }")
                               .arg(box->objectName()));
    m_cmdExit = makeButton(c, QStringLiteral("cmdExit"), QStringLiteral("&Beenden"), 5340, logTop + 3120, 1500, 405);

    connect(m_cmdBrowse, &QPushButton::clicked, this, &ScriptDialogBase::cmdBrowse_Click);
    connect(m_cmdScriptStart, &QPushButton::clicked, this, &ScriptDialogBase::cmdScriptStart_Click);
    connect(m_cmdExit, &QPushButton::clicked, this, &ScriptDialogBase::cmdExit_Click);
    resize(forms::twipsSize(7200, logTop + 3120 + 405 + 480));
}

void ScriptDialogBase::initCommonLanguage()
{
    m_txtSelScript->setEnabled(false);
    // The description stays enabled (it is read-only as in German): a disabled box could not be
    // scrolled past its first lines.
    m_txtDesc->clear();
    m_txtLogBox->clear();
    m_cmdBrowse->setText(scriptString(503, "&Select..."));
    m_cmdScriptStart->setText(scriptString(504, "St&art"));
    m_fraScriptLog->setTitle(scriptString(723, "Log"));
    m_cmdExit->setText(scriptString(502, "&Exit"));
}

QVariant ScriptDialogBase::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& /*UserData*/)
{
    keepRefreshArguments(objDeviceNode, objDevCom);
    if (!m_loaded) {
        m_loaded = true;
        loadOnce();
    }
    show();
    cmdBrowse_Click();
    // The window opens with the focus on what comes next: Start once a script is chosen (and read),
    // else Select, each with its mark (never on the frame around them, which shows nothing).
    QWidget* next = m_script && m_cmdScriptStart->isEnabled() ? m_cmdScriptStart : m_cmdBrowse;
    next->setFocus(Qt::TabFocusReason);
    m_focusStartWhenLoaded = isLoading();
    return {};
}

// The name a folder of scripts has in the side bar: the coupler's in the interface's language.
QString ScriptDialogBase::placeName(const QString& folder) const
{
    return folder == QLatin1String("Coupler") ? lang::pick(languageId(), QStringLiteral("Koppler"), folder) : folder;
}

bool ScriptDialogBase::fSelectScript(QString& path)
{
    const QString title = scriptString(742, "Select a script-file");
    const QString shipped = app::clsCommon::instance().PathFolderResCommon() + u'/' + m_kind.subFolder;
    QString folder = shipped;
    QList<forms::DialogPlace> places;
    if (!m_kind.userFolder.isEmpty()) {
        // The user's own scripts (the register export's) come first; the shipped samples stay a
        // click away. Both folders have one name, so the side bar names them by whose they are.
        QDir().mkpath(m_kind.userFolder);
        folder = m_kind.userFolder;
        const QString kind = placeName(QFileInfo(m_kind.subFolder).fileName());
        places = {{m_kind.userFolder, kind + lang::pick(languageId(), QStringLiteral(" (eigene)"), QStringLiteral(" (mine)"))},
                  {shipped, kind + lang::pick(languageId(), QStringLiteral(" (Beispiele)"), QStringLiteral(" (samples)"))}};
    } else {
        // The shipped scripts the choice opens in are a place of its side bar, named as such.
        places = {{shipped, placeName(QFileInfo(m_kind.subFolder).fileName())
                                + lang::pick(languageId(), QStringLiteral(" (Beispiele)"), QStringLiteral(" (samples)"))}};
    }
    // The kind's name and the patterns once: "Terminal XML Script (*.xml *.XML)".
    static const QRegularExpression pattern(QStringLiteral(R"(\s*\(?\*\.[A-Za-z]+\)?\s*$)"));
    const QString filter = QString(m_kind.filter).remove(pattern) + QStringLiteral(" (*.xml *.XML)");
    std::optional<QString> chosen;
    if (dialogFileHook()) {
        QStringList folders;
        for (const forms::DialogPlace& place : places)
            folders << place.folder;
        chosen = dialogFileHook()(title, folder, filter, folders);
    } else {
        forms::keepDialogsToThemselves();
        QFileDialog dialog(this, title, folder, filter);
        forms::prepareFileDialog(dialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("XML"));
        forms::setDialogPlaces(dialog, places);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    path.clear();
    if (!chosen || chosen->isEmpty())
        return true;   // cancelled
    if (QFileInfo(*chosen).suffix().toUpper() != QLatin1String("XML")) {
        forms::MsgBox::show(this, scriptString(743, "File is not a Script-file"), scriptString(744, "Script-Init"),
                            forms::MsgBox::Icon::Critical);
        return false;
    }
    path = *chosen;
    return true;
}

void ScriptDialogBase::dropScript()
{
    m_script = xml::Node();
    m_document.reset();
    m_txtDesc->clear();
    scriptChanged();
}

void ScriptDialogBase::cmdBrowse_Click()
{
    if (m_worker)
        return;
    m_focusStartWhenLoaded = false;
    QString path;
    const bool chosen = fSelectScript(path);
    // The script shown before, or one still being read, gives way to the choice (or to none).
    dropLoad();
    dropScript();
    if (!chosen) {
        m_txtSelScript->clear();
        return;
    }
    m_txtSelScript->setText(path);
    if (!path.isEmpty())
        startLoad(path);
}

QString ScriptDialogBase::shownDescription(const QString& description, int32_t languageId)
{
    if (description.size() <= kShownDescription)
        return description;
    qsizetype cut = kShownDescription;
    // Never between the two halves of a character.
    if (description.at(cut - 1).isHighSurrogate())
        --cut;
    const QString more = lang::pick(languageId, QStringLiteral("\n… (die Beschreibung geht um %1 Zeichen weiter, die hier nicht gezeigt werden)"),
                                    QStringLiteral("\n… (the description goes on for %1 more characters, not shown here)"));
    return description.left(cut) + more.arg(QLocale(lang::isEnglish(languageId) ? QLocale::English : QLocale::German).toString(description.size() - cut));
}

ScriptDialogBase::LoadedScript ScriptDialogBase::loadScript(const QString& path, int32_t languageId)
{
    LoadedScript loaded;
    auto document = std::make_shared<xml::Document>();
    if (!document->load(path)) {
        loaded.error = path + QStringLiteral(": ") + document->parseError().text();
        return loaded;
    }
    fGetScriptDesc(scriptElement(*document), loaded.description);
    loaded.description = shownDescription(loaded.description, languageId);
    loaded.document = std::move(document);
    return loaded;
}

void ScriptDialogBase::startLoad(const QString& path)
{
    auto* watcher = new QFutureWatcher<LoadedScript>(this);
    m_load = watcher;
    setLoading(true);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (m_load != watcher)
            return;   // let go of: another choice came after it
        m_load = nullptr;
        setLoading(false);
        finishLoad(watcher->result());
        emit loadFinished();
    });
    const int32_t language = languageId();
    watcher->setFuture(wait::startBeside<LoadedScript>([path, language] { return loadScript(path, language); }));
}

void ScriptDialogBase::finishLoad(const LoadedScript& loaded)
{
    if (!loaded.document) {
        m_txtLogBox->setPlainText(boundedLogText(loaded.error));
        return;
    }
    m_document = loaded.document;
    m_script = scriptElement(*m_document);
    // A description of one long word is broken anywhere: at word boundaries its layout grows with
    // the square of the word.
    forms::setWrappedPlainText(m_txtDesc, loaded.description);
    scriptChanged();
    // The window opened on this choice: the focus goes on to Start, unless the user moved it.
    if (m_focusStartWhenLoaded && m_script && focusWidget() == m_cmdBrowse)
        m_cmdScriptStart->setFocus(Qt::TabFocusReason);
    m_focusStartWhenLoaded = false;
}

void ScriptDialogBase::dropLoad()
{
    if (!m_load)
        return;
    m_load->deleteLater();
    m_load = nullptr;
    setLoading(false);
}

void ScriptDialogBase::setLoading(bool loading)
{
    m_prgLoad->setVisible(loading);
    m_txtDesc->setVisible(!loading);
    m_cmdScriptStart->setEnabled(!loading && !m_worker);
}

void ScriptDialogBase::cmdScriptStart_Click()
{
    if (m_worker || m_load)
        return;
    m_txtLogBox->clear();
    QCoreApplication::processEvents();
    const std::function<bool(const LogSink&)> run = prepareRun();
    if (!run) {
        // The dialog's own entries were refused (the log says why): nothing runs.
        emit runFinished(false);
        return;
    }
    if (m_script.isNull()) {
        // Nothing is shown, so nothing runs: the run's own abort line, and the coupler is not touched.
        run([this](const QString& text) { log(text); });
        emit runFinished(false);
        return;
    }
    m_status = service()->WriteProtectionReq(device(), 0);
    if (m_status != 0) {
        QString line = scriptString(401, "Error") + u' ' + scriptString(750, "Abolish protection");
        if (comErrAnswerLost(m_status)) {
            // The coupler may have lifted the protection all the same: it is set again, so that a
            // run that never started leaves no coupler open to writes, and the log says so.
            line += QStringLiteral(": ") + answerLostText(m_status, languageId());
            const int32_t closed = service()->WriteProtectionReq(device(), -1);
            line += QStringLiteral("\r\n") + stepText(QStringLiteral("Set write protection"), closed, languageId());
            line += QStringLiteral("\r\n") + stationStateText(nullptr, closed, languageId());
        }
        m_txtLogBox->setPlainText(line);
        emit runFinished(false);
        return;
    }
    setBusy(true);
    auto result = std::make_shared<bool>(false);
    QPointer<ScriptDialogBase> self(this);
    const LogSink sink = [self](const QString& text) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, text] {
                if (self)
                    self->log(text);
            },
            Qt::QueuedConnection);
    };
    m_worker = QThread::create([run, sink, result] { *result = run(sink); });
    connect(m_worker, &QThread::finished, this, [this, result] {
        // The log lines queued by the run come first.
        QCoreApplication::processEvents();
        m_worker->deleteLater();
        m_worker = nullptr;
        setBusy(false);
        afterRun(*result);
        emit runFinished(*result);
    });
    m_worker->start();
}

void ScriptDialogBase::cmdExit_Click()
{
    if (!m_worker)
        unload();
}

void ScriptDialogBase::closeEvent(QCloseEvent* event)
{
    if (m_worker) {
        event->ignore();
        return;
    }
    ToolWindow::closeEvent(event);
    // A file still being read is let go: the next opening chooses anew.
    if (event->isAccepted())
        dropLoad();
}

void ScriptDialogBase::setBusy(bool busy)
{
    if (busy)
        m_hourglass = std::make_unique<forms::Hourglass>();
    else
        m_hourglass.reset();
    m_cmdBrowse->setEnabled(!busy);
    m_cmdScriptStart->setEnabled(!busy);
    m_cmdExit->setEnabled(!busy);
}

QString ScriptDialogBase::boundedLogText(const QString& text)
{
    if (text.size() <= kLongestLogLine)
        return text;
    QStringList lines = text.split(QChar(13));
    for (QString& line : lines) {
        if (line.size() <= kLongestLogLine)
            continue;
        // Never between the two halves of a character.
        qsizetype head = kLongestLogLine / 2;
        if (line.at(head - 1).isHighSurrogate())
            --head;
        qsizetype tail = kLongestLogLine / 2;
        if (line.at(line.size() - tail).isLowSurrogate())
            --tail;
        line = line.left(head) + QStringLiteral(" … ") + line.right(tail);
    }
    return lines.join(QChar(13));
}

void ScriptDialogBase::log(const QString& text)
{
    app::modLogger::fWriteLog(m_txtLogBox, boundedLogText(text));
}

QString ScriptDialogBase::logText() const
{
    return m_txtLogBox->toPlainText();
}

} // namespace tvk::tools::scripts
