#include "app/core/SettingsReport.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include "app/core/AppStrings.h"
#include "app/core/Globals.h"
#include "app/core/modLogger.h"
#include "platform/forms/LineBreak.h"
#include "platform/registry/RegAccess.h"
#include "interfaces/Language.h"

namespace tvk::app::settingsReport {

namespace {

struct State {
    QMutex mutex;
    bool installed = false;
    bool told = false;      // the run's report is in the report box
    QString pending;        // the reason of a failure that waits for the report box
};

State& state()
{
    static State s;
    return s;
}

// On the user-interface thread: writes the waiting report when the box exists.
void tellPending()
{
    State& s = state();
    QString reason;
    {
        QMutexLocker lock(&s.mutex);
        if (!s.installed || s.told || s.pending.isEmpty() || !globals().gtxtLogBox)
            return;
        reason = s.pending;
        s.pending.clear();
        s.told = true;
    }
    modLogger::writeLog(text(LanguageHelper::current(), reason) + forms::kCrLf);
}

void failed(const QString& reason, bool toldByCaller)
{
    State& s = state();
    {
        QMutexLocker lock(&s.mutex);
        if (!s.installed || s.told)
            return;
        if (toldByCaller) {
            // The caller's own box told it: that is the run's one report.
            s.told = true;
            s.pending.clear();
            return;
        }
        if (s.pending.isEmpty())
            s.pending = reason;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        tellPending();
    else if (app)
        QMetaObject::invokeMethod(app, &tellPending, Qt::QueuedConnection);
}

} // namespace

QString text(int32_t languageId, const QString& reason)
{
    const QString lead = lang::isEnglish(languageId) ? appString(760)
                                         : QStringLiteral("Die Einstellungen können nicht gespeichert werden: ");
    return lead + reason;
}

void install()
{
    {
        QMutexLocker lock(&state().mutex);
        state().installed = true;
        state().told = false;
        state().pending.clear();
    }
    RegAccess::setWriteFailureHandler(&failed);
}

void flush()
{
    tellPending();
}

void uninstall()
{
    RegAccess::setWriteFailureHandler({});
    QMutexLocker lock(&state().mutex);
    state().installed = false;
    state().told = false;
    state().pending.clear();
}

} // namespace tvk::app::settingsReport
