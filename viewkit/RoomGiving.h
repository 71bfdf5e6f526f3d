#pragma once
// How the contents of a scrolled window give room when the window is shorter than they are. The
// parts that can be shorter (a tree, a list, a grid, the tab controls and frames around them) get
// shorter by one and the same height, and the controls below them (command buttons, progress bars,
// status lines) rise by as much, so that these stay in sight while the lists show fewer rows. Each
// part gives no more than leaves it its least height, the controls that keep their places inside it
// their room, and the rising controls clear of the controls above them that keep their places; what
// the contents cannot give, the window scrolls. Giving nothing puts every control back where it was
// built. The controls are named once they stand at the places they are built with.
#include <functional>
#include <utility>
#include <vector>
#include <QPointer>
#include <QWidget>

namespace tvk {

class RoomGiving {
public:
    // A control that gets shorter, its top kept: never below leastTwips, and never below what the
    // controls inside it that keep their places need (on every page of a tab control). A control
    // that scrolls what it shows (a list, a tree, a grid, a scrolled window) holds nothing of that.
    void shrinks(QWidget* control, int leastTwips = 0);
    // A control that rises by the height given, staying clear of the controls that keep their
    // places above it in its container.
    void rises(QWidget* control);

    bool empty() const { return m_shrinking.empty() && m_rising.empty(); }
    // Whether the control gets shorter or rises: its bottom lies given() higher than it was built.
    bool moves(const QWidget* control) const;

    // The most height the named controls can give, pixels.
    int most() const;
    // Gives that height (pixels, at least 0; the caller keeps to most()): every named control
    // stands where it was built, less the height given. Tells the listener when the height changed.
    void give(int pixels);
    int given() const { return m_given; }

    // Called after every change of the height given (a view fits what depends on it).
    void setOnGiven(std::function<void()> listener) { m_onGiven = std::move(listener); }

private:
    bool keepsPlace(const QWidget* control) const;
    // The height a shrinking control needs for the controls inside it that keep their places.
    int heightForFixedContents(const QWidget* control) const;

    std::vector<std::pair<QPointer<QWidget>, int>> m_shrinking;   // the control and its least height, pixels
    std::vector<QPointer<QWidget>> m_rising;
    int m_given = 0;
    std::function<void()> m_onGiven;
};

} // namespace tvk
