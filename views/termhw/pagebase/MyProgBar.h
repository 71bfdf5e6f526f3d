#pragma once
// A horizontal bar proportional to a value: a bordered frame (Shape_0) and, inside it, the bar
// (Shape_1), whose width is Value's share of Max (the whole inner width when Max is 0). Min takes
// no part in the drawing. A Value below 0 draws no bar.
#include <cstdint>
#include <QColor>
#include <QWidget>

class QLabel;

namespace tvk::termhw {

class MyProgBar : public QWidget {
    Q_OBJECT
public:
    explicit MyProgBar(QWidget* parent = nullptr);

    QColor Color() const;
    void setColor(const QColor& color);
    // Negative values read back as 0.
    int32_t Min() const { return m_min < 0 ? 0 : m_min; }
    void setMin(int32_t value);
    int32_t Max() const { return m_max < 0 ? 0 : m_max; }
    void setMax(int32_t value);
    // A value above Max is stored as Max.
    int32_t Value() const { return m_value; }
    void setValue(int32_t value);

    // The bar's width in pixels for an inner frame width, Max and Value (0 to the inner width).
    static int barWidth(int innerWidth, int32_t max, int32_t value);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();

    int32_t m_value = 0;
    int32_t m_max = 0;
    int32_t m_min = 0;
    QLabel* m_frame;
    QLabel* m_bar;
};

} // namespace tvk::termhw
