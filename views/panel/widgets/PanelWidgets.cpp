#include "views/panel/widgets/PanelWidgets.h"

#include <array>
#include <QGroupBox>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>

#include "platform/forms/ControlNames.h"

namespace tvk::panel {

using forms::makeControl;
using forms::twipsToPixels;

LedShape::LedShape(QWidget* parent) : QWidget(parent), m_fill(palette().color(QPalette::Button)) {}

void LedShape::setFillColor(const QColor& colour)
{
    if (m_fill == colour)
        return;
    m_fill = colour;
    update();
}

void LedShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(m_fill);
    p.setPen(Qt::black);
    p.drawEllipse(rect().adjusted(0, 0, -1, -1));
}

clsDeviceVDButton::clsDeviceVDButton(QWidget* parent) : PanelWidget(1, parent)
{
    resize(twipsToPixels(375), twipsToPixels(615));
    auto* frame = makeControl<QFrame>(this, QStringLiteral("DeviceFrame"), 0, 0, 375, 525);
    setDeviceFrame(frame);
    ledShape = makeControl<LedShape>(frame, QStringLiteral("LedShape"), 40, 130, 105, 135);
    chkButton = makeControl<QCheckBox>(frame, QStringLiteral("chkButton"), 40, 270, 285, 200);
    connect(chkButton, &QCheckBox::pressed, this, [this] { writeKey(true); });
    connect(chkButton, &QCheckBox::released, this, [this] { writeKey(false); });
    connect(chkButton, &QCheckBox::clicked, this, [this](bool checked) { writeKey(checked); });
}

void clsDeviceVDButton::writeKey(bool on)
{
    if (isRefused() || spec().outBitLength < 1)
        return;
    // The output byte is read and written back with the key's bit, off the window's thread.
    postTransfer([address = spec().outByte, bit = spec().outBit, on](IPanelLink& link) {
        try {
            uint8_t byte = 0;
            link.ReadDpramByte(address, byte);
            byte = withBit(byte, bit, on);
            link.WriteDpramByte(address, byte);
            return true;
        } catch (const ComError&) {
            // The next poll shows the panel as it is: the key's LED tells whether the bit was taken.
            return false;
        }
    });
}

void clsDeviceVDButton::SetKey(bool checked)
{
    // Showing the polled state is no handling of the key: nothing is written.
    chkButton->setChecked(checked);
}

void clsDeviceVDButton::SetLed(bool lit)
{
    const auto colours = ledColours(spec().colour);
    if (colours)
        ledShape->setFillColor(lit ? colours->lit : colours->unlit);
}

void clsDeviceVDButton::TriggerDevice()
{
    if (isRefused())
        return;
    if (spec().inBitLength > 0) {
        uint8_t byte = 0;
        ReadInBytes(1, &byte);
        SetKey(isBitSet(byte, spec().inBit));
    }
    if (spec().outBitLength >= 1) {
        uint8_t byte = 0;
        ReadOutBytes(1, &byte);
        SetLed(isBitSet(byte, spec().outBit));
    }
}

clsDeviceVDLOFO::clsDeviceVDLOFO(QWidget* parent) : PanelWidget(2, parent)
{
    resize(twipsToPixels(2655), twipsToPixels(615));
    auto* frame = makeControl<QFrame>(this, QStringLiteral("DeviceFrame"), 0, 0, 2535, 525);
    setDeviceFrame(frame);
    chkLOFO = makeControl<QCheckBox>(frame, QStringLiteral("chkLOFO"), 120, 240, 2295, 195);
    chkLOFO->setText(QStringLiteral("Datakey inserted"));
    chkLOFO->setAttribute(Qt::WA_TransparentForMouseEvents);   // it shows the switch, the user cannot change it
    chkLOFO->setFocusPolicy(Qt::NoFocus);
    // Neither inserted nor not until a poll read it.
    chkLOFO->setTristate(true);
    chkLOFO->setCheckState(Qt::PartiallyChecked);
}

void clsDeviceVDLOFO::TriggerDevice()
{
    if (isRefused())
        return;
    uint8_t byte = 0;
    ReadInBytes(1, &byte);
    chkLOFO->setChecked(isBitSet(byte, spec().inBit));
}

clsDeviceVDDPRAM::clsDeviceVDDPRAM(QWidget* parent) : PanelWidget(3, parent)
{
    resize(twipsToPixels(8175), twipsToPixels(3255));
    auto* frame = makeControl<QGroupBox>(this, QStringLiteral("DeviceFrame"), 0, 0, 7095, 3015);
    frame->setTitle(QStringLiteral("DPRAM Online"));
    setDeviceFrame(frame);
    chkCyclicRefresh = makeControl<QCheckBox>(frame, QStringLiteral("chkCyclicRefresh"), 240, 240, 2655, 255);
    chkCyclicRefresh->setText(QStringLiteral("Cyclic"));
    chkCyclicRefresh->setChecked(true);
    makeControl<QLabel>(frame, QStringLiteral("lblPDCycles"), 240, 600, 1575, 255)->setText(QStringLiteral("PD cycles:"));
    // The counters stand blank until a poll read them.
    lblPDCyclesValue = makeControl<QLabel>(frame, QStringLiteral("lblPDCyclesValue"), 1920, 600, 495, 255);
    makeControl<QLabel>(frame, QStringLiteral("lblPDErrors"), 4680, 600, 1575, 255)->setText(QStringLiteral("PD errors:"));
    lblPDErrorsValue = makeControl<QLabel>(frame, QStringLiteral("lblPDErrorsValue"), 6360, 600, 495, 255);
    ListView1 = makeControl<QTreeWidget>(frame, QStringLiteral("ListView1"), 240, 960, 6615, 1815);
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QStringLiteral("Offset"), QStringLiteral("Data")});
    ListView1->header()->resizeSection(0, twipsToPixels(1000));
    ListView1->header()->resizeSection(1, twipsToPixels(5000));
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    ListView1->setFont(mono);
    // Each row shows its offset and all sixteen bytes: the columns take their texts' width, and the
    // list, its frame and the widget grow by what the design's width lacks.
    const QFontMetrics fm = ListView1->fontMetrics();
    const int padding = 2 * fm.averageCharWidth();
    const std::array<uint8_t, 16> sample{};
    const int offsetWidth = std::max(twipsToPixels(1000), fm.horizontalAdvance(dpramOffsetText(kWindowSize / 16 - 1)) + padding);
    const int dataWidth = std::max(twipsToPixels(5000), fm.horizontalAdvance(dpramDataText(sample)) + padding);
    ListView1->header()->resizeSection(0, offsetWidth);
    ListView1->header()->resizeSection(1, dataWidth);
    const int needed = offsetWidth + dataWidth + 2 * ListView1->frameWidth()
        + ListView1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ListView1);
    const int missing = needed - ListView1->width();
    if (missing > 0) {
        ListView1->resize(ListView1->width() + missing, ListView1->height());
        frame->resize(frame->width() + missing, frame->height());
        resize(width() + missing, height());
    }
}

void clsDeviceVDDPRAM::TriggerDevice()
{
    if (isRefused())
        return;
    std::array<uint8_t, kWindowSize> window{};
    // The whole window, as far as the dual-port memory reaches from InByteOff.
    const int start = spec().inByte;
    const int count = std::min(kWindowSize, kDpramSize - start);
    try {
        if (count > 0)
            ReadInBytes(count, window.data());
    } catch (const ComError&) {
        window.fill(0);
    }
    if (!chkCyclicRefresh->isChecked())
        return;
    ListView1->setUpdatesEnabled(false);
    if (!m_listFilled)
        ListView1->clear();
    for (int row = 0; row < kWindowSize / 16; ++row) {
        const QString offset = dpramOffsetText(row);
        const QString data = dpramDataText(std::span<const uint8_t>(window.data() + 16 * row, 16));
        if (!m_listFilled) {
            ListView1->addTopLevelItem(new QTreeWidgetItem(QStringList{offset, data}));
        } else if (QTreeWidgetItem* item = ListView1->topLevelItem(row)) {
            item->setText(0, offset);
            item->setText(1, data);
        }
    }
    m_listFilled = true;
    ListView1->setUpdatesEnabled(true);
    // Only a panel link answers the counter; without one the labels keep their text. The poll read
    // it beside the window with the memory: a counter it did not get is shown as not read.
    if (panelLink()) {
        const std::optional<int16_t> cycles = polledCycles();
        lblPDCyclesValue->setText(cycles ? QString::number(static_cast<uint16_t>(*cycles)) : QStringLiteral("?"));
        lblPDErrorsValue->setText(QString::number(window[kErrorCounterOffset]));
    }
}

} // namespace tvk::panel
