#pragma once
// The resistance-thermometer view of QT3008: the two scaling bits and the channel-off bit 11 of
// R32, and the sensor element (PT1000, NI1000, NI1000 Landis&Staefa) in bits 12 to 15.
#include "views/term/base/TermViewBase.h"

namespace tvk::term {

class OptionGroup;

class clsQT3008 : public TermViewBase {
    Q_OBJECT
public:
    explicit clsQT3008(QWidget* parent = nullptr);

protected:
    void InitControls() override;
    void InitLanguage(int32_t languageId) override;
    void DataToView() override;
    bool ViewToData() override;

private:
    OptionGroup* m_element = nullptr;
};

} // namespace tvk::term
