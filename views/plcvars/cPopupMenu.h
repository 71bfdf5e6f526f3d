#pragma once
// The context menu of the declaration generator's grid: one entry per text, a text that is "-"
// (blanks around it aside) a separator; the entries are numbered from 1 in the order given.
#include <QPoint>
#include <QStringList>

class QWidget;

namespace tvk::plcvars {

class cPopupMenu {
public:
    // Shows the menu ("cPopupMenu") at a screen position and waits for the choice: the number of
    // the chosen entry, 0 when the menu was dismissed.
    int Popup(const QStringList& items, const QPoint& globalPos, QWidget* owner = nullptr);

    static bool isSeparator(const QString& item) { return item.trimmed() == QLatin1String("-"); }
};

} // namespace tvk::plcvars
