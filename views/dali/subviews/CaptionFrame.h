#pragma once
// A frame whose caption sits in its top border line, the line broken behind the text, as the
// forms draw a frame's caption. The controls inside keep their places: the line runs through the
// middle of the caption's first text line, so a control placed below the caption lies inside.
#include <QGroupBox>
#include <QRect>

namespace tvk::dali {

class CaptionFrame : public QGroupBox {
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;

    // Where the top border line runs, and the room the caption takes out of it.
    int borderTop() const;
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tvk::dali
