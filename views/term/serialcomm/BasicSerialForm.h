#pragma once
// Parts of the serial views' forms that several views share: the form of the views with the basic
// layout only (seven baud rates, 1 to 5 data bytes), the frames, the nine feature boxes.
#include "views/term/serialcomm/SerialViewBase.h"

namespace tvk::term::serial {

SerialForm basicSerialForm(std::vector<Feature> features, const QString& tab1German, int tab1EnglishId);
// The five frames of the form as members 0 to 4 of one frame array: length, features, baud rate,
// data frame, stop bits.
void setFrames(SerialForm& form, const QString& array);
// The nine feature boxes of the terminals with the extended interface; box 0 is the RS232
// handshake or, on the RS485 terminal, half duplex.
std::vector<Feature> nineFeatures(const char* box0German, int box0EnglishId, const char* box0English);
// The basic layout with these feature boxes.
SerialLayout basicLayout(std::vector<BoxBit> features);

} // namespace tvk::term::serial
