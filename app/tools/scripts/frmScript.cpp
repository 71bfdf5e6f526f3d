#include "app/tools/scripts/frmScript.h"

#include "platform/forms/DecimalSeparator.h"

#include <algorithm>

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QPlainTextEdit>

#include "app/core/ToolWindows.h"
#include "app/core/clsCommon.h"
#include "app/core/modHighlight.h"
#include "app/tools/ToolControls.h"
#include "app/tools/scripts/IniProfile.h"
#include "app/tools/scripts/ScriptConversion.h"
#include "app/tools/scripts/ScriptDialogBase.h"
#include "app/tools/scripts/ScriptValues.h"
#include "platform/files/WholeFile.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/FileDialogs.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Twips.h"
#include "platform/wait/OffWindow.h"
#include "viewkit/ScrolledWindow.h"

namespace tvk::tools::scripts {

namespace {

frmScript::FileDialogHook& scriptFileHook()
{
    static frmScript::FileDialogHook hook;
    return hook;
}

frmScript::Clock& clock()
{
    static frmScript::Clock c;
    return c;
}

const QString kFont = QStringLiteral("Verdana");
constexpr int kFontSize = 10;
// What one step of the filling of the text box may take, and the text it puts in at least.
constexpr int kFillStepMs = 15;
constexpr qsizetype kFillPiece = 4096;

} // namespace

frmScript::FileDialogHook frmScript::setFileDialogHook(FileDialogHook hook)
{
    FileDialogHook previous = std::move(scriptFileHook());
    scriptFileHook() = std::move(hook);
    return previous;
}

frmScript::Clock frmScript::setClock(Clock c)
{
    Clock previous = std::move(clock());
    clock() = std::move(c);
    return previous;
}

frmScript::frmScript(QWidget* parent) : ToolWindow(parent)
{
    setObjectName(QLatin1String(app::ToolWindows::kScript));
    setWindowFlag(Qt::Window);
    QWidget* c = createContainer()->contents();
    m_labelKonvertieren = makeLabel(c, QStringLiteral("labelKonvertieren"),
                                    QStringLiteral("Konvertierung von Script Dateien (Version 3) in XML Script Dateien "
                                                   "(Version 4)"),
                                    120, 120, 8640, 285);
    m_labelKlemmen = makeLabel(c, QStringLiteral("labelKlemmen"), QStringLiteral("Klemmen:"), 120, 600, 1080, 285);
    m_cmdTSIOeffnen = makeButton(c, QStringLiteral("cmdTSIOeffnen"), QStringLiteral("Öffne Klemmen Script Datei V3 (*.tsi)"),
                                 1320, 540, 3660, 375);
    m_cmdTSISpeichern = makeButton(c, QStringLiteral("cmdTSISpeichern"),
                                   QStringLiteral("Speichere Klemmen Script Datei V4 (*.xml)"), 5100, 540, 3660, 375);
    m_labelKoppler = makeLabel(c, QStringLiteral("labelKoppler"), QStringLiteral("Koppler:"), 120, 1080, 1080, 285);
    m_cmdCSIOeffnen = makeButton(c, QStringLiteral("cmdCSIOeffnen"), QStringLiteral("Öffne Koppler Script Datei V3 (*.csi)"),
                                 1320, 1020, 3660, 375);
    m_cmdCSISpeichern = makeButton(c, QStringLiteral("cmdCSISpeichern"),
                                   QStringLiteral("Speichere Koppler Script Datei V4 (*.xml)"), 5100, 1020, 3660, 375);
    // A plain text box: it lays out a line when it is shown or changed, so a key costs the same
    // whatever number of lines follow it (a rich text box moves every line after it at each key).
    m_richtxtInit = forms::makeControl<QPlainTextEdit>(c, QStringLiteral("richtxtInit"), 120, 1560, 8640, 4440);
    // The text is coloured as XML line by line as it changes: a key typed colours its own line.
    QFont font(kFont);
    font.setPointSize(kFontSize);
    m_richtxtInit->setFont(font);
    new app::modHighlight::XmlHighlighter(m_richtxtInit->document());
    m_richtxtInit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The script is XML, read from left to right. Without a direction of its own a line takes the
    // direction of its first letter, and a line without one (an offset of digits, markup) sends
    // the search on through every line after it: at each key typed and for each piece filled in,
    // a cost that grew with the text after the cursor.
    QTextOption leftToRight = m_richtxtInit->document()->defaultTextOption();
    leftToRight.setTextDirection(Qt::LeftToRight);
    m_richtxtInit->document()->setDefaultTextOption(leftToRight);
    // Tab moves on from the script text, as from every other control: it types no tab.
    m_richtxtInit->setTabChangesFocus(true);
    m_cmdBeenden = makeButton(c, QStringLiteral("cmdBeenden"), QStringLiteral("&Beenden"), 7260, 6120, 1500, 375);
    // How far the text box is filled with a long conversion.
    m_fillProgress = forms::makeControl<QProgressBar>(c, QStringLiteral("prgFill"), 120, 6180, 6960, 255);
    m_fillProgress->setRange(0, 1000);
    m_fillProgress->setTextVisible(false);
    m_fillProgress->hide();
    // Where the bar stands when nothing is filled or saved: what the last save did.
    m_lblState = makeLabel(c, QStringLiteral("lblState"), QString(), 120, 6180, 6960, 255);
    m_fillTimer = new QTimer(this);
    m_fillTimer->setSingleShot(true);
    m_fillTimer->setInterval(0);
    connect(m_fillTimer, &QTimer::timeout, this, &frmScript::fillStep);
    resize(forms::twipsSize(9120, 7080));

    connect(m_cmdTSIOeffnen, &QPushButton::clicked, this, &frmScript::cmdTSIOeffnen_Click);
    connect(m_cmdCSIOeffnen, &QPushButton::clicked, this, &frmScript::cmdCSIOeffnen_Click);
    connect(m_cmdTSISpeichern, &QPushButton::clicked, this, &frmScript::cmdTSISpeichern_Click);
    connect(m_cmdCSISpeichern, &QPushButton::clicked, this, &frmScript::cmdCSISpeichern_Click);
    connect(m_cmdBeenden, &QPushButton::clicked, this, &frmScript::cmdBeenden_Click);

    if (english())
        InitLanguage();
    Load();
}

void frmScript::InitLanguage()
{
    m_labelKonvertieren->setText(QStringLiteral("Conversion of Script Files (Version 3) in XML Script Files (Version 4)"));
    m_labelKlemmen->setText(QStringLiteral("Terminal: "));
    m_cmdTSIOeffnen->setText(QStringLiteral("Open Terminal Script File V3 (*.tsi)"));
    m_cmdTSISpeichern->setText(QStringLiteral("Save Terminal Script File V4 (*.xml)"));
    m_labelKoppler->setText(QStringLiteral("Coupler: "));
    m_cmdCSIOeffnen->setText(QStringLiteral("Open Coupler Script File V3 (*.csi)"));
    m_cmdCSISpeichern->setText(QStringLiteral("Save Coupler Script File V4 (*.xml)"));
    m_cmdBeenden->setText(scriptString(502, "&Exit"));
}

void frmScript::Load()
{
    setWindowTitle(english() ? QStringLiteral("Conversion of script files in XML")
                             : QStringLiteral("Konvertierung von Script Dateien in XML"));
    container()->growToText();
    // The window takes in what grew (the German captions are longer), so nothing needs scrolling.
    int right = 0;
    int bottom = 0;
    if (container()->contentsExtent(right, bottom))
        resize(std::max(width(), forms::twipsToPixels(right + 360)), std::max(height(), forms::twipsToPixels(bottom + 360)));
    container()->fitToHost();
    container()->ArrangeConstituentControls();
}

QVariant frmScript::RefreshData(xml::Node& /*objDeviceNode*/, DevComPtr& /*objDevCom*/, QVariant& /*UserData*/)
{
    return {};
}

void frmScript::open(bool coupler)
{
    app::modHighlight::fInitHighlight();
    stopFill();
    m_richtxtInit->setPlainText(QStringLiteral(" "));
    const QString filter = coupler ? QStringLiteral("Coupler Script Ini(*.csi)") : QStringLiteral("Terminal Script Ini(*.tsi)");
    std::optional<QString> chosen;
    if (scriptFileHook()) {
        chosen = scriptFileHook()(false, filter);
    } else {
        // The shipped sample of the kind is offered beside the data folder it opens in.
        const QString kind = coupler ? QStringLiteral("Coupler") : QStringLiteral("Terminal");
        const QString shown = coupler ? lang::pick(languageId(), QStringLiteral("Koppler"), kind) : kind;
        const forms::DialogPlace samples{
            app::clsCommon::instance().PathFolderResCommon() + QStringLiteral("/Scripts/") + kind,
            shown + lang::pick(languageId(), QStringLiteral(" (Beispiele)"), QStringLiteral(" (samples)"))};
        const QString title = coupler ? lang::pick(languageId(), QStringLiteral("Koppler-Skriptdatei öffnen"),
                                                   QStringLiteral("Open Coupler Script File"))
                                      : lang::pick(languageId(), QStringLiteral("Klemmen-Skriptdatei öffnen"),
                                                   QStringLiteral("Open Terminal Script File"));
        const QString path = forms::getOpenFileName(this, title, filter, QString(), {samples});
        if (!path.isEmpty())
            chosen = path;
    }
    if (!chosen || chosen->isEmpty())
        return;
    m_iniPath = *chosen;
    const QString name = scriptName(m_iniPath);
    const QString stamp = buildStamp(clock() ? clock()() : QDateTime::currentDateTime(), forms::interfaceDateLocale(languageId()));
    // Reading and converting grow with the file: they run beside the window.
    QString why;
    QString converted;
    QString shown;
    const QString file = m_iniPath;
    m_lblState->clear();
    m_busy = true;
    wait::offWindowThread([&] {
        const IniProfile ini = IniProfile::fromFile(file, &why);
        if (why.isEmpty()) {
            converted = coupler ? convertCouplerScript(ini, name, stamp) : convertTerminalScript(ini, name, stamp);
            shown = shownText(converted);
        }
    });
    m_busy = false;
    if (!why.isEmpty()) {
        forms::MsgBox::show(this, why, QString(), forms::MsgBox::Icon::Critical);
        return;
    }
    m_converted = converted;
    startFill(shown);
}

bool frmScript::filling() const
{
    return m_fillTimer->isActive();
}

void frmScript::stopFill()
{
    m_fillTimer->stop();
    m_fillText.clear();
    m_fillAt = 0;
    showBar(false);
    m_richtxtInit->setReadOnly(false);
    m_richtxtInit->document()->setUndoRedoEnabled(true);
}

void frmScript::startFill(const QString& shown)
{
    m_fillTimer->stop();
    // The text as shownText gives it: a line of megabytes (one long offset) would be laid out and
    // coloured in one piece, at every key typed into it too, so the box shows it in lines of a
    // bounded length.
    m_fillText = shown;
    m_fillAt = 0;
    // The pieces put in are no edits to undo, and nothing is typed in between.
    m_richtxtInit->document()->setUndoRedoEnabled(false);
    m_richtxtInit->clear();
    m_richtxtInit->setReadOnly(true);
    m_fillProgress->setValue(0);
    fillStep();
}

void frmScript::fillStep()
{
    // Whole lines, so that each is coloured once as it comes in: as many as fit in a step.
    QElapsedTimer step;
    step.start();
    QTextCursor end(m_richtxtInit->document());
    end.movePosition(QTextCursor::End);
    const qsizetype size = m_fillText.size();
    while (m_fillAt < size) {
        qsizetype to = std::min(size, m_fillAt + kFillPiece);
        if (to < size) {
            const qsizetype lineEnd = m_fillText.indexOf(u'\n', to);
            to = lineEnd < 0 ? size : lineEnd + 1;
        }
        end.insertText(m_fillText.mid(m_fillAt, to - m_fillAt));
        m_fillAt = to;
        if (step.elapsed() >= kFillStepMs)
            break;
    }
    if (m_fillAt < size) {
        m_fillProgress->setValue(int(qint64(m_fillAt) * 1000 / size));
        showBar(true);
        m_fillTimer->start();
        return;
    }
    m_fillText.clear();
    showBar(false);
    m_richtxtInit->setReadOnly(false);
    m_richtxtInit->document()->setUndoRedoEnabled(true);
    m_richtxtInit->moveCursor(QTextCursor::Start);
}

void frmScript::showBar(bool shown)
{
    m_fillProgress->setVisible(shown);
    m_lblState->setVisible(!shown);
}

QString frmScript::saveTitle(const QString& filter) const
{
    return filter.startsWith(QLatin1String("Coupler"))
        ? lang::pick(languageId(), QStringLiteral("Koppler-Skriptdatei speichern"), QStringLiteral("Save Coupler Script File"))
        : lang::pick(languageId(), QStringLiteral("Klemmen-Skriptdatei speichern"), QStringLiteral("Save Terminal Script File"));
}

void frmScript::save(const QString& filter)
{
    std::optional<QString> chosen;
    if (scriptFileHook()) {
        chosen = scriptFileHook()(true, filter);
    } else {
        const QString path = forms::getSaveFileName(this, saveTitle(filter), QStringLiteral("*.xml"), filter,
                                                    QStringLiteral("xml"));
        if (!path.isEmpty())
            chosen = path;
    }
    if (!chosen || chosen->isEmpty())
        return;
    // A script is an XML file: a name without an extension gets ".xml", so that the script
    // choosers, which list "*.xml", show it.
    if (QFileInfo(*chosen).suffix().isEmpty())
        *chosen += QStringLiteral(".xml");
    m_savePath = *chosen;
    // The file grows with the script (a conversion of megabytes): it is written beside the window,
    // whole or not at all, while the bar shows that the save is under way.
    const QString text = m_converted;
    const QString path = m_savePath;
    QString why;
    bool saved = false;
    m_busy = true;
    m_lblState->clear();
    // A filling under way waits for the save: the bar is the save's meanwhile.
    const bool filling = m_fillTimer->isActive();
    m_fillTimer->stop();
    const int fillValue = m_fillProgress->value();
    m_fillProgress->setRange(0, 0);
    showBar(true);
    wait::offWindowThread([&] { saved = files::writeWholeFile(path, (text + kCrLf).toUtf8(), &why); });
    m_fillProgress->setRange(0, 1000);
    m_fillProgress->setValue(fillValue);
    showBar(filling);
    if (filling)
        m_fillTimer->start();
    m_busy = false;
    if (!saved) {
        forms::MsgBox::show(this, path + QStringLiteral(": ") + why, QString(), forms::MsgBox::Icon::Critical);
        return;
    }
    const QString said = lang::pick(languageId(), QStringLiteral("Gespeichert: %1"), QStringLiteral("Saved: %1"));
    m_lblState->setText(m_lblState->fontMetrics().elidedText(said.arg(QDir::toNativeSeparators(path)), Qt::ElideMiddle,
                                                             m_lblState->width()));
    m_lblState->setToolTip(said.arg(QDir::toNativeSeparators(path)));
}

void frmScript::cmdTSIOeffnen_Click()
{
    open(false);
}

void frmScript::cmdCSIOeffnen_Click()
{
    open(true);
}

void frmScript::cmdTSISpeichern_Click()
{
    save(QStringLiteral("Terminal script XML(*.xml)"));
}

void frmScript::cmdCSISpeichern_Click()
{
    save(QStringLiteral("Coupler script XML(*.xml)"));
}

void frmScript::cmdBeenden_Click()
{
    unload();
}

void frmScript::closeEvent(QCloseEvent* event)
{
    if (m_busy) {
        event->ignore();
        return;
    }
    ToolWindow::closeEvent(event);
}

void frmScript::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdBeenden_Click();
        return;
    }
    ToolWindow::keyPressEvent(event);
}

} // namespace tvk::tools::scripts
