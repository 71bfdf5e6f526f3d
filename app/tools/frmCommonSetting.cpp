/*
 * Moves the coupler's common settings between its registers and the controls on six tab pages. On
 * the way in, RefreshData chooses the pages for the model, ReadRegisters fills m_image, and
 * DataToView decodes it into the controls. On the way out, cmdApply_Click lets ViewToData collect
 * the controls, encodes them over m_snapshot and writes the result between the protection steps.
 * The snapshot holds the registers as last read: it is the base for encoding, the source for
 * hidden pages and the measure of what changed. ReadRegisters overwrites both arrays, so whatever
 * compares them has to come first.
 */
#include "app/tools/frmCommonSetting.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "app/core/AppStrings.h"
#include "app/tools/ToolControls.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/NumericEdit.h"
#include "platform/forms/Twips.h"
#include "viewkit/Captions.h"
#include "viewkit/EntrySnapshot.h"
#include "viewkit/ScrolledWindow.h"

namespace tvk::tools {

using forms::controlName;

namespace {

// One captioned control: the base of its object name, its German text, and the id of the text that
// InitLanguage puts in its place for English.
struct FlagText {
    const char* name;
    const char* german;
    int id;
};

// The position in this table is the index into the flags array of an image's settings, for showing
// as well as for collecting. Changing the order here would tie a caption to another flag. The text
// ids are listed one by one because they are not consecutive: 906 is followed by 908.
const FlagText kImageFlags[8] = {
    {"chkActivateImage", "Prozeßabbild aktiv", 900},
    {"chkAutoconfiguration", "Auto-Konfiguration", 901},
    {"chkEvaluation", "Auswertung komplexe Klemmen", 902},
    {"chkMotorola", "Motorola (Komplexe Kl.)", 903},
    {"chkMotorolaDigitalQT", "Motorola-Format (Digitale Kl.)", 904},
    {"chkWordAlignment", "Word Alignment", 905},
    {"chkInputSynch", "Eingangsabbild freilaufend", 906},
    {"chkOutputSynch", "Ausgangsabbild freilaufend", 908},
};

// The position is the reaction code: InitControls stores button j under key j, so choosing the
// third button gives fieldbusReaction 2.
const FlagText kFieldbusOptions[3] = {
    {"radStopCycle", "Klemmenbuszyklus verlassen", 911},
    {"radOutputDefault", "Ausgänge rücksetzen", 912},
    {"radOutputNoChange", "Ausgänge unverändert", 913},
};

const FlagText kYbusOptions[3] = {
    {"radStopDataTransfer", "Datenaustausch verlassen", 914},
    {"radInputDefault", "Eingänge rücksetzen", 915},
    {"radInputNoChange", "Eingänge unverändert", 916},
};

// Decodes UTF-8, whatever the name says: the German captions hold umlauts and a sharp s, each of
// which would come out as two characters if the bytes were read as Latin-1.
QString latin(const char* text) { return QString::fromUtf8(text); }

// The field itself lets odd numbers through; the check against the register's 16 bits comes later,
// in ViewToData through takeEntry.
forms::NumericEdit* makeNumber(QWidget* parent, const QString& name, int left, int top, int width)
{
    auto* e = forms::makeControl<forms::NumericEdit>(parent, name, left, top, width, 315);
    // Wide limits, so that "-1" or "70000" stay as typed and Apply refuses them by name.
    e->setRange(INT32_MIN, INT32_MAX);
    e->keepTypedText();
    return e;
}

} // namespace

// The controls are built with German captions first, and InitLanguage then finds them by object
// name to replace the texts. It therefore has to run after InitControls.
frmCommonSetting::frmCommonSetting(QWidget* parent) : ToolWindow(parent)
{
    setObjectName(QStringLiteral("frmCommonSetting"));
    setWindowTitle(english() ? QStringLiteral("Common: Settings") : QStringLiteral("Allgemein: Einstellungen"));
    createContainer();
    InitControls();
    if (english())
        InitLanguage();
    resize(forms::twipsSize(9000, 7050));
}

// Builds the four process-image pages in a loop and the other two singly. Their order fixes the
// tab indices that other methods rely on: 0 to 3 for the images, 4 for the PLC interface, 5 for
// the Y-bus. The object names matter too, since InitLanguage and ViewToData look controls up by
// them.
void frmCommonSetting::InitControls()
{
    QWidget* c = contents();
    QGroupBox* frame7 = makeFrame(c, QStringLiteral("Frame7"), QString(), 120, 60, 8400, 600);
    makeLabel(frame7, QStringLiteral("lblType"), QStringLiteral("Type:"), 240, 220, 900, 285);
    m_valueType = makeLabel(frame7, QStringLiteral("lblValueType"), QStringLiteral("ValueType"), 1200, 220, 7000, 285);

    m_tabs = forms::makeControl<QTabWidget>(c, QStringLiteral("SSTab1"), 120, 780, 8400, 4250);
    for (int k = 0; k < 4; ++k) {
        auto* page = new QWidget;
        page->setObjectName(controlName(QStringLiteral("tabProcData"), k));
        m_tabs->addTab(page, QStringLiteral("ProcData%1").arg(k + 1));
        QGroupBox* flags = makeFrame(page, controlName(QStringLiteral("fraImageDesc"), k), QString(), 120, 120, 4000, 3500);
        // Eight boxes below each other in steps of 390 twips: the first at 240, the last at 240 +
        // 7 * 390 = 2970, still inside the frame's height of 3500.
        for (int b = 0; b < 8; ++b)
            m_imageFlags[static_cast<size_t>(k)][static_cast<size_t>(b)] =
                makeCheck(flags, controlName(latin(kImageFlags[b].name), k), latin(kImageFlags[b].german), 150,
                          240 + b * 390, 3760);
        QGroupBox* fieldbus = makeFrame(page, controlName(QStringLiteral("fraFieldbusError"), k),
                                        QStringLiteral(" Reaktion Feldbusfehler "), 4260, 120, 3900, 1600);
        QGroupBox* ybus = makeFrame(page, controlName(QStringLiteral("fraTerminalbusError"), k),
                                    QStringLiteral(" Reaktion Klemmenbusfehler "), 4260, 1900, 3900, 1600);
        // Both groups use the same three rows, at 380, 770 and 1160 twips. Each group has a frame
        // of its own as parent, so the radio buttons of one do not clear those of the other.
        for (int j = 0; j < 3; ++j) {
            m_fieldbus[static_cast<size_t>(k)][j] = makeRadio(fieldbus, controlName(latin(kFieldbusOptions[j].name), k),
                                                              latin(kFieldbusOptions[j].german), 150, 380 + j * 390, 3600);
            m_ybus[static_cast<size_t>(k)][j] = makeRadio(ybus, controlName(latin(kYbusOptions[j].name), k),
                                                          latin(kYbusOptions[j].german), 150, 380 + j * 390, 3600);
        }
    }

    auto* plc = new QWidget;
    plc->setObjectName(QStringLiteral("tabPlcInterface"));
    m_tabs->addTab(plc, QStringLiteral("SPS Interface"));
    QGroupBox* frame4 = makeFrame(plc, QStringLiteral("Frame4"), QStringLiteral(" Prozeßabbild-Offset "), 120, 120, 4000, 1600);
    makeLabel(frame4, QStringLiteral("lblMasterSlave"), QStringLiteral("Master-Slave"), 150, 420, 1600, 285);
    m_masterSlave = makeNumber(frame4, QStringLiteral("fpMasterSlave"), 1900, 390, 1500);
    makeLabel(frame4, QStringLiteral("lblSlaveMaster"), QStringLiteral("Slave-Master"), 150, 940, 1600, 285);
    m_slaveMaster = makeNumber(frame4, QStringLiteral("fpSlaveMaster"), 1900, 910, 1500);
    QGroupBox* frame1 = makeFrame(plc, QStringLiteral("Frame1"), QString(), 120, 1900, 4000, 700);
    m_sps = makeCheck(frame1, QStringLiteral("chkSPSInterface"), QStringLiteral("SPS-Interface"), 150, 240, 3300);
    QGroupBox* frame2 = makeFrame(plc, QStringLiteral("Frame2"), QStringLiteral("Diagnosemeldung über "), 4260, 120, 3900, 1600);
    // The map's keys are the channel codes themselves. Code 2 has no button, which is why the keys
    // run 0, 1, 3 and why the collection is a map and not an array.
    m_events[0] = makeRadio(frame2, controlName(QStringLiteral("radEvents"), 0), QStringLiteral("Feldbusspezifischer Kanal"),
                            150, 380, 3600);
    m_events[1] = makeRadio(frame2, controlName(QStringLiteral("radEvents"), 1), QStringLiteral("Diagose Interface"), 150,
                            770, 3600);
    m_events[3] = makeRadio(frame2, controlName(QStringLiteral("radEvents"), 3), QStringLiteral("Zyklisches Interface"),
                            150, 1160, 3600);
    // Code 3 can be shown when the coupler reports it, but the user cannot choose it here.
    m_events[3]->setEnabled(false);

    auto* ybus = new QWidget;
    ybus->setObjectName(QStringLiteral("tabYBus"));
    m_tabs->addTab(ybus, QStringLiteral("Y-Bus"));
    QGroupBox* frame3 = makeFrame(ybus, QStringLiteral("Frame3"), QString(), 120, 120, 4000, 1600);
    m_autoReset = makeCheck(frame3, QStringLiteral("chkAutoReset"), QStringLiteral("Auto-Reset"), 150, 300, 3300);
    m_diagnostics = makeCheck(frame3, QStringLiteral("chkDiagnostics"), QStringLiteral("Gerätediagnose"), 150, 690, 3300);
    m_diagnosticsDig = makeCheck(frame3, QStringLiteral("chkDiagnosticsDigTerm"), QStringLiteral("Diagnose im Prozessabbild"),
                                 150, 1080, 3300);
    QGroupBox* frame5 = makeFrame(ybus, QStringLiteral("Frame5"), QString(), 4260, 120, 3900, 1600);
    // ViewToData finds these labels by name to quote their captions when an entry is refused, so a
    // renamed label must be renamed there as well.
    for (int i = 0; i < 2; ++i) {
        makeLabel(frame5, controlName(QStringLiteral("lblWaitAfterSYNC"), i), QStringLiteral("Wartezeit nach SYNC_%1").arg(i),
                  150, 420 + i * 520, 2500, 285);
        m_wait[static_cast<size_t>(i)] = makeNumber(frame5, controlName(QStringLiteral("fpWaitValue"), i), 2750, 390 + i * 520, 1000);
    }
    QGroupBox* frame6 = makeFrame(ybus, QStringLiteral("Frame6"), QString(), 120, 1900, 4000, 700);
    m_oldTermConfig = makeCheck(frame6, QStringLiteral("chkOldTermConfig"), QStringLiteral("Alte Klemmen Konfiguration"),
                                150, 240, 3300);

    createStateLine(c, 120, 5100, 8400, 1080);
    m_apply = makeButton(c, QStringLiteral("cmdApply"), QStringLiteral("&Übernehmen"), 5875, 6240);
    QPushButton* cancel = makeButton(c, QStringLiteral("cmdCancel"), QStringLiteral("&Abbrechen"), 7220, 6240);
    connect(m_apply, &QPushButton::clicked, this, &frmCommonSetting::cmdApply_Click);
    connect(cancel, &QPushButton::clicked, this, &frmCommonSetting::cmdCancel_Click);
    createContainer()->ArrangeConstituentControls();
}

// Gathers pairs of object name and text id first and sets the captions in one loop at the end.
// Controls that exist once per image page are listed four times, with the page number k worked
// into the name.
void frmCommonSetting::InitLanguage()
{
    std::vector<std::pair<QString, int>> captions;
    for (int k = 0; k < 4; ++k) {
        for (const FlagText& f : kImageFlags)
            captions.emplace_back(controlName(latin(f.name), k), f.id);
        captions.emplace_back(controlName(QStringLiteral("fraFieldbusError"), k), 909);
        captions.emplace_back(controlName(QStringLiteral("fraTerminalbusError"), k), 910);
        for (const FlagText& f : kFieldbusOptions)
            captions.emplace_back(controlName(latin(f.name), k), f.id);
        for (const FlagText& f : kYbusOptions)
            captions.emplace_back(controlName(latin(f.name), k), f.id);
    }
    const std::pair<const char*, int> rest[] = {
        {"Frame2", 926}, {"radEvents_0", 927}, {"radEvents_1", 928}, {"radEvents_3", 929}, {"Frame4", 930},
        {"chkDiagnostics", 921}, {"chkDiagnosticsDigTerm", 922}, {"lblWaitAfterSYNC_0", 923},
        {"lblWaitAfterSYNC_1", 924}, {"chkOldTermConfig", 925}, {"cmdApply", 500}, {"cmdCancel", 501}};
    for (const auto& [name, id] : rest)
        captions.emplace_back(QString::fromLatin1(name), id);
    for (const auto& [name, id] : captions)
        setCaption(this, name, app::appString(id));
}

// Works from the model name alone and touches no member. A name such as "hv3850-x" is cut and
// raised to "HV3850", which gives the captions DP and FMS with the last two pages hidden. A model
// not listed, or an empty name, keeps the four ProcData pages. The first page is shown in each
// layout, and RefreshData relies on that when it brings page 0 to the front.
frmCommonSetting::PageLayout frmCommonSetting::pageLayout(const QString& model)
{
    PageLayout layout{{QStringLiteral("ProcData1"), QStringLiteral("ProcData2"), QStringLiteral("ProcData3"),
                       QStringLiteral("ProcData4")},
                      {true, true, true, true}};
    const QString m = model.left(6).toUpper();
    if (m == QLatin1String("HV3550") || m == QLatin1String("HV3580") || m == QLatin1String("HV3850")
        || m == QLatin1String("HV3880")) {
        layout.captions = {QStringLiteral("DP"), QStringLiteral("FMS"), QString(), QString()};
        layout.shown = {true, true, false, false};
    } else if (m == QLatin1String("NW3850")) {
        layout.captions = {QStringLiteral("DP"), QStringLiteral("DP V1"), QStringLiteral("PLC"), QStringLiteral("PLC->DP")};
    } else if (m == QLatin1String("HV4550") || m == QLatin1String("HV4580") || m == QLatin1String("HV8550")) {
        layout.captions = {QStringLiteral("ProcData1"), QString(), QString(), QString()};
        layout.shown = {true, false, false, false};
    }
    return layout;
}

// The page layout is set before the registers are read, because ViewToData later asks the tabs
// themselves which images the model uses.
QVariant frmCommonSetting::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant&)
{
    keepRefreshArguments(objDeviceNode, objDevCom);
    const QString model = objDeviceNode.attribute(QStringLiteral("Name"));
    m_valueType->setText(model);
    const PageLayout layout = pageLayout(model);
    for (int k = 0; k < 4; ++k) {
        m_tabs->setTabText(k, layout.captions[static_cast<size_t>(k)]);
        // A page the model does not use is reached by no key either: the tab bar's arrow keys and
        // Ctrl+Tab pass over disabled tabs only, hidden ones they would select.
        m_tabs->setTabVisible(k, layout.shown[static_cast<size_t>(k)]);
        m_tabs->setTabEnabled(k, layout.shown[static_cast<size_t>(k)]);
    }
    stopAwaitingAnswer();
    clearState();
    ReadRegisters();
    DataToView();
    // The front page is reset here and not in showSettings, so a new device starts on the first
    // page while a read after Apply leaves the user's page alone.
    m_tabs->setCurrentIndex(0);
    return {};
}

// Image and snapshot are equal after each call, and the controls are enabled only if the read
// succeeded. The snapshot must stay untouched until the next read, since encoding and the
// comparison for the reboot question depend on it.
void frmCommonSetting::ReadRegisters()
{
    m_read = readCouplerBlock(CommonSettingsRules::kTable, CommonSettingsRules::kCount, m_image.data());
    m_snapshot = m_image;
    m_tabs->setEnabled(m_read);
    m_apply->setEnabled(m_read);
}

void frmCommonSetting::DataToView()
{
    // Settings not read are no device's: no box ticked, no option chosen, no number shown.
    if (!m_read) {
        showNotRead(m_tabs);
        return;
    }
    showSettings(CommonSettingsRules::decode(m_image));
}

// Sets the controls from a settings structure and reads no member arrays, so it serves for decoded
// registers as well as for the user's own entries after a write that did not happen.
void frmCommonSetting::showSettings(const CommonSettings& s)
{
    m_sps->setChecked(s.plcInterface);
    // Code 4 selects no option, so that Apply keeps it unless the user picks one.
    selectOption(m_events, s.diagnosticChannel);
    m_autoReset->setChecked(s.autoReset);
    m_diagnostics->setChecked(s.deviceDiagnostics);
    m_diagnosticsDig->setChecked(s.diagnosticsInImage);
    m_masterSlave->setValue(s.masterSlave);
    m_slaveMaster->setValue(s.slaveMaster);
    m_wait[0]->setValue(s.waitAfterSync0);
    m_wait[1]->setValue(s.waitAfterSync1);
    m_oldTermConfig->setChecked(s.oldTerminalConfiguration);
    for (size_t k = 0; k < 4; ++k) {
        for (size_t b = 0; b < 8; ++b)
            m_imageFlags[k][b]->setChecked(s.images[k].flags[b]);
        selectOption(m_fieldbus[k], s.images[k].fieldbusReaction);
        selectOption(m_ybus[k], s.images[k].ybusReaction);
    }
    // The page in front stays in front: a read after Apply shows the values where the user was.
    m_events[3]->setEnabled(false);
}

// Collects the controls into a settings structure without changing m_image or m_snapshot, so a
// refused entry leaves the view's data as it was. Numbers are checked first, then boxes and
// options are taken over, and hidden pages are filled from the snapshot.
std::optional<CommonSettings> frmCommonSetting::ViewToData()
{
    // R7..R10 first: an entry that does not fit its register ends the Apply before anything else.
    const std::pair<forms::NumericEdit*, const char*> numbers[] = {
        {m_masterSlave, "lblMasterSlave"}, {m_slaveMaster, "lblSlaveMaster"},
        {m_wait[0], "lblWaitAfterSYNC_0"}, {m_wait[1], "lblWaitAfterSYNC_1"}};
    std::array<int32_t, 4> typed{};
    for (size_t i = 0; i < 4; ++i) {
        // The field's position gives its register: 0 is R7, the Master-Slave offset, and 3 is R10,
        // the second waiting time. The order of the list above must therefore match the registers.
        const int reg = 7 + static_cast<int>(i);
        // Takes the caption from the label on screen, so the message about a refused entry names
        // the field in the language the user sees.
        const QString caption = findChild<QLabel*>(QLatin1String(numbers[i].second))->text();
        const std::optional<uint16_t> v = takeEntry(numbers[i].first, QStringLiteral("%1 (R%2)").arg(caption).arg(reg),
                                                    QString::number(m_snapshot[static_cast<size_t>(reg)]));
        if (!v) {
            m_tabs->setCurrentIndex(i < 2 ? 4 : 5);   // the page that holds the field
            return std::nullopt;
        }
        typed[i] = *v;
    }
    CommonSettings s;
    s.plcInterface = m_sps->isChecked();
    // The channel is passed on as it is even when no button is chosen, unlike the reactions below,
    // because a missing choice has a meaning of its own here.
    s.diagnosticChannel = selectedOption(m_events);
    s.autoReset = m_autoReset->isChecked();
    s.deviceDiagnostics = m_diagnostics->isChecked();
    s.diagnosticsInImage = m_diagnosticsDig->isChecked();
    s.masterSlave = typed[0];
    s.slaveMaster = typed[1];
    s.waitAfterSync0 = typed[2];
    s.waitAfterSync1 = typed[3];
    s.oldTerminalConfiguration = m_oldTermConfig->isChecked();
    // A page the model does not use writes nothing of its own: its image goes back as read.
    const CommonSettings held = CommonSettingsRules::decode(m_snapshot);
    for (size_t k = 0; k < 4; ++k) {
        // RefreshData set the visibility from the model's layout. The controls of a hidden page
        // are not consulted.
        if (!m_tabs->isTabVisible(static_cast<int>(k))) {
            s.images[k] = held.images[k];
            continue;
        }
        for (size_t b = 0; b < 8; ++b)
            s.images[k].flags[b] = m_imageFlags[k][b]->isChecked();
        // With no button chosen the result is raised to 0, the code of the first option, so that
        // no negative number reaches the encoding.
        s.images[k].fieldbusReaction = std::max(0, selectedOption(m_fieldbus[k]));
        s.images[k].ybusReaction = std::max(0, selectedOption(m_ybus[k]));
    }
    return s;
}

// Runs in a fixed order: collect, encode, write, judge the result, then read back and show. The
// judgement has to be complete before the read, which replaces both arrays it compares. Every path
// that gets past the collecting ends with a fresh read.
void frmCommonSetting::cmdApply_Click()
{
    // Offline, or without the values read, there is nothing to write.
    if (!isOnline() || !m_read)
        return;
    clearState();
    const std::optional<CommonSettings> settings = ViewToData();
    if (!settings)
        return;
    // The registers as last read are the base, and the collected settings are laid over them.
    m_image = CommonSettingsRules::encode(m_snapshot, *settings);
    stopAwaitingAnswer();
    // The cells are written inside the callback so that writeProtected can put its protection
    // steps around it. How those steps went is asked separately through protectionStep, since err
    // alone does not tell a write that failed from a protection that was not lifted.
    const int32_t err = writeProtected(
        [this] { return writeCells(0, CommonSettingsRules::kTable, 0, CommonSettingsRules::kCount, m_image.data()); });
    bool answerLost = false;
    bool nothingWritten = false;
    if (protectionStep() == ProtectionStep::NotLifted) {
        // Told with the protection's step: nothing was written.
        nothingWritten = true;
    } else if (err != 0) {
        // A write whose answer was lost may still have reached the coupler, so it does not count
        // as nothing written; the controls then show what is read back and not what was typed.
        answerLost = reportWriteFailure(CommonSettingsRules::kTable, err);
        nothingWritten = !answerLost;
    } else if (protectionStep() == ProtectionStep::NotSetAgain) {
        // The protection set again was not answered as done (told): no reboot question follows.
    } else if (m_image != m_snapshot && askReboot()) {
        // The mapping is computed again only after askReboot has returned true and a process-image
        // register differs. A change to a waiting time alone, for example, asks for the reboot but
        // leaves the mapping.
        if (CommonSettingsRules::processImageChanged(m_snapshot, m_image))
            recomputeMapping();
    }
    ReadRegisters();
    DataToView();
    // Nothing was written: what the user set stays shown over what was read, for the next Apply,
    // and the state line says so after what it tells.
    if (nothingWritten && m_read) {
        // The read has just put the coupler's values into the controls; this puts the user's
        // entries back over them.
        showSettings(*settings);
        // The snapshot is now the fresh read, so this compares the coupler's registers with what
        // the next Apply would write. If R7 was read as 0 and the user typed 16, they differ and
        // the sentence is added; if the entries equal what was read, nothing is pending and the
        // line stays as it is.
        if (m_image != CommonSettingsRules::encode(m_snapshot, *settings)) {
            // The text already in the state line tells why the write failed, so it is carried
            // along in front of the new sentence.
            const QString told = stateText();
            const QString sep = told.isEmpty() ? QString() : QStringLiteral(" ");
            setState(told + sep + QStringLiteral("Was eingestellt wurde, bleibt über dem Gelesenen stehen und wird mit "
                                                 "\"%1\" geschrieben.").arg(applyCaption()),
                     told + sep + QStringLiteral("What was set stays shown over what was read and is written by "
                                                 "\"%1\".").arg(applyCaption()));
        }
    }
    // If the read above succeeded there is nothing to wait for, even though the write's answer was
    // lost.
    if (answerLost && !m_read)
        readBackWhenAnswering(0, CommonSettingsRules::kTable, [this] {
            // DataToView depends on the m_read that ReadRegisters sets, so the two keep this
            // order.
            ReadRegisters();
            DataToView();
        });
}

void frmCommonSetting::cmdCancel_Click()
{
    unload();
}

} // namespace tvk::tools
