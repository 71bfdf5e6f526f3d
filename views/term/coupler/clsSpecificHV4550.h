#pragma once
// Coupler parameter view of the Interbus couplers: four operation-mode switches, the device
// diagnostic and, on the HV4580 only, the internal watchdog time.
#include "views/term/coupler/CouplerViewBase.h"

namespace tvk::term::coupler {

class clsSpecificHV4550 : public CouplerViewBase {
    Q_OBJECT
public:
    explicit clsSpecificHV4550(QWidget* parent = nullptr);

protected:
    void InitControls() override;
    void InitLanguage(int32_t languageId) override;
    void DataToView() override;
    bool ViewToData() override;
};

} // namespace tvk::term::coupler
