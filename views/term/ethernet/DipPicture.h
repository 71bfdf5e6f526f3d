#pragma once
// One picture of a DIP switch, drawn in code: a button so that a click on it reaches the view.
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

} // namespace tvk::term::ethernet
