#pragma once
// The page of the one-channel oscilloscope-type analog input terminal QT3911: the two-channel
// page's registers on the page's own channel, two trigger units, one analog input, three tabs.
#include "views/termhw/measure/ScopePage.h"

namespace tvk::termhw {

class configQT3911 : public ScopePage {
    Q_OBJECT
public:
    explicit configQT3911(QWidget* parent = nullptr);

protected:
    void InitLanguage() override;
};

} // namespace tvk::termhw
