#include "app/tools/scripts/frmScriptInitTerm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

#include "app/core/ToolWindows.h"
#include "app/tools/ToolControls.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/paths/AppPaths.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/NumericEdit.h"
#include "platform/forms/SpinButton.h"
#include "viewkit/RegisterEntry.h"
#include "viewkit/ScrolledWindow.h"

namespace tvk::tools::scripts {

namespace {

// What the room of the terminals named grows beyond two lines, in twips (three more lines).
constexpr int kOtherTypesGrowth = 660;

} // namespace

frmScriptInitTerm::frmScriptInitTerm(QWidget* parent)
    : ScriptDialogBase(Kind{QStringLiteral("Frame1"), QStringLiteral("Scripts/Terminal"), paths::terminalScriptFolder(),
                            QStringLiteral("Terminal XML Script (*.xml)"), QStringLiteral("ScriptLog")},
                       parent)
{
    setObjectName(QLatin1String(app::ToolWindows::kScriptInitTerm));
    // Closing unloads the dialog; the next opening loads it anew and reads the type list again.
    setAttribute(Qt::WA_DeleteOnClose);
    // The settings hold five lines for the terminals the range leaves out (or goes into): the
    // shipped stations' ranges are named whole in either language, a longer one scrolls.
    buildCommon(4680 + kOtherTypesGrowth, 5220 + kOtherTypesGrowth);
    QWidget* c = container()->contents();
    m_frmSettings = makeFrame(c, QStringLiteral("frmSettings"), QStringLiteral("Einstellungen"), 120, 2040, 6720,
                               2520 + kOtherTypesGrowth);
    m_lblStartPos = makeLabel(m_frmSettings, QStringLiteral("lblStartPos"), QStringLiteral("Start Script mit der Klemme"),
                              240, 375, 3600, 285);
    m_fpStartPos = forms::makeControl<forms::NumericEdit>(m_frmSettings, QStringLiteral("fpStartPos"), 3960, 330, 900, 345);
    m_UpDownStartPos = forms::makeControl<forms::SpinButton>(m_frmSettings, QStringLiteral("UpDownStartPos"), 4860, 330,
                                                             255, 345);
    m_lblEndPos = makeLabel(m_frmSettings, QStringLiteral("lblEndPos"), QStringLiteral("Beende Script mit der Klemme"),
                            240, 795, 3600, 285);
    m_fpEndPos = forms::makeControl<forms::NumericEdit>(m_frmSettings, QStringLiteral("fpEndPos"), 3960, 750, 900, 345);
    m_UpDownEndPos = forms::makeControl<forms::SpinButton>(m_frmSettings, QStringLiteral("UpDownEndPos"), 4860, 750,
                                                           255, 345);
    m_chkResume = makeCheck(m_frmSettings, QStringLiteral("chkResume"), QStringLiteral("Bei Ignorieren fortsetzen"), 240,
                            1170, 4500);
    m_chkResume->setChecked(false);
    m_chkOtherTypes = makeCheck(m_frmSettings, QStringLiteral("chkOtherTypes"),
                                QStringLiteral("Auch Klemmen anderen Typs beschreiben"), 240, 1545, 6300);
    m_chkOtherTypes->setChecked(false);
    // What the range holds can take more lines than the room gives (up to 255 terminals named):
    // the text scrolls within its room, never cut off.
    auto* otherTypesRoom = forms::makeControl<QScrollArea>(m_frmSettings, QStringLiteral("scrOtherTypes"), 240, 1890,
                                                           6300, 570 + kOtherTypesGrowth);
    otherTypesRoom->setFrameShape(QFrame::NoFrame);
    otherTypesRoom->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    otherTypesRoom->setWidgetResizable(true);
    otherTypesRoom->setBackgroundRole(QPalette::Window);
    m_lblOtherTypes = new QLabel;
    m_lblOtherTypes->setObjectName(QStringLiteral("lblOtherTypes"));
    m_lblOtherTypes->setWordWrap(true);
    m_lblOtherTypes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    otherTypesRoom->setWidget(m_lblOtherTypes);
    // The room of the range text is a Tab stop (its text may scroll): it frames itself in the
    // highlight colour while it has the focus, as the script's boxes do.
    otherTypesRoom->setStyleSheet(QStringLiteral("QScrollArea#scrOtherTypes { border: 2px solid transparent; }"
                                                 " QScrollArea#scrOtherTypes:focus { border: 2px solid palette(highlight); }"));
    // Tab follows the layout, rows from top to bottom: the script, the settings, Start, the log, Exit.
    QWidget* order[] = {m_txtSelScript, m_cmdBrowse,     m_txtDesc,       m_fpStartPos, m_fpEndPos, m_chkResume,
                        m_chkOtherTypes, otherTypesRoom, m_cmdScriptStart, m_txtLogBox, m_cmdExit};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    m_UpDownStartPos->setBuddy(m_fpStartPos);
    m_UpDownEndPos->setBuddy(m_fpEndPos);
    m_fpStartPos->setRange(1, 1);
    m_fpEndPos->setRange(1, 1);
    m_UpDownStartPos->setRange(1, 1);
    m_UpDownEndPos->setRange(1, 1);
    m_fpStartPos->setValue(1);
    m_fpEndPos->setValue(1);
    // The range is taken as typed: Start refuses a position outside the station's by name.
    m_fpStartPos->keepTypedText();
    m_fpEndPos->keepTypedText();
    connect(m_fpEndPos, &forms::NumericEdit::valueChanged, this, [this] { fpEndPos_Change(); });
    connect(m_fpEndPos, &forms::NumericEdit::valueChanged, this, [this] { showOtherTypes(); });
    connect(m_fpStartPos, &forms::NumericEdit::valueChanged, this, [this] { showOtherTypes(); });
    connect(m_chkOtherTypes, &QCheckBox::toggled, this, [this] { showOtherTypes(); });
    setWindowTitle(english() ? QStringLiteral("Terminal Script-Init") : QStringLiteral("Klemmen Script Init"));
    if (english())
        InitLanguage();
    container()->ArrangeConstituentControls();
}

void frmScriptInitTerm::InitLanguage()
{
    initCommonLanguage();
    m_txtSelScript->setText(QStringLiteral("Script-file"));
    m_frmSettings->setTitle(QStringLiteral("Settings"));
    m_lblStartPos->setText(scriptString(745, "Start script with terminal"));
    m_lblEndPos->setText(scriptString(746, "End script with terminal"));
    m_chkResume->setText(QStringLiteral("Resume on ignore"));
    m_chkOtherTypes->setText(QStringLiteral("Write terminals of another type as well"));
    // The English form goes on after a mismatch it was told to ignore; the German one starts unticked.
    m_chkResume->setChecked(true);
}

void frmScriptInitTerm::loadOnce()
{
    setStatus(readTypeList(device(), m_types));
    const int last = defaultLastPosition(m_types);
    m_fpStartPos->setRange(1, last);
    m_fpStartPos->setValue(1);
    m_UpDownStartPos->setRange(1, last);
    m_UpDownEndPos->setRange(1, last);
    m_fpEndPos->setRange(1, last);
    m_fpEndPos->setValue(last);
    fpEndPos_Change();
}

void frmScriptInitTerm::fpEndPos_Change()
{
    // The start's arrows follow the end; what was typed into the start stays as typed (Start
    // refuses a start beyond the end, naming both).
    const int end = static_cast<int>(m_fpEndPos->value());
    m_UpDownStartPos->setMaximum(end);
    m_fpStartPos->setMaxValue(end);
}

std::optional<int> frmScriptInitTerm::positionEntry(forms::NumericEdit* field, const QString& name, qint64 last)
{
    const RegisterEntry entry = RegisterEntry::read(field->text(), EntryFormat::Decimal, EntryRange{1, last});
    if (entry.ok())
        return static_cast<int>(entry.value());
    log(entry.notTakenMessage(name, languageId()) + QStringLiteral("\r\n"));
    field->setFocus();
    field->selectAll();
    return std::nullopt;
}

std::function<bool(const LogSink&)> frmScriptInitTerm::prepareRun()
{
    const xml::Node script = scriptNode();
    DevComPtr dev = devCom();
    const TypeList types = m_types;
    // Each position within the station's range, then the start not beyond the end.
    const qint64 stationLast = m_fpEndPos->maxValue();
    const std::optional<int> last = positionEntry(m_fpEndPos, m_lblEndPos->text(), stationLast);
    if (!last)
        return {};
    const std::optional<int> first = positionEntry(m_fpStartPos, m_lblStartPos->text(), stationLast);
    if (!first)
        return {};
    if (*first > *last) {
        log(refusalText(orderReason(m_lblStartPos->text(), m_fpStartPos->text(), m_lblEndPos->text(),
                                    m_fpEndPos->text(), languageId()),
                        languageId())
            + QStringLiteral("\r\n"));
        m_fpStartPos->setFocus();
        m_fpStartPos->selectAll();
        return {};
    }
    // A script with an entry that cannot be written touches no terminal.
    if (!fCheckTerminalScript(script, [this](const QString& text) { log(text); }, languageId()))
        return {};
    TerminalRun run;
    run.firstPosition = *first;
    run.lastPosition = *last;
    run.resumeOnIgnore = m_chkResume->isChecked();
    run.scriptType = scriptTerminalType(script);
    run.otherTypesKept = m_chkOtherTypes->isChecked();
    run.codeWord = devcom::terminalCodeWord();
    run.languageId = languageId();
    auto outcome = std::make_shared<TerminalRunOutcome>();
    m_outcome = outcome;
    return [script, dev, types, run, outcome](const LogSink& log) {
        return fScriptInitTerminal(script, dev.get(), types, run, log, outcome.get());
    };
}

void frmScriptInitTerm::scriptChanged()
{
    showOtherTypes();
}

void frmScriptInitTerm::showOtherTypes()
{
    const std::optional<int> type = scriptTerminalType(scriptNode());
    const bool typed = static_cast<bool>(type);
    m_chkOtherTypes->setEnabled(typed);
    QString text;
    bool okFirst = false;
    bool okLast = false;
    const int first = m_fpStartPos->text().trimmed().toInt(&okFirst);
    const int last = m_fpEndPos->text().trimmed().toInt(&okLast);
    if (okFirst && okLast && typed) {
        const std::vector<int> others = otherTypePositions(m_types, first, last, *type);
        if (!others.empty())
            text = otherTypesText(m_types, others, *type, m_chkOtherTypes->isChecked(), languageId());
    } else if (okFirst && okLast && !scriptNode().isNull()) {
        // A script without a type goes into every intelligent terminal of the range: named before Start.
        text = untypedScriptText(m_types, intelligentPositions(m_types, first, last), languageId());
    }
    m_lblOtherTypes->setText(text);
}

void frmScriptInitTerm::afterRun(bool /*ok*/)
{
    // No reboot follows a terminal script, so the protection is set again here; the log tells what
    // became of it and the state the station is left in.
    const int32_t protection = service()->WriteProtectionReq(device(), -1);
    setStatus(protection);
    log(QStringLiteral("\r\n") + stepText(QStringLiteral("Set write protection"), protection, languageId()) + QStringLiteral("\r\n"));
    log(stationStateText(m_outcome.get(), protection, languageId()) + QStringLiteral("\r\n"));
}

} // namespace tvk::tools::scripts
