#pragma once
// tarvik-sim for a suite of the device-object tests: started once on a station file, with a
// registry folder of its own; each test points the serial and the device-access channel at it.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/SimProcess.h"

namespace tvk::test {

class SimSuite {
public:
    static void start(const QString& stationFile)
    {
        s_registry = new QTemporaryDir;
        qputenv("TARVIK_REGISTRY_ROOT", s_registry->path().toLocal8Bit());
        s_sim = new SimProcess(stationFile);
    }
    static void stop()
    {
        delete s_sim;
        s_sim = nullptr;
        delete s_registry;
        s_registry = nullptr;
        qunsetenv("TARVIK_REGISTRY_ROOT");
    }
    // Serial port 1 and the device-access port lead to the running station.
    static testing::AssertionResult connectChannels()
    {
        if (!s_sim || !s_sim->ok())
            return testing::AssertionFailure() << (s_sim ? s_sim->error().toStdString() : std::string("not started"));
        qputenv("TARVIK_SERIAL_DEVICE_1", s_sim->linkPath().toLocal8Bit());
        qputenv("TARVIK_NELM_TCP_PORT", QByteArray::number(s_sim->tcpPort()));
        return testing::AssertionSuccess();
    }
    static SimProcess& sim() { return *s_sim; }

private:
    static inline QTemporaryDir* s_registry = nullptr;
    static inline SimProcess* s_sim = nullptr;
};

} // namespace tvk::test
