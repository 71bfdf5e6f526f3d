/*
 * Splits "name_N" at its last underscore; both functions use the same test, so index and base
 * agree: "a_b_2" gives 2 and "a_b", while "a_2x" gives -1 and stays whole.
 */
#include "platform/forms/ControlNames.h"

namespace tvk::forms {

namespace {
// Position of the '_' that starts a valid index suffix, or -1.
qsizetype indexSeparator(const QString& name)
{
    const qsizetype sep = name.lastIndexOf(QLatin1Char('_'));
    // Base and digits must not be empty; nine digits at most (999999999) always fit an int.
    if (sep <= 0 || sep == name.size() - 1 || name.size() - sep - 1 > 9)
        return -1;
    for (qsizetype i = sep + 1; i < name.size(); ++i) {
        if (name.at(i) < QLatin1Char('0') || name.at(i) > QLatin1Char('9'))
            return -1;
    }
    return sep;
}
} // namespace

int controlIndex(const QString& objectName)
{
    const qsizetype sep = indexSeparator(objectName);
    return sep < 0 ? -1 : objectName.mid(sep + 1).toInt();
}

QString controlBase(const QString& objectName)
{
    const qsizetype sep = indexSeparator(objectName);
    return sep < 0 ? objectName : objectName.left(sep);
}

} // namespace tvk::forms
