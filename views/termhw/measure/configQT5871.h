#pragma once
// The page of the incremental encoder terminal QT5871: five bits of R32 (counter mode, dual
// channel mode, whole process image, gate levels), read and written at channel 0 of the terminal
// whatever channel the page was opened for. The dual channel box is hidden and carries its bit
// through; the bits without a box are written as 0.
#include "views/termhw/measure/MeasurePage.h"

namespace tvk::termhw {

class configQT5871 : public MeasurePage {
    Q_OBJECT
public:
    explicit configQT5871(QWidget* parent = nullptr);
};

} // namespace tvk::termhw
