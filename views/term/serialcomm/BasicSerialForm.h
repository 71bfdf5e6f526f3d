#pragma once
// The form of the serial views with the basic layout only: seven baud rates, 1 to 5 data bytes.
#include "views/term/serialcomm/SerialViewBase.h"

namespace tvk::term::serial {

SerialForm basicSerialForm(std::vector<Feature> features, const QString& tab1German, int tab1EnglishId);
// The basic layout with these feature boxes.
SerialLayout basicLayout(std::vector<BoxBit> features);

} // namespace tvk::term::serial
