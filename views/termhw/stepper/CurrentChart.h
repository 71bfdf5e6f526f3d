#pragma once
// The chart of the coil current table: one electrical period of both coils for the selected step
// width, as staircases over their reference sines, on a grid of the table's value steps. Drawn
// whole with QPainter whenever it shows.
#include <QWidget>

#include "views/termhw/stepper/StepperRules.h"

namespace tvk::termhw::stepper {

class CurrentChart : public QWidget {
    Q_OBJECT
public:
    explicit CurrentChart(QWidget* parent = nullptr);

    void setTable(const CurrentTable& table, int stepMode);
    // The pixel point of a chart point (x 0..490, y -159..161).
    QPointF toPixel(const QPointF& p) const;
    int redraws() const { return m_redraws; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CurrentTable m_table{};
    int m_stepMode = 0;
    int m_redraws = 0;
};

} // namespace tvk::termhw::stepper
