/*
 * Keeps at most one Qt translator installed for the whole program: follow takes out the old one
 * first, so a failed load leaves Qt's built-in English.
 */
#include "app/shell/QtTranslations.h"

#include <memory>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace tvk::app::QtTranslations {

namespace {
std::unique_ptr<QTranslator>& installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}
} // namespace

QString germanFile()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm");
}

bool follow(int languageType)
{
    std::unique_ptr<QTranslator>& current = installed();
    if (current) {
        QCoreApplication::removeTranslator(current.get());
        current.reset();
    }
    if (languageType != 0)
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!QFileInfo::exists(germanFile()) || !translator->load(germanFile()))
        return false;
    QCoreApplication::installTranslator(translator.get());
    // Qt does not own an installed translator; the static pointer keeps it alive, since destroying
    // it here would take its texts away.
    current = std::move(translator);
    return true;
}

} // namespace tvk::app::QtTranslations
