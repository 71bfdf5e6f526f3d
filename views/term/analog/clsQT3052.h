#pragma once
// The resistance-thermometer views of R32: eight feature bits and the sensor element in bits 12
// to 15. clsQT3052 serves QT3051, QT3052 and QT3054 with their variants: the two-wire box is hidden
// on QT3054, the Landis&Staefa element offered only on the -0029 variants, and the resistance
// output of QT3052-0027 reaches 10000 ohm. clsQT30529191 has its own four elements.
#include "views/term/base/TermViewBase.h"

namespace tvk::term {

class OptionGroup;

class clsQT3052 : public TermViewBase {
    Q_OBJECT
public:
    explicit clsQT3052(QWidget* parent = nullptr) : clsQT3052(false, parent) {}

protected:
    clsQT3052(bool variant9191, QWidget* parent);

    TVK_REGISTER_VIEW_STEPS;

private:
    bool m_variant;
    OptionGroup* m_element = nullptr;
};

class clsQT30529191 : public clsQT3052 {
    Q_OBJECT
public:
    explicit clsQT30529191(QWidget* parent = nullptr) : clsQT3052(true, parent) {}
};

} // namespace tvk::term
