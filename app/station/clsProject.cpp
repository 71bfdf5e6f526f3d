#include "app/station/clsProject.h"

#include <array>
#include <memory>
#include <QCoreApplication>
#include <QTextStream>

#include "app/core/Globals.h"
#include "app/core/clsCommon.h"
#include "app/core/modLogger.h"
#include "app/station/LinkTarget.h"
#include "interfaces/ComError.h"
#include "interfaces/DeviceFamily.h"
#include "platform/forms/LineBreak.h"
#include "platform/forms/MsgBox.h"
#include "platform/registry/RegAccess.h"
#include "platform/wait/OffWindow.h"
#include "platform/wait/Wait.h"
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

clsProject::clsProject()
{
    // A leaving transfer ends on a queue's thread: it is told on the window's thread, by the project
    // of that moment.
    devcom::setLeavingListener([] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [] {
                if (slot())
                    slot()->tellLeavingWhileOnline();
            }, Qt::QueuedConnection);
    });
}

clsProject::~clsProject()
{
    devcom::setLeavingListener({});
    if (m_closer.joinable())
        m_closer.join();
}

void clsProject::tellLeavingWhileOnline()
{
    // A log-out or a close under way counts (and tells) them with the rest.
    if (!m_online || m_closer.joinable())
        return;
    report(devcom::takeEndedLeavingOutcome());
}

void clsProject::setOnline(bool online)
{
    if (online == m_online || m_loggingIn)
        return;
    if (online)
        login();
    else
        logout();
}

void clsProject::login()
{
    const DevComPtr dev = globals().gobjDevCom;   // kept alive for the whole login

    // A port still being closed after a log-out closes first (the window answers meanwhile).
    if (m_closer.joinable()) {
        m_loggingIn = true;
        waitForPortClosedAnswering();
        m_loggingIn = false;
        if (m_online)
            return;
    }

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

    // The test reads wait on a thread of their own: a station that does not answer costs each of
    // them its time-out, while the window goes on painting and its timers run (the user's input
    // waits for the read's end, and a login or log-out asked for meanwhile is not taken).
    bool answered = false;
    {
        m_loggingIn = true;
        struct LoggingIn {
            bool& flag;
            ~LoggingIn() { flag = false; }
        } loggingIn{m_loggingIn};
        for (int attempt = 0; attempt < kTestReadTries && !answered; ++attempt) {
            std::array<int32_t, 3> cells{};
            try {
                m_lastResult = wait::offWindowThreadResult(
                    [&dev, &cells] { return dev->VbRegSyncReadReq(0, family::kTypeListTable, 0, 2, cells.data()); });
                answered = m_lastResult == ComErrNo;
            } catch (const ComError& e) {
                m_lastResult = e.number();
            }
            if (!answered)
                modLogger::writeLog(QString::number(attempt) + QStringLiteral(" Timeout") + kCrLf);
        }
    }

    if (!answered) {
        modLogger::writeLog(station::noAnswerText(dev.get(), lang::isGerman(LanguageHelper::current())) + kCrLf);
        // A coupler this program left in its boot loader answers nothing else: the record says so.
        if (const QString note = station::bootLoaderNote(dev.get()); !note.isEmpty())
            modLogger::writeLog(note + kCrLf);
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
    // Nothing the views left to the station is dropped from the count: what is still queued (a view
    // closed just before) is this log-out's to report with what the views leave now.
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

    if (dev)
        closePort(dev);
}

void clsProject::closePort(const DevComPtr& device)
{
    if (!device)
        return;
    if (m_closer.joinable()) {
        if (m_closing == device)
            return;   // closing already
        waitForPortClosed();
    }
    if (!devcom::queuedTransfersPending(device.get())) {
        // Nothing queued for the station: the port closes at once.
        try {
            m_lastResult = device->PortClose();
        } catch (const ComError& e) {
            m_lastResult = e.number();
        }
        report(devcom::takeLeavingOutcome());
        return;
    }
    {
        std::lock_guard lock(m_closeMutex);
        m_closeEnded = false;
    }
    m_closing = device;
    m_closer = std::thread([this, device] {
        int32_t result = ComErrNo;
        try {
            result = device->PortClose();
        } catch (const ComError& e) {
            result = e.number();
        }
        const devcom::LeavingOutcome outcome = devcom::takeLeavingOutcome();
        {
            std::lock_guard lock(m_closeMutex);
            m_closeResult = result;
            m_closeOutcome = outcome;
            m_closeEnded = true;
        }
        QMetaObject::invokeMethod(this, [this] { finishClose(); }, Qt::QueuedConnection);
    });
}

void clsProject::finishClose()
{
    if (!m_closer.joinable())
        return;
    m_closer.join();
    m_closing.reset();
    devcom::LeavingOutcome outcome;
    {
        std::lock_guard lock(m_closeMutex);
        m_lastResult = m_closeResult;
        outcome = m_closeOutcome;
    }
    report(outcome);
    emit portClosed();
}

void clsProject::waitForPortClosed()
{
    finishClose();
}

void clsProject::waitForPortClosedAnswering()
{
    while (m_closer.joinable()) {
        bool ended = false;
        {
            std::lock_guard lock(m_closeMutex);
            ended = m_closeEnded;
        }
        if (ended) {
            finishClose();
            break;
        }
        wait::pumpFor(20, QEventLoop::AllEvents);
    }
}

QStringList clsProject::leavingReport(bool german, const devcom::LeavingOutcome& outcome)
{
    QStringList lines;
    const auto writes = [german](int n) {
        return german ? (n == 1 ? QStringLiteral("1 Schreibzugriff") : QStringLiteral("%1 Schreibzugriffe").arg(n))
                      : (n == 1 ? QStringLiteral("1 write") : QStringLiteral("%1 writes").arg(n));
    };
    // A kind of write that ended without an answer or was never sent: one line, with the number of
    // writes of each.
    struct Texts {
        const char* unansweredGerman;
        const char* unansweredEnglish;
        const char* notSentGerman;
        const char* notSentEnglish;
    };
    const auto tell = [&](const devcom::LeavingCount& count, const Texts& t) {
        if (count.unanswered > 0) {
            QString n = writes(count.unanswered);
            if (count.notSent > 0)
                n += german ? QStringLiteral("; %1 nicht gesendet").arg(writes(count.notSent))
                            : QStringLiteral("; %1 not sent").arg(writes(count.notSent));
            lines << QString::fromUtf8(german ? t.unansweredGerman : t.unansweredEnglish).arg(n);
        } else if (count.notSent > 0) {
            lines << QString::fromUtf8(german ? t.notSentGerman : t.notSentEnglish).arg(writes(count.notSent));
        }
    };
    tell(outcome.zeros, {"Die Station hat das Ausschalten der Ausgänge nicht beantwortet (%1): "
                         "eingeschaltete Ausgänge können noch an sein.",
                         "The station did not answer the switching off of the outputs (%1): "
                         "outputs you switched on may still be on.",
                         "Das Ausschalten der Ausgänge wurde nicht gesendet (%1): "
                         "eingeschaltete Ausgänge können noch an sein.",
                         "The switching off of the outputs was not sent (%1): outputs you switched on may still be on."});
    // The zeros of a view in which nothing was switched on: no output of the user's is at stake.
    tell(outcome.idleZeros, {"Die Station hat die Nullen für die Ausgänge einer verlassenen Ansicht nicht beantwortet "
                             "(%1); in der Ansicht war kein Ausgang eingeschaltet worden.",
                             "The station did not answer the zeros for the outputs of a view that was left (%1); "
                             "no output had been switched on in that view.",
                             "Die Nullen für die Ausgänge einer verlassenen Ansicht wurden nicht gesendet (%1); "
                             "in der Ansicht war kein Ausgang eingeschaltet worden.",
                             "The zeros for the outputs of a view that was left were not sent (%1); "
                             "no output had been switched on in that view."});
    tell(outcome.stops, {"Die Station hat das Anhalten und Abschalten eines Antriebs nicht beantwortet (%1): "
                         "der Antrieb kann noch eingeschaltet sein und laufen.",
                         "The station did not answer the stop of a drive and its disabling (%1): "
                         "the drive may still be enabled and running.",
                         "Das Anhalten und Abschalten eines Antriebs wurde nicht gesendet (%1): "
                         "der Antrieb kann noch eingeschaltet sein und laufen.",
                         "The stop of a drive and its disabling were not sent (%1): "
                         "the drive may still be enabled and running."});
    tell(outcome.keys, {"Die Station hat das Schreiben von Tasten des Bedienpanels nicht beantwortet (%1): "
                        "eine Taste kann noch so stehen, wie sie zuletzt gedrückt wurde.",
                        "The station did not answer the writing of the control panel's keys (%1): "
                        "a key may still stand as it was last pressed.",
                        "Das Schreiben von Tasten des Bedienpanels wurde nicht gesendet (%1): "
                        "das Panel hält seine Tasten, wie es sie zuletzt übernommen hat.",
                        "The writing of the control panel's keys was not sent (%1): "
                        "the panel holds its keys as it last took them."});
    // The lease keeps nothing switched: the station does nothing else when it lapses.
    if (outcome.giveBacks.unanswered > 0)
        lines << (german ? QStringLiteral("Die Station hat die Rückgabe der Prozessdaten-Freigabe nicht beantwortet: "
                                          "sie kann die Freigabe halten, bis sie abläuft (nach höchstens 3 s).")
                         : QStringLiteral("The station did not answer the giving back of the process-data lease: "
                                          "it may hold the lease until it runs out (within 3 s)."));
    else if (outcome.giveBacks.notSent > 0)
        lines << (german ? QStringLiteral("Die Rückgabe der Prozessdaten-Freigabe wurde nicht gesendet: "
                                          "sie kann die Freigabe halten, bis sie abläuft (nach höchstens 3 s).")
                         : QStringLiteral("The giving back of the process-data lease was not sent: "
                                          "it may hold the lease until it runs out (within 3 s)."));
    return lines;
}

void clsProject::report(const devcom::LeavingOutcome& outcome)
{
    const QStringList lines = leavingReport(lang::isGerman(LanguageHelper::current()), outcome);
    if (lines.isEmpty())
        return;
    if (globals().gtxtLogBox) {
        for (const QString& line : lines)
            modLogger::writeLog(line + kCrLf);
        return;
    }
    // The window is gone (the program's end): the standard error keeps it, and the note that stands
    // while the port closes (else a box) tells the user, who started no console, what may still be on.
    for (const QString& line : lines)
        QTextStream(stderr) << line << Qt::endl;
    if (m_leavingSink && m_leavingSink(lines))
        return;
    forms::MsgBox::show(nullptr, lines.join(u'\n'), QString(), forms::MsgBox::Icon::Exclamation);
}

} // namespace tvk::app
