#pragma once
// One picture of a DIP switch, drawn in code: a button so that a click on it reaches the view.
#include <array>
#include <functional>
#include <QAbstractButton>

namespace tvk::term::ethernet {

class DipPicture : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look {
        LeverUp,     // controller switch off: lever in the upper half, number grey
        LeverDown,   // controller switch on: lever in the lower half, number white
        Legend,      // the legend: an arrow down above "on"
        Grey,        // coupler switch off: a grey rectangle
        White,       // coupler switch on: a white rectangle
        Housing,     // the housing block left of switch 1
    };
    DipPicture(QWidget* parent, Look look, int number = 0);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Look m_look;
    int m_number;
};

// The pictures of a DIP-switch frame by element: off pictures 1..10, on pictures 11..20.
using DipPictures = std::array<DipPicture*, 21>;

// The ten switches of a frame: switch k is its on picture (element 10 + k, named picDip_<10 + k>)
// with its off picture (element k, picDip_<k>) in front of it, both at left + step * (k - 1), top,
// width(k) by height twips.
void addDipSwitches(QWidget* frame, DipPictures& pictures, DipPicture::Look onLook, DipPicture::Look offLook,
                    int left, int step, int top, const std::function<int(int k)>& width, int height);
// Runs click(e) when element e (1..20) is clicked.
void onDipClicks(const DipPictures& pictures, QObject* context, const std::function<void(int e)>& click);

} // namespace tvk::term::ethernet
