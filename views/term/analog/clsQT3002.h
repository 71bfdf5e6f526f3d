#pragma once
// The high-resolution resistance-thermometer view: R32 with three feature bits, the resolution
// (bit 5: 1/100 °C when set, 1/10 °C when clear, shown by two boxes that act as one two-way
// switch) and the element code in bits 8 to 15; the input filter in bits 0 to 3 of R37. The window
// is R32 to R63.
#include "views/term/base/TermViewBase.h"

namespace tvk::term {

class ComboCode;
class OptionGroup;

class clsQT3002 : public TermViewBase {
    Q_OBJECT
public:
    explicit clsQT3002(QWidget* parent = nullptr);

protected:
    TVK_REGISTER_VIEW_STEPS;

private:
    void chkFeature_Click(int index);
    void colourResolution();

    OptionGroup* m_element = nullptr;
    ComboCode* m_filter = nullptr;
};

} // namespace tvk::term
