#pragma once
// A state line that keeps the room it was made with, whatever its text: the text wraps within the
// room, and a text that needs more lines than the room holds is cut after the last line that fits
// with "…" (text() stays the whole text). It asks for no room of its own, so a long text widens no
// view: the view shows the whole text as the line's tooltip and tells it in the report box.
#include <QLabel>
#include <QStringList>

namespace tvk {

class StateLabel : public QLabel {
public:
    explicit StateLabel(QWidget* parent = nullptr);

    // Whether the text needs more room than the label has.
    bool isCut() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The lines shown in the room, the last one cut with "…" when the text goes on.
    QStringList shownLines(bool* cut = nullptr) const;
};

} // namespace tvk
