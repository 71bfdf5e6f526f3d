#pragma once
// The simulated station program's demo station ("demo.xml") as the program's tree shows it in
// English: one top node per device.
#include <QStringList>

namespace tvk::test {

inline const QStringList& demoStationTree()
{
    static const QStringList devices{
        "Pos 0: HV3880-0000  (HV3880)",
        "Pos 1: QT1xx4-0000  (4 channel dig. input)",
        "Pos 2: QT2xx4-0000  (4 channel dig. output)",
        "Pos 3: QT1xx8-0000  (8 channel dig. input)",
        "Pos 4: QT2752-0000  (2 channel intelligent)",
        "Pos 5: QT5851-0000  (1 channel position/displacement)",
        "Pos 6: QT2701-0000  (1 channel intelligent)",
        "Pos 7: QT4552-0000  (2 channel ana. output)",
        "Pos 8: QT5551-0000  (1 channel position/displacement)",
        "Pos 9: QT5881-0000  (1 channel position/displacement)",
        "Pos 10: QT5801-0000  (1 channel position/displacement)",
        "Pos 11: QT9580-0000  (End terminal)",
    };
    return devices;
}

} // namespace tvk::test
