#pragma once
// The history chart of the live views: a black grid of one column a second with up to six traces,
// each a variable's history drawn in the colour of its slot, with a gap where nothing was read.
// While the values cannot be read, a line across the chart's top (lblNotRead) says so.
#include <functional>
#include <QFrame>

class QLabel;

#include "native/chan/History.h"

namespace tvk::native {

// A variable whose history a chart can draw.
struct HistoryTrace {
    explicit HistoryTrace(int type) : traceType(type) {}
    int traceType;
    IO_CHistory history;
};

class IO_CHistoryChart : public QFrame {
public:
    using Clock = std::function<uint32_t()>;
    IO_CHistoryChart(Clock clock, QWidget* parent = nullptr);

    // The slot taken (highest free), or -1 when all six are used.
    int addTrace(HistoryTrace* trace);
    void removeTrace(HistoryTrace* trace);
    const TraceSlots<HistoryTrace>& traceSlots() const { return m_slots; }
    const ChartGeometry& geometry() const { return m_geometry; }

    // The pen colour of a slot.
    static QColor slotColour(int slot);

    // The refresh rate of the polling consumers: a repaint is asked for on a change, or at least
    // every 30 ms of engine time.
    void onDataChanged(bool changed, uint32_t cycleTick);
    // During a lease command: asks for a repaint after more than 29 ms and paints at once.
    void onUpdate(uint32_t tick);

    // The line that says why the values are not current; empty hides it. A text wider than the
    // chart is cut with "…" and shown whole as the line's tooltip.
    void setNotice(const QString& text);
    QString notice() const { return m_noticeText; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeNotice();

    Clock m_clock;
    QLabel* m_notice = nullptr;
    QString m_noticeText;
    TraceSlots<HistoryTrace> m_slots;
    ChartGeometry m_geometry;
    uint32_t m_lastRequest = 0;
};

} // namespace tvk::native
