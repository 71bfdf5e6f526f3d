#pragma once
// The fonts of a test run (tests/fonts/fonts.conf.in): the fonts the project installs and no others,
// or, where the run says so (TARVIK_TEST_FONTS=arial-compatible), those with an Arial-compatible font
// beside them. A test that measures texts checks first that it has the set its run names: a machine
// whose fonts leak into the run would measure other widths than CI does.
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QString>
#include <QStringList>

namespace tvk::test {

inline bool arialCompatibleRun()
{
    return qEnvironmentVariable("TARVIK_TEST_FONTS") == QLatin1String("arial-compatible");
}

// Empty when the application sees the fonts of the run's set; else what it sees besides them.
inline QString fontSetMismatch()
{
    const bool arial = arialCompatibleRun();
    QStringList foreign;
    // Qt lists the generic families beside the fonts.
    const QStringList generic = {QStringLiteral("Sans Serif"), QStringLiteral("Serif"), QStringLiteral("Monospace")};
    for (const QString& family : QFontDatabase::families()) {
        if (!generic.contains(family) && !family.startsWith(QLatin1String("DejaVu")) && !(arial && family.startsWith(QLatin1String("Liberation"))))
            foreign << family;
    }
    if (!foreign.isEmpty())
        return QStringLiteral("fonts that the run does not name: ") + foreign.join(QStringLiteral(", "));
    const QString answered = QFontInfo(QFont(QStringLiteral("Arial"))).family();
    const QString expected = arial ? QStringLiteral("Liberation Sans") : QStringLiteral("DejaVu Sans");
    if (answered != expected)
        return QStringLiteral("\"Arial\" is answered by %1, not by %2").arg(answered, expected);
    return {};
}

} // namespace tvk::test
