/*
 * Lets the user pick one of a device's register tables and shows it in the grid. The combo box
 * index is the index into the device's tables, and the pane keeps a reference to the device, so
 * the image must not be replaced while the pane exists.
 */
#include "services/offline/editor/DeviceImagePane.h"

#include <algorithm>
#include <QComboBox>

#include "services/offline/editor/HexWindow.h"

namespace tvk::offline {

DeviceImagePane::DeviceImagePane(const DeviceImage& device, QWidget* parent)
    : QWidget(parent), m_device(device), m_tables(new QComboBox(this)), m_grid(new HexWindow(this))
{
    setObjectName(QStringLiteral("CDeviceImageWindow"));
    m_tables->setObjectName(QStringLiteral("cboTable"));
    for (size_t i = 0; i < device.tables.size(); ++i)
        m_tables->addItem(QStringLiteral("Table %1").arg(i));
    m_tables->setCurrentIndex(0);
    // Set directly, because the signal is connected only afterwards.
    m_grid->setTable(device.tables.empty() ? nullptr : &device.tables.front());
    connect(m_tables, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A combo box reports index -1 when it has no current entry.
        if (index >= 0 && static_cast<size_t>(index) < m_device.tables.size())
            m_grid->setTable(&m_device.tables[static_cast<size_t>(index)]);
    });
}

void DeviceImagePane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    const int listWidth = std::max(100, m_tables->sizeHint().width());
    m_tables->setGeometry(w - listWidth, 0, listWidth, m_tables->sizeHint().height());
    m_tables->setMaxVisibleItems(std::max(1, std::max(h, 100) / std::max(1, m_tables->sizeHint().height())));
    const int top = m_tables->height() + 2;
    // A grid wider than the pane keeps its right edge in view: with a width of 300 and a minimum
    // of 420 it starts at x = -120.
    const int gridWidth = std::max(w, m_grid->minimumWidthHint());
    m_grid->setGeometry(w - gridWidth, top, gridWidth, std::max(0, h - top));
}

} // namespace tvk::offline
