#pragma once
// The view of the radio terminal: its DIP-switch mode (R16), the radio channel (R32) and, for a
// slave, the watchdog time (R38); for the master the slaves 1 to 7 the last scan found (R40) and a
// new scan, which the terminal runs when its control byte in the coupler's output image holds 4.
// The scan keeps output word 0 of the coupler as it found it, on every path.
#include <memory>
#include <optional>

#include "viewkit/LockedFocus.h"
#include "views/term/base/TermViewBase.h"
#include "views/term/serialcomm/RadioRules.h"
#include "interfaces/Discard.h"

namespace tvk {
class TimedWait;
}

namespace tvk::term {

class clsQV6771 : public TermViewBase {
    Q_OBJECT
public:
    explicit clsQV6771(QWidget* parent = nullptr);
    ~clsQV6771() override;

    // The terminal needs this long for a scan.
    static constexpr int kScanMs = 5000;
    bool scanRunning() const { return m_scan.has_value(); }

protected:
    TVK_REGISTER_VIEW_STEPS;
    void ReadRegisters() override;

private:
    struct Scan {
        int32_t word0 = 0;          // output word 0 as found
        QStringList problems;
    };
    void readIdentity();
    void showSlaves(int32_t r40);
    // Found slaves green, the others grey.
    void showSlaveBoxes(int32_t r40);
    void setLayout(bool master);
    void cmdScan_Click();
    // Control word 0 and output word 0 back; readSlaves: R40 first; report: problems in a message.
    void endScan(bool readSlaves, bool report = true);
    TVK_NODISCARD int32_t writeOutput(int reg, int32_t value, QStringList& problems);
    void setScanning(bool scanning);

    bool m_identityRead = false;
    QString m_mode;
    std::optional<radio::ControlByte> m_control;
    std::optional<Scan> m_scan;
    TimedWait* m_wait = nullptr;
    LockedFocus m_focus;
};

} // namespace tvk::term
