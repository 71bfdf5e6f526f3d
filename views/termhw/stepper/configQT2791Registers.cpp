// The stepper page's register set: the read-all and write-all of the four register pages, the
// register list, the path-control fields and the target inputs.
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/SpinButton.h"
#include "viewkit/RegisterEntry.h"
#include "views/termhw/pagebase/EditPattern.h"
#include "views/termhw/stepper/configQT2791.h"

namespace tvk::termhw {

using namespace stepper;

namespace {

const int kListRegisters[] = {33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 47, 50, 51, 53, 54, 58};

bool isPercent(int n)
{
    return n == 35 || n == 36 || (n >= 42 && n <= 45);
}

QString numberText(double v, int32_t languageId)
{
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<qint64>(v));
    return numberLocale(languageId).toString(v, 'f', QLocale::FloatingPointShortest);
}

// The parts a Transfer writes, by their German names.
const QString kPartTable = QStringLiteral("Stromtabelle");
const QString kPartTargets = QStringLiteral("Zielpositionen");
const QString kPartVeloAcc = QStringLiteral("Geschwindigkeiten und Beschleunigungen");
const QString kPartUser = QStringLiteral("Register R33..R63");
const QString kPartFeature = QStringLiteral("R32");
const QString kPartFeature2 = QStringLiteral("R52");

} // namespace

configQT2791::PartsKnown configQT2791::confirmedParts(const TransferOutcome& out)
{
    PartsKnown known;
    known.feature = out.confirmed(kPartFeature);
    known.feature2 = out.confirmed(kPartFeature2);
    known.targets = out.confirmed(kPartTargets);
    known.veloAcc = out.confirmed(kPartVeloAcc);
    known.user = out.confirmed(kPartUser);
    return known;
}

void configQT2791::DataToView(bool readAll)
{
    DataToView(readAll, PartsKnown(), nullptr);
}

void configQT2791::DataToView(bool readAll, const PartsKnown& known, ReadBack* back)
{
    forms::Hourglass hourglass;
    if (!m_bOnline)
        return;
    // Reads until the first answer lost and stops there (within the opening's run, where the
    // opening began it).
    const RunScope run(*this, Run::Reading);
    // Each part of the page is taken only when its page was selected and every read of it got its
    // answer; what failed is named with its code, and the fields of a part not read are left blank.
    QStringList failed;
    auto note = [&](const char* german, const char* english) {
        // A request not asked after the reading stopped is said once, at the end.
        if (!m_bNotAsked)
            failed << pick(german, english) + QStringLiteral(" (%1)").arg(comErrText(m_lError));
    };
    auto select = [&](int page, const char* german, const char* english) {
        if (writeReg(family::kRegPageSelect, page))
            return true;
        note(german, english);
        return false;
    };
    const bool userPage = select(kPageUser, "Seitenwahl R4 = 0", "page select R4 = 0");
    const bool codeWord = writeReg(family::kRegCodeWord, devcom::stepperPageCodeWord());
    // Once the code word went out (whatever became of it) the bracket is closed at the end.
    const bool codeWordSent = codeWord || (!m_bNotAsked && !comErrNotSent(m_lError));
    if (!codeWord)
        note("Codewort R31", "code word R31");
    int32_t v = 0;
    bool featureRead = false;
    bool feature2Read = false;
    if (userPage && readReg(kRegFirst, v)) {
        m_lFeature = v;
        featureRead = true;
    } else if (userPage) {
        note("R32", "R32");
    }
    if (userPage && readReg(52, v)) {
        m_lFeature2 = v;
        feature2Read = true;
    } else if (userPage) {
        note("R52", "R52");
    }
    bool scalingRead = true;
    if (readAll) {
        m_partsNotRead.scaling = !readReg(kRegScaling, v);
        scalingRead = !m_partsNotRead.scaling;
        if (scalingRead) {
            m_dblFactorAccel = v & 0x000F;
            m_dblFactorSpeed = (v & 0x00F0) / 16;
        } else {
            note("R18", "R18");
        }
        m_dblClock = kClock;
        // The table is taken only when its page was selected and every register of it was read.
        if (select(kPageCurrentTable, "Seitenwahl R4 = 1", "page select R4 = 1")) {
            CurrentTable table = m_alCurrentTable;
            bool tableRead = true;
            for (int r = 0; r < 16 && tableRead; ++r) {
                int32_t cell = 0;
                if (readReg(kRegFirst + r, cell))
                    unpackCurrentRegister(table, r, cell);
                else
                    tableRead = false;
            }
            if (tableRead) {
                m_alCurrentTable = table;
                m_bCurrentTableRead = true;
            } else {
                note("Stromtabelle", "current table");
            }
        }
    }
    std::array<int32_t, 32> block{};
    bool targetsRead = false;
    if (select(kPageTargets, "Seitenwahl R4 = 2", "page select R4 = 2")) {
        if (call(false, m_lPos, m_lChannel, kRegFirst, 32, block.data())) {
            std::copy(block.begin(), block.end(), m_alPosReg.begin() + kRegFirst);
            for (int k = 0; k < 16; ++k)
                m_adblTargetPos[static_cast<size_t>(k)] = joinUnsigned(m_alPosReg[static_cast<size_t>(32 + 2 * k)],
                                                                       m_alPosReg[static_cast<size_t>(33 + 2 * k)]);
            targetsRead = true;
        } else {
            note("Zielpositionen", "target positions");
        }
    }
    bool veloAccRead = false;
    if (select(kPageVeloAccel, "Seitenwahl R4 = 3", "page select R4 = 3")) {
        block.fill(0);
        if (call(false, m_lPos, m_lChannel, kRegFirst, 32, block.data())) {
            std::copy(block.begin(), block.end(), m_alVeloAccReg.begin() + kRegFirst);
            veloAccRead = true;
        } else {
            note("Geschwindigkeiten und Beschleunigungen", "velocities and accelerations");
        }
    }
    const bool userPageAgain = select(kPageUser, "Seitenwahl R4 = 0", "page select R4 = 0");

    ctl<QComboBox>(QStringLiteral("cmbOpMode"))->setCurrentIndex(modeOfFeature(m_lFeature));
    cmbOpMode_Click();
    for (int bit : featureBits()) {
        if (auto* b = ctl<QCheckBox>(QStringLiteral("chkFeature"), bit))
            setBox(b, boxChecked(m_lFeature, bit, featureInverted(bit)));
    }
    ctl<QRadioButton>(QStringLiteral("optRamp"), 0)->setChecked(true);
    if (m_lFeature & 0x20)
        ctl<QRadioButton>(QStringLiteral("optRamp"), 1)->setChecked(true);
    if (m_bQT2791) {
        ctl<QCheckBox>(QStringLiteral("chkFeature"), 11)->setChecked(false);
        chkFeature_Click();
    }
    for (int bit : feature2Bits()) {
        if (auto* b = ctl<QCheckBox>(QStringLiteral("chkFeature2"), bit))
            setBox(b, boxChecked(m_lFeature2, bit, feature2Inverted(bit)));
    }
    bool userRead = false;
    if (userPageAgain) {
        block.fill(0);
        if (call(false, m_lPos, m_lChannel, kRegFirst, 32, block.data())) {
            std::copy(block.begin(), block.end(), m_alUserReg.begin() + kRegFirst);
            userRead = true;
        } else {
            note("Register R32..R63", "registers R32..R63");
        }
    }
    if (m_bRunStopped)
        failed << pick("Lesen abgebrochen, die Klemme antwortet nicht: was danach kommt, wurde nicht gelesen",
                       "reading stopped, the terminal does not answer: what follows was not read");
    // The bracket is closed whatever was read, also after the reading stopped; a close without an
    // answer may leave the code word set.
    bool closed = true;
    if (codeWordSent) {
        m_bAskAnyway = true;
        closed = writeReg(family::kRegCodeWord, 0);
        m_bAskAnyway = false;
    }
    if (!closed) {
        failed << pick("Codewort R31 = 0: ", "code word R31 = 0: ")
                + (comErrAnswerLost(m_lError) ? answerLostText(m_lError, m_lLanguageId)
                                              : pick("nicht geschrieben (%1); das Codewort bleibt gesetzt",
                                                     "not written (%1); the code word stays set")
                                                    .arg(comErrText(m_lError)));
    }
    // A part the read missed that a Transfer has just written and the terminal confirmed shows what
    // was written; every other part not read is blank, and Transfer writes nothing from it.
    m_partsNotRead.feature = !featureRead && !known.feature;
    m_partsNotRead.feature2 = !feature2Read && !known.feature2;
    m_partsNotRead.targets = !targetsRead && !known.targets;
    m_partsNotRead.veloAcc = !veloAccRead && !known.veloAcc;
    m_partsNotRead.user = !userRead && !known.user;
    const bool allKnown = known.feature && known.feature2 && known.targets && known.veloAcc && known.user;
    const bool partsHeld = !m_partsNotRead.feature && !m_partsNotRead.feature2 && !m_partsNotRead.targets
        && !m_partsNotRead.veloAcc && !m_partsNotRead.user;
    const bool ok = partsHeld && scalingRead && (codeWord || allKnown) && closed;
    m_bRegistersRead = ok;

    m_adblTargetPos[16] = joinUnsigned(m_alUserReg[55], m_alUserReg[56]);
    // Every field shows the registers anew: no refused entry stands any more.
    m_refused.clear();
    m_currentTyped.clear();
    showTargets();
    for (int n : kListRegisters)
        setRegisterSpin(n, m_alUserReg[static_cast<size_t>(n)]);
    const int32_t r46 = m_alUserReg[46];
    if (r46 >= 0 && r46 <= 6)
        ctl<QRadioButton>(QStringLiteral("optStepMode"), 6 - r46)->setChecked(true);
    m_calc.clock = m_dblClock;
    m_calc.ev = m_dblFactorSpeed;
    m_calc.ea = m_dblFactorAccel;
    showCalcFromRegisters();
    cmbCurrent_Click();
    redrawChart();
    RefreshRegisterList();
    blankPartsNotRead();
    if (back) {
        // The read-back of a Transfer: the Transfer tells it with its own outcome.
        back->asked = true;
        back->notRead = failed;
        back->fieldsKept = partsHeld;
        back->registersRead = ok;
    } else if (!ok) {
        report(pick("Nicht vollständig gelesen: %1. Was nicht gelesen wurde, bleibt leer; Übertragen schreibt nichts, "
                    "bis die Register gelesen sind.",
                    "Not read whole: %1. What was not read is left blank; Transfer writes nothing until the registers "
                    "are read.")
                   .arg(failed.join(QStringLiteral("; "))));
    } else if (!failed.isEmpty()) {
        // Only the current table was lost: it is left blank and Transfer does not write it.
        report(pick("Nicht gelesen: %1. Die Stromtabelle bleibt leer und wird nicht geschrieben.",
                    "Not read: %1. The current table is left blank and is not written.")
                   .arg(failed.join(QStringLiteral("; "))));
    }
    showRefusals();
}

void configQT2791::setBox(QCheckBox* box, bool on)
{
    box->setTristate(false);
    box->setChecked(on);
}

void configQT2791::blankPartsNotRead()
{
    if (!m_bOnline)
        return;
    auto blank = [this](const QString& base, int from, int to) {
        for (int k = from; k <= to; ++k)
            if (auto* e = ctl<QLineEdit>(base, k))
                e->clear();
    };
    auto notRead = [](QCheckBox* box) {
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
    };
    if (m_partsNotRead.feature) {
        ctl<QComboBox>(QStringLiteral("cmbOpMode"))->setCurrentIndex(-1);
        for (int bit : featureBits())
            if (auto* b = ctl<QCheckBox>(QStringLiteral("chkFeature"), bit))
                notRead(b);
        for (int i = 0; i < 2; ++i) {
            auto* r = ctl<QRadioButton>(QStringLiteral("optRamp"), i);
            r->setAutoExclusive(false);
            r->setChecked(false);
            r->setAutoExclusive(true);
        }
    }
    if (m_partsNotRead.feature2) {
        for (int bit : feature2Bits())
            if (auto* b = ctl<QCheckBox>(QStringLiteral("chkFeature2"), bit))
                notRead(b);
    }
    if (m_partsNotRead.targets)
        blank(QStringLiteral("txtTargetPos"), 0, 15);
    if (m_partsNotRead.veloAcc) {
        blank(QStringLiteral("txtTargetVelo"), 0, 15);
        blank(QStringLiteral("txtTargetAccel"), 0, 15);
    }
    if (m_partsNotRead.user) {
        blank(QStringLiteral("txtTargetPos"), 16, 16);
        for (int n : kListRegisters)
            blank(QStringLiteral("lblRegValue"), n, n);
        for (int i = 0; i <= 6; ++i) {
            if (auto* r = ctl<QRadioButton>(QStringLiteral("optStepMode"), i)) {
                r->setAutoExclusive(false);
                r->setChecked(false);
                r->setAutoExclusive(true);
            }
        }
        // The calculator's boxes that show registers (the coil current, the steps).
        for (int i : {0, 2, 3})
            setCalcText(i, QString());
    }
    if (m_partsNotRead.user || m_partsNotRead.scaling) {
        // The rates come from the registers at the scaling of R18.
        for (int i : {4, 5, 6, 8})
            setCalcText(i, QString());
        blank(QStringLiteral("txtControlData"), 0, 2);
        // And so does every motor parameter the calculator derives from them.
        for (QLabel* l : findChildren<QLabel*>()) {
            if (l->objectName().startsWith(QLatin1String("lblMotorParamVal_")))
                l->clear();
        }
    }
    if (!m_bCurrentTableRead)
        blank(QStringLiteral("txtCurrent"), 0, 15);
}

void configQT2791::showTargets()
{
    for (int k = 0; k <= 16; ++k)
        ctl<QLineEdit>(QStringLiteral("txtTargetPos"), k)->setText(numberText(signedView(m_adblTargetPos[static_cast<size_t>(k)]), m_lLanguageId));
    for (int k = 0; k < 16; ++k) {
        ctl<QLineEdit>(QStringLiteral("txtTargetVelo"), k)->setText(QString::number(m_alVeloAccReg[static_cast<size_t>(32 + k)]));
        ctl<QLineEdit>(QStringLiteral("txtTargetAccel"), k)->setText(QString::number(m_alVeloAccReg[static_cast<size_t>(48 + k)]));
    }
}

void configQT2791::showCalcFromRegisters()
{
    auto box = [this](int i) { return ctl<QLineEdit>(QStringLiteral("txtCalcValue"), i); };
    setCalcText(0, numberLocale(m_lLanguageId).toString(m_alUserReg[35] * m_dblMaxCoilCurrent / 100.0, 'f', QLocale::FloatingPointShortest));
    setCalcText(2, QString::number(m_alUserReg[33]));
    setCalcText(3, QString::number(m_alUserReg[34]));
    const std::pair<int, int> fromRegisters[] = {{kMinVelocity, 4}, {kMaxVelocity, 5}, {kMaxAcceleration, 6}, {kMaxDeceleration, 8}};
    for (const auto& [quantity, b] : fromRegisters) {
        CalcParameters(0);
        setCalcText(b, formatNumber(m_calc.q[static_cast<size_t>(quantity)][1], 1, 3, m_lLanguageId));
    }
    CalcParameters(2);
    for (int i = 0; i < 3; ++i) {
        // A path-control field holding a refused entry keeps it as typed.
        if (!m_refused.has(forms::controlName(QStringLiteral("txtControlData"), i)))
            ctl<QLineEdit>(QStringLiteral("txtControlData"), i)->setText(box(4 + i)->text());
    }
}

void configQT2791::calcFollowsRegister(int n)
{
    // The calculator computes from the registers the user typed: its boxes for the full steps, the
    // encoder increments, the coil current and the rates follow them, so that a later calculation
    // starts from what the register fields show. Boxes holding a refused entry keep it (and no
    // calculation hands registers over while they stand).
    static constexpr int kFollowed[] = {33, 34, 35, 38, 39, 40, 58};
    if (std::find(std::begin(kFollowed), std::end(kFollowed), n) == std::end(kFollowed))
        return;
    for (int i = 0; i < kBoxCount; ++i)
        if (m_refused.has(forms::controlName(QStringLiteral("txtCalcValue"), i)))
            return;
    showCalcFromRegisters();
}

void configQT2791::ViewToData(TransferOutcome& out)
{
    forms::Hourglass hourglass;
    if (!m_bOnline)
        return;
    if (!m_bRegistersRead) {
        // Writing back registers that were never read would blank the terminal's settings; the
        // read-back that follows may read them (cmdApply says so).
        m_bWroteNothingUnread = true;
        report(pick("Die Register waren nicht gelesen: es wurde nichts geschrieben.",
                    "The registers had not been read: nothing was written."));
        return;
    }
    // The first answer lost (or request not sent) ends the Transfer: the station does not answer.
    const RunScope run(*this, Run::Writing);
    // R32 and R52 from the controls.
    m_lFeature = featureOfMode(ctl<QComboBox>(QStringLiteral("cmbOpMode"))->currentIndex());
    for (int bit : featureBits()) {
        if (auto* b = ctl<QCheckBox>(QStringLiteral("chkFeature"), bit))
            m_lFeature = withBox(m_lFeature, bit, featureInverted(bit), b->isChecked());
    }
    if (ctl<QRadioButton>(QStringLiteral("optRamp"), 1)->isChecked())
        m_lFeature |= 0x20;
    m_lFeature2 = feature2Kept(m_lFeature2);
    for (int bit : feature2Bits()) {
        if (auto* b = ctl<QCheckBox>(QStringLiteral("chkFeature2"), bit))
            m_lFeature2 = withBox(m_lFeature2, bit, feature2Inverted(bit), b->isChecked());
    }
    for (int k = 0; k < 16; ++k)
        splitHeld(m_adblTargetPos[static_cast<size_t>(k)], m_alPosReg[static_cast<size_t>(32 + 2 * k)],
                  m_alPosReg[static_cast<size_t>(33 + 2 * k)]);
    splitHeld(m_adblTargetPos[16], m_alUserReg[55], m_alUserReg[56]);
    for (int n = 33; n <= kRegLast; ++n)
        m_alUserReg[static_cast<size_t>(n)] &= 0xFFFF;

    const auto code = [this](bool taken) { return taken ? int32_t(ComErrNo) : m_lError; };
    // The code word opens the registers and a page select says where R32..R63 land: one of them not
    // taken (or without answer) ends the write there, told with its step, so that nothing is
    // written into a page it was not meant for. A register refused on its page is told, and the
    // others are written.
    const bool codeWord = out.opening(QStringLiteral("Codewort R31"), QStringLiteral("Code word R31"),
                                      code(writeReg(family::kRegCodeWord, devcom::stepperPageCodeWord())));
    const bool codeWordSent = codeWord || !comErrNotSent(m_lError);
    const auto select = [&](int page) {
        return !out.ended()
            && out.opening(QStringLiteral("Seitenwahl R4 = %1").arg(page), QStringLiteral("Page select R4 = %1").arg(page),
                           code(writeReg(family::kRegPageSelect, page)));
    };
    const auto part = [&](const QString& german, const QString& english, bool way, const std::function<int32_t()>& write) {
        if (out.ended() || !way)
            out.notWritten(german, english);
        else
            out.part(german, english, write());
    };
    if (m_bCurrentTableRead) {
        const bool way = select(kPageCurrentTable);
        part(kPartTable, QStringLiteral("current table"), way, [&] {
            int32_t first = ComErrNo;
            for (int r = 0; r < 16; ++r) {
                if (writeReg(kRegFirst + r, packCurrentRegister(m_alCurrentTable, r)))
                    continue;
                if (first == ComErrNo || comErrAnswerLost(m_lError) || comErrNotSent(m_lError))
                    first = m_lError;
                if (m_bRunStopped)
                    break;
            }
            return first;
        });
    } else {
        report(pick("Die Stromtabelle wurde nie gelesen und wird nicht geschrieben.",
                    "The current table was never read and is not written."));
        out.notWritten(kPartTable, QStringLiteral("current table"));
    }
    const bool targetsWay = select(kPageTargets);
    part(kPartTargets, QStringLiteral("target positions"), targetsWay,
         [&] { return code(call(true, m_lPos, m_lChannel, kRegFirst, 32, m_alPosReg.data() + kRegFirst)); });
    const bool veloAccWay = select(kPageVeloAccel);
    part(kPartVeloAcc, QStringLiteral("velocities and accelerations"), veloAccWay,
         [&] { return code(call(true, m_lPos, m_lChannel, kRegFirst, 32, m_alVeloAccReg.data() + kRegFirst)); });
    const bool userWay = select(kPageUser);
    part(kPartUser, QStringLiteral("registers R33..R63"), userWay,
         [&] { return code(call(true, m_lPos, m_lChannel, 33, 31, m_alUserReg.data() + 33)); });
    part(kPartFeature, kPartFeature, userWay, [&] { return code(writeReg(kRegFirst, m_lFeature)); });
    part(kPartFeature2, kPartFeature2, userWay, [&] { return code(writeReg(52, m_lFeature2)); });
    // The bracket is closed whatever was written, also after a loss ended the Transfer: a code word
    // that went out may have been taken.
    if (codeWordSent) {
        m_bAskAnyway = true;
        const bool closed = writeReg(family::kRegCodeWord, 0);
        m_bAskAnyway = false;
        out.close(code(closed));
    }
}

void configQT2791::RefreshRegisterList()
{
    // A field holding a refused entry keeps it as typed.
    for (int n : kListRegisters) {
        QString text = QString::number(m_alUserReg[static_cast<size_t>(n)]);
        if (isPercent(n))
            text += QStringLiteral(" %");
        auto* e = ctl<QLineEdit>(QStringLiteral("lblRegValue"), n);
        if (!m_refused.has(e->objectName()))
            e->setText(text);
    }
}

void configQT2791::setRegisterSpin(int n, int32_t value)
{
    auto* s = ctl<forms::SpinButton>(QStringLiteral("UpDownReg"), n);
    if (!s || value < s->minimum() || value > s->maximum())
        return;   // a value outside the spin's range stays in the image and is shown as read
    const bool updating = m_bUpdating;
    m_bUpdating = true;
    const QSignalBlocker block(s);
    s->setValue(value);
    m_bUpdating = updating;
}

void configQT2791::UpDownReg_Change(int n, int value)
{
    if (m_bLoading)
        return;
    m_refused.take(forms::controlName(QStringLiteral("lblRegValue"), n));
    m_alUserReg[static_cast<size_t>(n)] = value;
    if (!m_bUpdating) {
        calcFollowsRegister(n);
        RefreshRegisterList();
        showRefusals();
    }
}

void configQT2791::lblRegValue_LostFocus(int n)
{
    auto* e = ctl<QLineEdit>(QStringLiteral("lblRegValue"), n);
    auto* s = ctl<forms::SpinButton>(QStringLiteral("UpDownReg"), n);
    QString text = e->text().trimmed();
    if (text.endsWith(QLatin1Char('%')))
        text = text.chopped(1).trimmed();
    if (text.isEmpty()) {
        // An emptied field is no entry: it shows its value again, without a word.
        m_refused.take(e->objectName());
        RefreshRegisterList();
        showRefusals();
        return;
    }
    // The range as typed: the spin's, a typed coil current at least 15 %.
    const int min = n >= 42 && n <= 45 ? std::max(15, s->minimum()) : s->minimum();
    const std::optional<double> typed = readNumber(text, m_lLanguageId);
    const QString why = wholeEntryReason(ctl<QLabel>(QStringLiteral("lblRegister"), n)->text(), e->text(), typed, min,
                                         s->maximum(), m_lLanguageId);
    if (!why.isEmpty()) {
        // Refused: the field keeps what was typed and the register what it held.
        m_refused.refuse(e->objectName(), why);
        setRegisterSpin(n, m_alUserReg[static_cast<size_t>(n)]);
        showRefusals();
        return;
    }
    const int32_t v = static_cast<int32_t>(*typed);
    m_refused.take(e->objectName());
    m_alUserReg[static_cast<size_t>(n)] = v;
    setRegisterSpin(n, v);
    calcFollowsRegister(n);
    RefreshRegisterList();
    showRefusals();
}

void configQT2791::txtControlData_LostFocus(int i)
{
    auto* e = ctl<QLineEdit>(QStringLiteral("txtControlData"), i);
    const int32_t reg = m_alUserReg[static_cast<size_t>(38 + i)];
    auto showHeld = [&] {
        const double shown = i == 2 ? accelFromRegister(reg, m_dblFactorAccel, m_dblFactorSpeed, m_dblClock)
                                    : velocityFromRegister(reg, m_dblFactorSpeed, m_dblClock);
        const std::optional<double> mm = countsToMm(shown, mechanics(), false);
        e->setText(formatNumber(mm.value_or(0), 3, 3, m_lLanguageId));
    };
    if (e->text().trimmed().isEmpty()) {
        // An emptied field is no entry: it shows its value again, without a word.
        m_refused.take(e->objectName());
        showHeld();
        showRefusals();
        return;
    }
    // The most the terminal runs, compared as the field and the message show it (three decimals):
    // the maximum the message names is taken.
    const double cap = atDecimals(i == 2 ? m_calc.accelLimit[1] : m_calc.q[kVelocityLimit][1], 3);
    std::optional<double> v = readNumber(e->text(), m_lLanguageId);
    if (!v || *v < 0 || (cap > 0 && atDecimals(*v, 3) > cap)) {
        // Not a number, negative, or beyond what the terminal can run: refused and told; the field
        // keeps what was typed and the register its value.
        const QString caption = ctl<QLabel>(QStringLiteral("lblControlData"), i)->text();
        const QString why = !v ? cap > 0 ? notANumberReason(caption, e->text(), QStringLiteral("0"), formatNumber(cap, 3, 3, m_lLanguageId),
                                                            m_lLanguageId)
                                         : notANumberReason(caption, e->text(), m_lLanguageId)
                               : outOfRangeReason(caption, e->text(), QStringLiteral("0"),
                                                  cap > 0 ? formatNumber(cap, 3, 3, m_lLanguageId) : QString::number(*v < 0 ? 0 : *v),
                                                  m_lLanguageId);
        m_refused.refuse(e->objectName(), why);
        showRefusals();
        return;
    }
    m_refused.take(e->objectName());
    showRefusals();
    e->setText(formatNumber(*v, 3, 3, m_lLanguageId));
    const std::optional<int32_t> r = pathControlRegister(*v, i, mechanics());
    if (!r) {
        report(pick("Ohne Vorschub und Schrittzahl kein Registerwert.", "No register value without feed and step count."));
        return;
    }
    // Only a page that read the terminal writes a limit into it, on its page and inside the bracket:
    // a page select or code word not taken writes no limit, and every step not done is told.
    if (!m_bOnline || !m_bRegistersRead)
        return;
    if (!writeReg(family::kRegPageSelect, kPageUser)) {
        report(pick("Seitenwahl R4 = 0: %1. R%2 wurde nicht geschrieben.", "Page select R4 = 0: %1. R%2 was not written.")
                   .arg(stepFailure())
                   .arg(38 + i));
        return;
    }
    if (!writeReg(family::kRegCodeWord, devcom::stepperPageCodeWord())) {
        report(pick("Codewort R31: %1. R%2 wurde nicht geschrieben.", "Code word R31: %1. R%2 was not written.")
                   .arg(stepFailure())
                   .arg(38 + i));
    } else if (writeReg(38 + i, *r)) {
        m_alUserReg[static_cast<size_t>(38 + i)] = *r;
    } else {
        report(pick("R%1: %2.", "R%1: %2.").arg(38 + i).arg(stepFailure()));
    }
    if (!writeReg(family::kRegCodeWord, 0))
        report(pick("Codewort R31 = 0: %1.", "Code word R31 = 0: %1.").arg(stepFailure()));
}

QString configQT2791::targetCaption(int column, int k) const
{
    if (k == 16)
        return ctl<QLabel>(QStringLiteral("lblTargetPos"), 16)->text();
    return ctl<QLabel>(QStringLiteral("lblTargetPos"), column)->text() + u' ' + ctl<QLabel>(QStringLiteral("lblTargetPos"), k)->text();
}

void configQT2791::txtTargetPos_LostFocus(int k)
{
    auto* e = ctl<QLineEdit>(QStringLiteral("txtTargetPos"), k);
    if (e->text().trimmed().isEmpty()) {
        // An emptied field is no entry: it shows its value again, without a word.
        m_refused.take(e->objectName());
        e->setText(numberText(signedView(m_adblTargetPos[static_cast<size_t>(k)]), m_lLanguageId));
        showRefusals();
        return;
    }
    const std::optional<double> typed = readNumber(e->text(), m_lLanguageId);
    const QString why = wholeEntryReason(targetCaption(17, k), e->text(), typed, kPositionEntryMin, kPositionEntryMax,
                                         m_lLanguageId);
    const std::optional<double> held = why.isEmpty() ? positionEntry(*typed) : std::nullopt;
    if (!held) {
        // Refused: the field keeps what was typed and the target what it held.
        m_refused.refuse(e->objectName(), why);
        showRefusals();
        return;
    }
    m_refused.take(e->objectName());
    m_adblTargetPos[static_cast<size_t>(k)] = *held;
    showRefusals();
}

void configQT2791::UpDownPos_Click(int k, bool up)
{
    m_refused.take(forms::controlName(QStringLiteral("txtTargetPos"), k));
    double& held = m_adblTargetPos[static_cast<size_t>(k)];
    held = positionStep(held, up);
    ctl<QLineEdit>(QStringLiteral("txtTargetPos"), k)->setText(numberText(signedView(held), m_lLanguageId));
    showRefusals();
}

void configQT2791::txtTargetRate_LostFocus(bool velocity, int k)
{
    auto* e = ctl<QLineEdit>(velocity ? QStringLiteral("txtTargetVelo") : QStringLiteral("txtTargetAccel"), k);
    int32_t& stored = m_alVeloAccReg[static_cast<size_t>((velocity ? 32 : 48) + k)];
    const std::optional<double> typed = readNumber(e->text(), m_lLanguageId);
    const QString why = wholeEntryReason(targetCaption(velocity ? 18 : 19, k), e->text(), typed, 0, kRegisterMax,
                                         m_lLanguageId);
    const std::optional<int32_t> v = why.isEmpty() ? rateEntry(*typed) : std::nullopt;
    if (v) {
        m_refused.take(e->objectName());
        stored = *v;
    } else if (!e->text().trimmed().isEmpty()) {
        // Refused: the field keeps what was typed and the register what it held.
        m_refused.refuse(e->objectName(), why);
        showRefusals();
        return;
    } else {
        // An emptied field is no entry: it shows its value again, without a word.
        m_refused.take(e->objectName());
    }
    e->setText(QString::number(stored));
    showRefusals();
}

void configQT2791::UpDownRate_Click(bool velocity, int k, bool up)
{
    auto* e = ctl<QLineEdit>(velocity ? QStringLiteral("txtTargetVelo") : QStringLiteral("txtTargetAccel"), k);
    int32_t& stored = m_alVeloAccReg[static_cast<size_t>((velocity ? 32 : 48) + k)];
    // The step starts from the text; a text that is no number of the registers' range starts from
    // the stored value.
    const std::optional<double> typed = readNumber(e->text(), m_lLanguageId);
    const std::optional<int32_t> from = typed ? rateEntry(*typed) : std::nullopt;
    const int32_t a = rateStep(from ? *from : stored, up);
    m_refused.take(e->objectName());
    stored = a;
    e->setText(QString::number(a));
    showRefusals();
}

void configQT2791::txtTargetPosition_LostFocus(int i)
{
    // A text that is no number stays as typed (a target run refuses it and says so); it never
    // becomes 0, a position the user did not ask to go to.
    auto* e = ctl<QLineEdit>(QStringLiteral("txtTargetPosition"), i);
    if (e->text().trimmed().isEmpty()) {
        m_driveEntryTold.erase(e->objectName());
        return;
    }
    int32_t counts = 0;
    const QString why = positionEntryReason(ctl<QLabel>(QStringLiteral("lblPosition"), 10 + i)->text(), e->text(),
                                            mechanics(), encoderFeedback(), std::nullopt, m_lLanguageId, counts);
    if (why.isEmpty())
        m_driveEntryTold.erase(e->objectName());
    else
        tellDriveEntry(e, why, why + u'.');
}

void configQT2791::txtPosition_LostFocus()
{
    // The actual position to set: a text that is no position is named as the field is left and
    // stays as typed; "setzen" refuses it alike.
    auto* e = ctl<QLineEdit>(QStringLiteral("txtPosition"), 0);
    if (e->text().trimmed().isEmpty()) {
        m_driveEntryTold.erase(e->objectName());
        return;
    }
    int32_t counts = 0;
    const QString why = positionEntryReason(ctl<QLabel>(QStringLiteral("lblPosition"), 12)->text(), e->text(), mechanics(),
                                            encoderFeedback(), std::nullopt, m_lLanguageId, counts);
    if (why.isEmpty())
        m_driveEntryTold.erase(e->objectName());
    else
        tellDriveEntry(e, why, why + u'.');
}

} // namespace tvk::termhw
