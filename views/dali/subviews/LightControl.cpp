#include "views/dali/subviews/LightControl.h"

#include <QGroupBox>
#include <QSignalBlocker>

#include "platform/forms/BusyControls.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Twips.h"
#include "views/dali/subviews/DaliWidgets.h"
#include "views/dali/protocol/DaliProtocol.h"
#include "views/dali/protocol/DaliStrings.h"
#include "views/dali/protocol/DaliTexts.h"

namespace tvk::dali {

namespace {

struct QueryRow {
    int textId;
    int command;
    bool yesNo;
};
constexpr QueryRow kQueries[] = {{5040, 145, true}, {5041, 146, true}, {5042, 147, true},
                                 {5043, 148, true}, {5044, 149, true}, {5045, 150, true},
                                 {5046, 152, false}, {5047, 153, false}, {5048, 155, false}};

struct ButtonRow {
    const char* name;
    int textId;
    int command;
};
constexpr ButtonRow kButtons[] = {{"btnOff", 5023, 0},          {"btnUp", 5024, 1},
                                  {"btnDown", 5025, 2},         {"btnStepUp", 5026, 3},
                                  {"btnStepDown", 5027, 4},     {"bntnRecallMaxLevel", 5028, 5},
                                  {"bntnRecallMinLevel", 5029, 6}, {"btnStepDownAndOff", 5030, 7},
                                  {"btnOnAndStepUp", 5031, 8}};

} // namespace

configLightControl::configLightControl(QWidget* parent) : DaliSubView(parent)
{
    auto* direct = make<CaptionFrame>(this, "fraDirectLightControl", 0, 0, 5415, 1455);
    direct->setTitle(daliText(5035));
    auto* lbl = make<QLabel>(direct, "lblLightLevel", 120, 300, 1200, 255);
    lbl->setText(daliText(5037) + QLatin1Char(':'));
    txtLightLevel = make<QLineEdit>(direct, "txtLightLevel", 1440, 270, 615, 315);
    txtLightLevel->setAlignment(Qt::AlignRight);
    m_levelBox.emplace(txtLightLevel, 0, 255);
    m_levelBox->setCaption([] { return daliText(5037) + QLatin1Char(':'); });
    make<QLabel>(direct, "lblLevelRange", 2160, 300, 1000, 255)->setText(QStringLiteral("[0...255]"));
    sliLightLevel = make<QSlider>(direct, "sliLightLevel", 120, 660, 3300, 450);
    sliLightLevel->setOrientation(Qt::Horizontal);
    sliLightLevel->setRange(0, 255);
    sliLightLevel->setSingleStep(1);
    sliLightLevel->setPageStep(25);
    sliLightLevel->setTickInterval(10);
    sliLightLevel->setTickPosition(QSlider::TicksBelow);
    lblLightLevelPerCent = make<QLabel>(direct, "lblLightLevelPerCent", 3540, 720, 735, 285);
    lblLightLevelPerCent->setFrameShape(QFrame::Box);
    lblLightLevelPerCent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    make<QLabel>(direct, "lblPercentRange", 4320, 720, 1050, 255)->setText(QStringLiteral("[0%...100%]"));

    auto* indirect = make<CaptionFrame>(this, "fraIndirectLightControl", 0, 1560, 5415, 2535);
    indirect->setTitle(daliText(5036));
    int i = 0;
    for (const ButtonRow& b : kButtons) {
        // Two columns: the five short captions on the left, the four long ones on the right.
        const bool left = i < 5;
        auto* button = make<QPushButton>(indirect, b.name, left ? 120 : 2160, 300 + (left ? i : i - 5) * 420,
                                         left ? 1935 : 3135, 375);
        button->setText(daliText(b.textId));
        const int command = b.command;
        connect(button, &QPushButton::clicked, this, [this, button, command] {
            if (shown())
                sendLampCommand(button->text(), command);
        });
        m_commandControls.push_back(button);
        ++i;
    }
    cboGotoScene = make<QComboBox>(indirect, "cboGotoScene", 2160, 2010, 1215, 315);
    for (int s = 0; s <= 15; ++s)
        cboGotoScene->addItem(daliText(5039) + QStringLiteral(" %1").arg(s));
    auto* gotoScene = make<QPushButton>(indirect, "btnGotoScene", 3435, 1980, 1860, 375);
    gotoScene->setText(daliText(5032));
    connect(gotoScene, &QPushButton::clicked, this, [this] {
        const int index = cboGotoScene->currentIndex();
        if (shown() && index >= 0 && index <= 15)
            sendLampCommand(daliText(5032) + QStringLiteral(" (") + cboGotoScene->currentText() + QLatin1Char(')'), 16 + index);
    });

    auto* queries = make<CaptionFrame>(this, "fraQuery", 0, 4200, 5415, 1455);
    queries->setTitle(daliText(5038));
    cboQuery = make<QComboBox>(queries, "cboQuery", 120, 300, 3375, 315);
    for (const QueryRow& q : kQueries)
        cboQuery->addItem(daliText(q.textId));
    auto* sendQuery = make<QPushButton>(queries, "btnSendQuery", 3600, 270, 1695, 375);
    sendQuery->setText(daliText(5049));
    make<QLabel>(queries, "lblAnswer", 120, 840, 1200, 255)->setText(daliText(5011) + QLatin1Char(':'));
    lblQueryAnswer = make<QLabel>(queries, "lblQueryAnswer", 1440, 840, 3000, 255);
    lblQueryAnswer->setText(QStringLiteral("..."));
    m_commandControls.insert(m_commandControls.end(), {txtLightLevel, sliLightLevel, cboGotoScene, gotoScene, cboQuery, sendQuery});

    m_levelBox->setCompanions(sliLightLevel, {lblLightLevelPerCent});
    m_levelBox->setOnTaken([this](int level) { levelTaken(level); });
    m_levelBox->setOnRefused([this] { showHeld(); });
    // The page reads no level from the lamp: it opens with the level not known (an empty box, "?"
    // and the slider disabled) until a level typed is sent.
    showLamp();
    connect(txtLightLevel, &QLineEdit::textChanged, this, [this] { txtLightLevel_Change(); });
    connect(sliLightLevel, &QSlider::valueChanged, this, [this] { sliLightLevel_Change(); });
    connect(sendQuery, &QPushButton::clicked, this, [this] { btnSendQuery_Click(); });
}

// The slider and the percent label follow each number of the box as it is typed; the level goes to
// the lamp only when the entry is taken (levelTaken). An emptied box or a refused text, which the
// box keeps as typed, sends nothing.
void configLightControl::txtLightLevel_Change()
{
    if (m_levelBox->read() != NumberBox::Entry::Taken)
        return;
    showLevel(*m_levelBox->value());
}

void configLightControl::showLevel(int level)
{
    const QSignalBlocker quiet(sliLightLevel);
    sliLightLevel->setValue(level);
    lblLightLevelPerCent->setText(LevelToPercentText(static_cast<int16_t>(level)));
}

void configLightControl::levelTaken(int level)
{
    if (!shown())
        return;
    m_level = level;
    showLevel(level);
    sendLevel(m_level);
}

void configLightControl::sendLevel(int level)
{
    switch (sendToLamp(daliText(5037), cmd::DirectArcPower, level)) {
    case SendFate::Done:
        m_held = level;
        return;
    case SendFate::NotSent:
        break;
    case SendFate::NotKnown:
        m_held.reset();
        break;
    }
    showLamp();
}

// A lamp command or a scene called moves the lamp to a level this page does not follow (a fade, a
// step, a scene's level): gone out, confirmed or not, the level is not known; not sent, the lamp
// keeps the level it had.
void configLightControl::sendLampCommand(const QString& operation, int command)
{
    if (sendToLamp(operation, command, 0) == SendFate::NotSent)
        return;
    m_held.reset();
    showLamp();
}

void configLightControl::showLamp()
{
    m_levelBox->show(m_held);
    if (m_held) {
        m_level = *m_held;
        showLevel(*m_held);
    } else {
        lblLightLevelPerCent->setText(QStringLiteral("?"));
    }
}

void configLightControl::showHeld()
{
    if (m_held) {
        showLevel(*m_held);
        sliLightLevel->setEnabled(true);
    } else {
        sliLightLevel->setEnabled(false);
        lblLightLevelPerCent->setText(QStringLiteral("?"));
    }
}

// The slider is live: each position goes to the lamp at once and shows in the box.
void configLightControl::sliLightLevel_Change()
{
    m_level = sliLightLevel->value();
    lblLightLevelPerCent->setText(LevelToPercentText(static_cast<int16_t>(m_level)));
    m_levelBox->show(m_level);
    if (shown())
        sendLevel(m_level);
}

void configLightControl::btnSendQuery_Click()
{
    lblQueryAnswer->setText(QStringLiteral("-"));
    if (!shown())
        return;
    // Out of use while the query runs; the focus comes back to the control that had it, also after
    // a box the query showed.
    forms::BusyControls busy(QList<QWidget*>(m_commandControls.begin(), m_commandControls.end()));
    const int index = cboQuery->currentIndex();
    if (index >= 0 && index < static_cast<int>(std::size(kQueries))) {
        const QueryRow& q = kQueries[index];
        beginRead();
        int answer = 0;
        const int sent = sendCommand(q.command);
        const int r = sent != 0 ? sent : receive(answer);
        // A station that does not answer tells nothing, not even "No".
        const bool silentNow = tellIfSilent(r);
        if (sent != 0 && !silentNow)
            forms::MsgBox::show(this, cboQuery->currentText() + QStringLiteral(": ") + sendFailedReason(static_cast<int16_t>(sent))
                                    + QStringLiteral(": ") + daliText(5921) + QLatin1Char('.'),
                                daliText(5113), forms::MsgBox::Icon::Critical);
        if (sent != 0 || silentNow) {
            lblQueryAnswer->setText(QStringLiteral("?"));
        } else {
            const bool got = r == 0;
            if (q.yesNo)
                lblQueryAnswer->setText(daliText(got ? 5065 : 5066));
            else
                lblQueryAnswer->setText(got ? QString::number(answer) : QStringLiteral("?"));
        }
    }
    busy.release();
}

} // namespace tvk::dali
