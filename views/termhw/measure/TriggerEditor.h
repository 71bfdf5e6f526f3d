#pragma once
// The trigger-logic editor of the oscilloscope-type input pages: one trigger unit at a time as a
// signal-flow diagram, drawn with QPainter. On the left the input pictures `imgInput` (sources and
// releases), in the middle the event pictures `imgLogic`, the AND symbol, on the right the action
// pictures `imgTarget`; a line joins each selected picture to its group. A click on a picture
// changes the selection of the shown unit by the editor's rules (TriggerWord.h).
#include <QAbstractButton>
#include <QWidget>
#include <set>
#include <vector>

#include "views/termhw/measure/TriggerWord.h"

namespace tvk::termhw {

// One clickable picture of the editor, drawn as a vector symbol of its kind.
class TriggerPicture : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { Source, Release, Event, Action };
    TriggerPicture(Kind kind, int symbol, QWidget* parent);
    Kind kind() const { return m_kind; }
    // The symbol drawn: the source/release code index, event index or action index.
    void setSymbol(int symbol);
    void setNextUnit(int unitNumber) { m_nextUnit = unitNumber; update(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Kind m_kind;
    int m_symbol;
    int m_nextUnit = 2;
};

class TriggerEditor : public QWidget {
    Q_OBJECT
public:
    // selections: one per unit, owned by the page.
    TriggerEditor(const ScopeVariant& variant, std::vector<TriggerSelection>& selections, QWidget* parent);

    int selectedUnit() const { return m_unit; }
    // Shows a unit (0 .. units - 1); another index does nothing.
    void showUnit(int unit);
    // The connecting lines shown for a unit (the indices of the form's line pictures: 80 + input,
    // 101 + event and 107 + event, 113 + action).
    static std::set<int> unitLines(const TriggerSelection& sel, int unit, const ScopeVariant& v);
    // The lines of the shown unit; none while its selection is not known.
    std::set<int> visibleLines() const;
    // Whether a unit's selection is known: its control word was read (or a click chose it). A unit
    // not known is drawn without lines; the page greys the editor meanwhile.
    void setUnitKnown(int unit, bool known);
    bool unitKnown(int unit) const;

signals:
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void clicked(TriggerPicture::Kind kind, int index);
    QPoint inputPoint(int k) const;
    QPoint eventLeft(int k) const;
    QPoint eventRight(int k) const;
    QPoint actionPoint(int k) const;

    const ScopeVariant& m_variant;
    std::vector<TriggerSelection>& m_sel;
    int m_unit = 0;
    std::vector<bool> m_known;
    std::vector<TriggerPicture*> m_inputs;
    std::vector<TriggerPicture*> m_events;
    std::vector<TriggerPicture*> m_actions;
};

} // namespace tvk::termhw
