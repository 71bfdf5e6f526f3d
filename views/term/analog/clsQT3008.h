#pragma once
// The resistance-thermometer view of QT3008: the two scaling bits and the channel-off bit 11 of
// R32, and the sensor element (PT1000, NI1000, NI1000 Landis&Staefa) in bits 12 to 15. The NTC
// view builds on it: its R32 is the same.
#include "views/term/base/TermViewBase.h"

namespace tvk::term {

class OptionGroup;

class clsQT3008 : public TermViewBase {
    Q_OBJECT
public:
    explicit clsQT3008(QWidget* parent = nullptr);

protected:
    // For a view that adds its own parts: nothing is built yet.
    struct Unbuilt {};
    clsQT3008(Unbuilt, QWidget* parent) : TermViewBase(Generation::Second, parent) {}
    // The form with the feature and element frames side by side at its top; returns Frame(0).
    // option2: the German caption of the third element.
    QGroupBox* buildHead(int frameWidth, int frameHeight, int headWidth, const QString& option2);

    TVK_REGISTER_VIEW_STEPS;

private:
    OptionGroup* m_element = nullptr;
};

} // namespace tvk::term
