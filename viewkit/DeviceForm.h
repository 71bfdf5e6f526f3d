#pragma once
// The form that the register views with Apply and Cancel share, on the contents of the view's
// ScrolledWindow1: the device header frame Frame2 at the top, the view's own frame Frame(0) below it
// and the buttons cmdApply "&Übernehmen" and cmdCancel "&Abbrechen" at its right. What the header
// shows is each view pattern's own; the line in it that tells what could not be read from the
// device (lblDeviceState) is shared.
#include <functional>
#include <QString>

class QGroupBox;
class QLabel;
class QWidget;

namespace tvk {

// Lengths in twips.
struct DeviceFormLayout {
    int headerHeight;
    int frameTop;
    int buttonWidth;
};

class DeviceForm {
public:
    static constexpr int kMargin = 120;
    static constexpr int kHeaderTop = 60;
    static constexpr int kButtonHeight = 375;

    // Creates the header Frame2 on contents, as wide as Frame(0) of frameWidth and the buttons.
    DeviceForm(QWidget* view, QWidget* contents, const DeviceFormLayout& layout, int frameWidth);

    QGroupBox* header() const { return m_header; }
    // The width of the header: Frame(0), a margin and the buttons.
    int width() const { return m_width; }

    // Adds Frame(0) of frameHeight below the header and the buttons at its right, which run apply
    // and cancel, and sizes the view to hold them. Returns Frame(0).
    QGroupBox* finish(int frameHeight, std::function<void()> apply, std::function<void()> cancel);

private:
    QWidget* m_view;
    QWidget* m_contents;
    DeviceFormLayout m_layout;
    int m_frameWidth;
    int m_width;
    QGroupBox* m_header;
};

// Tab reaches cmdApply and cmdCancel after every control of the view that comes before them in the
// Tab order, as they stand at the right of the view's own controls: a view calls it once its
// controls are made (they are made after the buttons).
void tabToButtonsLast(QWidget* view);

// The header's line that tells what could not be read from the device, hidden while it is empty.
QLabel* addDeviceStateLabel(QWidget* header, int left, int top, int width, int height = 255);
void showDeviceState(QLabel* label, const QString& problem);
// The same line in the report box, where every page's losses are told alike: the view's type and
// position first ("QT4264-0000 (Pos. 1): R11 not read (ComErrTimeout1); ..."), as the header shows them.
void reportDeviceState(const QWidget* view, const QString& problem);

} // namespace tvk
