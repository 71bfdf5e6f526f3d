#pragma once
// The three widget kinds of the panel device map.
#include <QCheckBox>
#include <QColor>
#include <QLabel>
#include <QTreeWidget>

#include "views/panel/widgets/PanelWidget.h"

namespace tvk::panel {

// The LED of a key: a filled circle.
class LedShape : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor fillColor READ fillColor)
public:
    explicit LedShape(QWidget* parent = nullptr);
    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
};

// Kind 1: a key with its LED. Polling shows the key's input bit and the LED's output bit and writes
// nothing; only the user's handling of the key writes its output bit.
class clsDeviceVDButton : public PanelWidget {
    Q_OBJECT
public:
    explicit clsDeviceVDButton(QWidget* parent = nullptr);
    void TriggerDevice() override;

private:
    // The user pressed, released or clicked the key: bit OutBitOff of the output byte set or cleared.
    void writeKey(bool on);
    void SetKey(bool checked);
    void SetLed(bool lit);

    QCheckBox* chkButton;
    LedShape* ledShape;
};

// Kind 2: a LOFO switch, "Datakey inserted", following its input bit.
class clsDeviceVDLOFO : public PanelWidget {
    Q_OBJECT
public:
    explicit clsDeviceVDLOFO(QWidget* parent = nullptr);
    void TriggerDevice() override;

private:
    QCheckBox* chkLOFO;
};

// Kind 3: a window of 1024 bytes of the dual-port memory from InByteOff, with the process-data
// cycle and error counters, refreshed while "Cyclic" is checked.
class clsDeviceVDDPRAM : public PanelWidget {
    Q_OBJECT
public:
    static constexpr int kWindowSize = 1024;
    static constexpr int kErrorCounterOffset = 779;

    explicit clsDeviceVDDPRAM(QWidget* parent = nullptr);
    // Never throws: a failing read leaves the bytes not read at 0, a failing display step ends the
    // display.
    void TriggerDevice() override;

private:
    QCheckBox* chkCyclicRefresh;
    QLabel* lblPDCyclesValue;
    QLabel* lblPDErrorsValue;
    QTreeWidget* ListView1;
    bool m_listFilled = false;
};

} // namespace tvk::panel
