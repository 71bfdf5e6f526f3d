#include "views/dali/subviews/Commands.h"

#include <QGroupBox>

#include "platform/forms/MsgBox.h"
#include "views/dali/protocol/DaliProtocol.h"
#include "views/dali/protocol/DaliStrings.h"
#include "views/dali/subviews/DaliWidgets.h"
#include "views/dali/subviews/NumberBox.h"

namespace tvk::dali {

namespace {

using Icon = forms::MsgBox::Icon;

// The fixed entries of the command list around the sixteen scene entries (positions 10..25).
struct CommandEntry {
    int textId;
    int commandId;
};
constexpr CommandEntry kHead[] = {{5022, -1}, {5023, 0}, {5024, 1}, {5025, 2}, {5026, 3},
                                  {5027, 4},  {5028, 5}, {5029, 6}, {5030, 7}, {5031, 8}};
constexpr CommandEntry kTail[] = {{5033, 32}, {5034, 33}};
constexpr int kFirstScene = 10;
constexpr int kResetId = 32;
constexpr int kFirstSceneId = 16;
constexpr int kLastSceneId = 31;

// A number box holds whatever is typed, however long: its NumberBox takes a number of its range
// or refuses the text as it stands.
QLineEdit* numberBox(QWidget* parent, const char* name, bool right, int l, int t, int w, int h)
{
    auto* box = make<QLineEdit>(parent, name, l, t, w, h);
    if (right)
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setText(QStringLiteral("0"));
    return box;
}

QLabel* hexLabel(QWidget* parent, const char* name, int l, int t, int w, int h)
{
    auto* label = make<QLabel>(parent, name, l, t, w, h);
    label->setFrameShape(QFrame::Box);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, p.color(QPalette::Active, QPalette::Button));
    label->setPalette(p);
    label->setText(QStringLiteral("0"));
    return label;
}

// A vertical data slider whose top end is 255: position p stands for 255 - p.
QSlider* dataSlider(QWidget* parent, const char* name, int l, int t, int w, int h)
{
    auto* slider = make<QSlider>(parent, name, l, t, w, h);
    slider->setOrientation(Qt::Vertical);
    slider->setInvertedAppearance(true);
    slider->setTickPosition(QSlider::TicksBothSides);
    slider->setTickInterval(20);
    slider->setSingleStep(1);
    slider->setPageStep(25);
    slider->setRange(0, 255);
    slider->setValue(255);
    return slider;
}

} // namespace

int configCommands::commandIdAt(int index)
{
    if (index >= 0 && index < kFirstScene)
        return kHead[index].commandId;
    if (index >= kFirstScene && index < kFirstScene + 16)
        return 16 + index - kFirstScene;
    if (index >= kFirstScene + 16 && index < kCommandCount)
        return kTail[index - kFirstScene - 16].commandId;
    return 0;
}

QString configCommands::commandTextAt(int index)
{
    if (index >= 0 && index < kFirstScene)
        return daliText(kHead[index].textId);
    if (index >= kFirstScene && index < kFirstScene + 16)
        return daliText(5032) + QStringLiteral(" %1").arg(index - kFirstScene);
    if (index >= kFirstScene + 16 && index < kCommandCount)
        return daliText(kTail[index - kFirstScene - 16].textId);
    return {};
}

configCommands::configCommands(QWidget* parent) : DaliSubView(parent)
{
    // As tall as the sub-view area of a view in a document window on a screen of 1280 x 800, so that
    // "Send DALI command" shows whole there without scrolling: the button stands beside the slider.
    tabCommands = make<QTabWidget>(this, "tabCommands", 0, 0, 5415, 4860);

    // DALI commands
    auto* dali = new QWidget;
    auto* type = make<CaptionFrame>(dali, "frmAddressType", 120, 120, 5175, 1335);
    type->setTitle(daliText(5004));
    Option1 = make<QRadioButton>(type, "Option1", 240, 300, 1815, 255);
    Option1->setText(daliText(5019));
    Option2 = make<QRadioButton>(type, "Option2", 240, 630, 1815, 255);
    Option2->setText(daliText(5005) + QLatin1Char(':'));
    txtGroupId = numberBox(type, "txtGroupId", false, 2160, 600, 495, 315);
    Option3 = make<QRadioButton>(type, "Option3", 240, 960, 1815, 255);
    Option3->setText(daliText(5006) + QLatin1Char(':'));
    txtShortAddr = numberBox(type, "txtShortAddr", false, 2160, 930, 495, 315);

    auto* command = make<CaptionFrame>(dali, "frmCommandAndData", 120, 1560, 5175, 2820);
    command->setTitle(daliText(5007));
    makeLabel(command, "lblCommand", daliText(5008) + QLatin1Char(':'), 240, 360, 1815, 255);
    cboCommand = make<QComboBox>(command, "cboCommand", 240, 660, 3975, 315);
    lblCommandId = make<QLabel>(command, "lblCommandId", 4320, 660, 615, 315);
    lblCommandId->setFrameShape(QFrame::Box);
    lblCommandId->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    makeLabel(command, "lblData", daliText(5009) + QLatin1Char(':'), 240, 1200, 1815, 255);
    txtDataDec = numberBox(command, "txtDataDec", true, 240, 1500, 735, 315);
    makeLabel(command, "lblDataDecUnit", QStringLiteral("dec"), 1035, 1530, 435, 255);
    lblDataHex = hexLabel(command, "lblDataHex", 240, 1920, 735, 315);
    makeLabel(command, "lblDataHexUnit", QStringLiteral("hex"), 1035, 1950, 435, 255);
    sliDALIData = dataSlider(command, "sliDALIData", 1680, 1140, 615, 1440);
    auto* sendDali = make<QPushButton>(command, "btnSendDALICommand", 2520, 1860, 2415, 375);
    sendDali->setText(daliText(5010));
    tabCommands->addTab(dali, daliText(5002));

    // DSI commands
    auto* dsi = new QWidget;
    auto* dsiFrame = make<CaptionFrame>(dsi, "frmDataDSI", 120, 120, 5175, 3615);
    dsiFrame->setTitle(daliText(5013));
    makeLabel(dsiFrame, "lblDataDSI", daliText(5009) + QLatin1Char(':'), 240, 360, 1815, 255);
    txtDSIDataDec = numberBox(dsiFrame, "txtDSIDataDec", true, 240, 660, 735, 315);
    makeLabel(dsiFrame, "lblDSIDataDecUnit", QStringLiteral("dec"), 1035, 690, 435, 255);
    lblDSIDataHex = hexLabel(dsiFrame, "lblDSIDataHex", 240, 1080, 735, 315);
    makeLabel(dsiFrame, "lblDSIDataHexUnit", QStringLiteral("hex"), 1035, 1110, 435, 255);
    sliDSIData = dataSlider(dsiFrame, "sliDSIData", 1680, 300, 615, 2775);
    auto* sendDsi = make<QPushButton>(dsiFrame, "btnSendDSICommand", 2520, 3060, 2415, 375);
    sendDsi->setText(daliText(5012));
    tabCommands->addTab(dsi, daliText(5003));

    m_groupBox.emplace(txtGroupId, 0, 15);
    m_shortAddrBox.emplace(txtShortAddr, 0, 63);
    m_dataBox.emplace(txtDataDec, 0, 255);
    m_dsiDataBox.emplace(txtDSIDataDec, 0, 255);
    m_groupBox->setCaption([this] { return Option2->text(); });
    m_shortAddrBox->setCaption([this] { return Option3->text(); });
    for (NumberBox* data : {&*m_dataBox, &*m_dsiDataBox})
        data->setCaption([] { return daliText(5009) + QLatin1Char(':'); });
    m_dataBox->setCompanions(sliDALIData, {lblDataHex});
    m_dsiDataBox->setCompanions(sliDSIData, {lblDSIDataHex});

    // Broadcast at start: both address boxes greyed.
    setBoxEnabled(txtGroupId, false);
    setBoxEnabled(txtShortAddr, false);
    Option1->setChecked(true);

    connect(Option1, &QRadioButton::clicked, this, [this] { addressTypeClicked(2); });
    connect(Option2, &QRadioButton::clicked, this, [this] { addressTypeClicked(1); });
    connect(Option3, &QRadioButton::clicked, this, [this] { addressTypeClicked(0); });
    connect(txtGroupId, &QLineEdit::textChanged, this, [this] { addressBox_Change(*m_groupBox, m_nGroup); });
    connect(txtShortAddr, &QLineEdit::textChanged, this, [this] { addressBox_Change(*m_shortAddrBox, m_nShortAddr); });
    connect(txtDataDec, &QLineEdit::textChanged, this, [this] { dataBox_Change(*m_dataBox, sliDALIData, lblDataHex, m_nData); });
    connect(txtDSIDataDec, &QLineEdit::textChanged, this,
            [this] { dataBox_Change(*m_dsiDataBox, sliDSIData, lblDSIDataHex, m_nDSIData); });
    connect(sliDALIData, &QSlider::valueChanged, this, [this] { slider_Change(sliDALIData, txtDataDec, lblDataHex, m_nData); });
    connect(sliDSIData, &QSlider::valueChanged, this, [this] { slider_Change(sliDSIData, txtDSIDataDec, lblDSIDataHex, m_nDSIData); });
    connect(cboCommand, &QComboBox::currentIndexChanged, this, [this] { cboCommand_Click(); });
    connect(sendDali, &QPushButton::clicked, this, [this] { btnSendDALICommand_Click(); });
    connect(sendDsi, &QPushButton::clicked, this, [this] { btnSendDSICommand_Click(); });

    for (int i = 0; i < kCommandCount; ++i)
        cboCommand->addItem(commandTextAt(i));
    cboCommand->setCurrentIndex(0);
    cboCommand_Click();
}

void configCommands::addressTypeClicked(int type)
{
    m_nAddrType = type;
    setBoxEnabled(txtGroupId, type == 1);
    setBoxEnabled(txtShortAddr, type == 0);
}

void configCommands::addressBox_Change(NumberBox& box, int& stored)
{
    if (box.read() == NumberBox::Entry::Taken)
        stored = *box.value();
}

// A number taken moves the slider and shows in the hex label. While the box is emptied or holds a
// refused text (which it keeps as typed) the value stays, and the hex label is blank and the slider
// disabled: neither shows a number the box did not take.
void configCommands::dataBox_Change(NumberBox& box, QSlider* slider, QLabel* hex, int& stored)
{
    if (box.read() != NumberBox::Entry::Taken)
        return;
    stored = *box.value();
    const int value = stored;
    hex->setText(QString::number(value, 16).toUpper());
    slider->setValue(255 - value);
}

void configCommands::slider_Change(QSlider* slider, QLineEdit* box, QLabel* hex, int& stored)
{
    stored = 255 - slider->value();
    const int value = stored;
    box->setText(QString::number(value));
    hex->setText(QString::number(value, 16).toUpper());
}

void configCommands::cboCommand_Click()
{
    m_nCommandId = commandIdAt(cboCommand->currentIndex());
    lblCommandId->setText(m_nCommandId >= 0 && m_nCommandId <= 287 ? QString::number(m_nCommandId) : QString());
    const bool level = cboCommand->currentIndex() == 0;
    sliDALIData->setVisible(level);
    setBoxEnabled(txtDataDec, level);
    lblDataHex->setEnabled(level);
}

void configCommands::btnSendDALICommand_Click()
{
    if (operationMode() != 0) {
        forms::MsgBox::show(this, daliText(5122) + QLatin1Char('!'), daliText(5098), Icon::Information);
        return;
    }
    // The boxes the command takes its values from must hold a number; every one that does not is named.
    std::vector<const NumberBox*> used;
    if (m_nAddrType == 0)
        used.push_back(&*m_shortAddrBox);
    if (m_nAddrType == 1)
        used.push_back(&*m_groupBox);
    if (usesData(m_nCommandId))
        used.push_back(&*m_dataBox);
    if (!NumberBox::readyToUse(this, used))
        return;
    const int addr = m_nAddrType == 0 ? m_nShortAddr : m_nAddrType == 1 ? m_nGroup : -1;
    // A scene entry goes to the scene it names, whatever the greyed data box holds.
    const bool scene = m_nCommandId >= kFirstSceneId && m_nCommandId <= kLastSceneId;
    const int data = scene ? m_nCommandId - kFirstSceneId : m_nData;
    if (m_nCommandId == kResetId
        && forms::MsgBox::show(this, daliText(5134) + QLatin1Char('?'), daliText(5098), Icon::Information,
                               forms::MsgBox::Buttons::YesNo) != forms::MsgBox::Result::Yes)
        return;
    tellSendResult(sendCommandTo(m_nCommandId, data, m_nAddrType, addr));
}

void configCommands::tellSendResult(int result)
{
    // Every failed send is told each time (a call whose error box was shown has been told): one that
    // failed before its frame was handed over sent nothing; after, the frame may have gone out on
    // the line (its toggle was written) although nothing confirms it.
    if (result == kOk || result == kErrorShown)
        return;
    forms::MsgBox::show(this,
                        sendFailedReason(static_cast<int16_t>(result)) + QStringLiteral(": ")
                            + daliText(lastSendHandedOver() ? 5910 : 5921) + u'.',
                        daliText(5113), Icon::Critical);
}

void configCommands::btnSendDSICommand_Click()
{
    if (operationMode() != 1) {
        forms::MsgBox::show(this, daliText(5123) + QLatin1Char('!'), daliText(5098), Icon::Information);
        return;
    }
    if (!m_dsiDataBox->readyToUse())
        return;
    tellSendResult(sendDsi(m_nDSIData));
}

bool configCommands::usesData(int commandId)
{
    return commandId == cmd::DirectArcPower;
}

} // namespace tvk::dali
