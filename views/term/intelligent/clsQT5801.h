#pragma once
// The view of the up/down counter terminal with switching outputs. The view's channel carries
// four tracks in its user registers, eight apart from R32: a feature word (eight boxes; box 7 shows
// bit 12 and cannot be changed) and the times Ti, Tv and Td in microseconds. One tab per track;
// all four are read and written as one block R32..R59. Only the view's channel is ever written.
#include "views/term/base/TermViewBase.h"

namespace tvk::term {

class clsQT5801 : public TermViewBase {
    Q_OBJECT
public:
    explicit clsQT5801(QWidget* parent = nullptr);

    static constexpr int kTracks = 4;
    // The first register of track t (1 to 4): the feature word.
    static constexpr int trackBase(int track) { return 24 + 8 * track; }

protected:
    TVK_REGISTER_VIEW_STEPS;
};

} // namespace tvk::term
