#pragma once
// What the benchmark programs share: their output, their failure line and the simulated station
// program they run against.
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace tvk::bench {

inline QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

// Prints "<program>: text" to the error output; the program's exit code 1.
inline int fail(const QString& text)
{
    QTextStream(stderr) << QCoreApplication::applicationName() << ": " << text << Qt::endl;
    return 1;
}

// Starts tarvik-sim from the benchmark's own folder with the arguments and waits up to five seconds
// for its "ready" line; false with what it printed when it did not come.
inline bool startSim(QProcess& sim, const QStringList& arguments, QString* error)
{
    sim.setProcessChannelMode(QProcess::MergedChannels);
    sim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tarvik-sim"), arguments);
    QByteArray output;
    QElapsedTimer waited;
    waited.start();
    while (!output.contains("ready\n") && waited.elapsed() < 5000 && sim.state() != QProcess::NotRunning) {
        sim.waitForReadyRead(100);
        output += sim.readAll();
    }
    if (output.contains("ready\n"))
        return true;
    *error = QStringLiteral("tarvik-sim did not start: ") + QString::fromLocal8Bit(output);
    return false;
}

// Asks the simulated station to quit; kills it when it does not within two seconds.
inline void stopSim(QProcess& sim)
{
    sim.write("quit\n");
    if (!sim.waitForFinished(2000))
        sim.kill();
}

} // namespace tvk::bench
