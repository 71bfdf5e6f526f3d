#include "app/station/clsProject.h"

#include <array>
#include <memory>

#include "app/core/Globals.h"
#include "app/core/clsCommon.h"
#include "app/core/modLogger.h"
#include "app/station/LinkTarget.h"
#include "interfaces/ComError.h"
#include "interfaces/DeviceFamily.h"
#include "platform/forms/LineBreak.h"
#include "platform/registry/RegAccess.h"
#include "interfaces/Language.h"

namespace tvk::app {

namespace {

std::unique_ptr<clsProject>& slot()
{
    static std::unique_ptr<clsProject> s;
    return s;
}

using forms::kCrLf;

QString portOpenFailedText(const QString& why)
{
    if (lang::isEnglish(LanguageHelper::current()))
        return QStringLiteral("Login: the port cannot be opened (") + why + QStringLiteral("). Offline.");
    return QStringLiteral("Login: Die Schnittstelle kann nicht geöffnet werden (") + why + QStringLiteral("). Offline.");
}

QString describe(const ComError& e)
{
    const QString what = QString::fromStdString(e.what());
    return what.isEmpty() ? QStringLiteral("Number: %1").arg(e.number())
                          : what + QStringLiteral(", Number: %1").arg(e.number());
}

} // namespace

clsProject& clsProject::instance()
{
    if (!slot())
        slot().reset(new clsProject());
    return *slot();
}

void clsProject::release()
{
    slot().reset();
}

void clsProject::setOnline(bool online)
{
    if (online == m_online)
        return;
    if (online)
        login();
    else
        logout();
}

void clsProject::login()
{
    const DevComPtr dev = globals().gobjDevCom;   // kept alive for the whole login

    // Without an open port there is nothing to test: stay offline and say why.
    QString openFailure;
    if (!dev) {
        openFailure = QStringLiteral("no device communication channel");
    } else {
        try {
            m_lastResult = dev->PortOpen();
        } catch (const ComError& e) {
            m_lastResult = e.number();
            openFailure = describe(e);
        }
    }
    // A port that did not open and whose object says why is no silent station: the reason is
    // reported at once, without test reads that could only fail.
    const bool german = lang::isGerman(LanguageHelper::current());
    QString failureLine = openFailure.isEmpty() ? QString() : portOpenFailedText(openFailure);
    if (failureLine.isEmpty() && m_lastResult == 0) {
        if (station::portHeldElsewhere(dev.get())) {
            failureLine = station::portInUseText(dev.get(), german);
        } else if (const QString why = station::openFailureOf(dev.get()); !why.isEmpty()) {
            failureLine = portOpenFailedText(station::linkTargetText(dev.get(), german) + QStringLiteral(": ") + why);
        }
    }
    if (!failureLine.isEmpty()) {
        modLogger::writeLog(failureLine + kCrLf);
        if (dev) {
            try {
                ignoreResult(dev->PortClose(), "the port never opened; nothing more to undo");
            } catch (const ComError&) {
                // The port never opened; nothing more to undo.
            }
        }
        return;
    }

    bool answered = false;
    for (int attempt = 0; attempt < kTestReadTries && !answered; ++attempt) {
        std::array<int32_t, 3> cells{};
        try {
            m_lastResult = dev->VbRegSyncReadReq(0, family::kTypeListTable, 0, 2, cells.data());
            answered = m_lastResult == ComErrNo;
        } catch (const ComError& e) {
            m_lastResult = e.number();
        }
        if (!answered)
            modLogger::writeLog(QString::number(attempt) + QStringLiteral(" Timeout") + kCrLf);
    }

    if (!answered) {
        modLogger::writeLog(station::noAnswerText(dev.get(), lang::isGerman(LanguageHelper::current())) + kCrLf);
        // The station does not answer: leave the port as it was before the login.
        try {
            ignoreResult(dev->PortClose(), "the port is left as before the login; the silence is told");
        } catch (const ComError& e) {
            m_lastResult = e.number();
        }
        return;
    }

    m_online = true;
    emit ProjectStateChangeOnline(true);
}

void clsProject::abandonLogin()
{
    if (!m_online)
        return;
    m_online = false;
    if (const DevComPtr dev = globals().gobjDevCom) {
        try {
            m_lastResult = dev->PortClose();
        } catch (const ComError& e) {
            m_lastResult = e.number();
        }
    }
}

void clsProject::logout()
{
    const DevComPtr dev = globals().gobjDevCom;
    if (clsCommon::instance().AccessLevel() == 1) {
        if (const std::shared_ptr<IService> service = globals().gobjService) {
            try {
                m_lastResult = service->WriteProtectionReq(dev.get(), -1);
            } catch (const ComError& e) {
                m_lastResult = e.number();
            }
        }
    }

    m_online = false;
    emit ProjectStateChangeOnline(false);

    if (dev) {
        try {
            m_lastResult = dev->PortClose();
        } catch (const ComError& e) {
            m_lastResult = e.number();
        }
    }
}

} // namespace tvk::app
