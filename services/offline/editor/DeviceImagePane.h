#pragma once
// The right pane of the editor: a drop-down of the device's tables ("Table 0", "Table 1", ...; for a
// terminal one per channel) at the top right and the register grid of the chosen table below.
#include <QWidget>

#include "services/offline/model/RegisterImage.h"

class QComboBox;

namespace tvk::offline {

class HexWindow;

class DeviceImagePane : public QWidget {
    Q_OBJECT
public:
    // The device image belongs to the editor and outlives the pane.
    explicit DeviceImagePane(const DeviceImage& device, QWidget* parent = nullptr);

    QComboBox* tableList() const { return m_tables; }
    HexWindow* grid() const { return m_grid; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    const DeviceImage& m_device;
    QComboBox* m_tables;
    HexWindow* m_grid;
};

} // namespace tvk::offline
