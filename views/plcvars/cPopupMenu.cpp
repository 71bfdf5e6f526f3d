/*
 * Builds a menu from texts and returns the number of the chosen one.
 */
#include "views/plcvars/cPopupMenu.h"

#include <QAction>
#include <QMenu>

namespace tvk::plcvars {

int cPopupMenu::Popup(const QStringList& items, const QPoint& globalPos, QWidget* owner)
{
    QMenu menu(owner);
    menu.setObjectName(QStringLiteral("cPopupMenu"));
    for (int k = 1; k <= items.size(); ++k) {
        const QString& item = items.at(k - 1);
        QAction* action = isSeparator(item) ? menu.addSeparator() : menu.addAction(item);
        // Separators count too: of the texts A, -, B, choosing B returns 3.
        action->setData(k);
    }
    const QAction* chosen = menu.exec(globalPos);
    return chosen ? chosen->data().toInt() : 0;
}

} // namespace tvk::plcvars
