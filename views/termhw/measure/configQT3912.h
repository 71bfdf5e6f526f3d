#pragma once
// The page of the two-channel oscilloscope-type analog input terminal QT3912: both channels of the
// terminal whatever channel the host names, four trigger units, five tabs (trigger logic, general
// settings, trigger values, process data, and an oscilloscope tab that only shows a notice).
#include "views/termhw/measure/ScopePage.h"

namespace tvk::termhw {

class configQT3912 : public ScopePage {
    Q_OBJECT
public:
    explicit configQT3912(QWidget* parent = nullptr);

protected:
    void InitLanguage() override;
};

} // namespace tvk::termhw
