/*
 * Looks up texts by number in one table, built on first use and then shared.
 */
#include "app/shell/AppStrings.h"

namespace tvk::app {

const StringTable& appStrings()
{
    static const StringTable table{
        {501, QStringLiteral("&Cancel")},
    };
    return table;
}

QString appString(int id)
{
    return appStrings().text(id).value_or(QString());
}

} // namespace tvk::app
