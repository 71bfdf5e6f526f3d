#pragma once
// A serial line to a simulated station, opened as the program opens its port N: the link the station
// program keeps to its pseudo-terminal stands for the port's device (TARVIK_SERIAL_DEVICE_N).
//
//   std::shared_ptr<devcom::SerialDeviceObj> serial;
//   ASSERT_TRUE(openSerialTo(sim, 7, 500, serial));
#include <memory>

#include <gtest/gtest.h>

#include "platform/devcom/SerialDeviceObj.h"
#include "support/SimProcess.h"

namespace tvk::test {

inline testing::AssertionResult openSerialTo(const SimProcess& sim, int port, int timeoutMs,
                                             std::shared_ptr<devcom::SerialDeviceObj>& serial)
{
    qputenv(QByteArray("TARVIK_SERIAL_DEVICE_") + QByteArray::number(port), sim.linkPath().toLocal8Bit());
    serial = std::make_shared<devcom::SerialDeviceObj>();
    serial->params().setPort(port);
    serial->params().setTimeout(timeoutMs);
    if (serial->PortOpen() == 0)
        return testing::AssertionFailure() << "port " << port << " does not open: " << serial->lastOpenError().toStdString();
    return testing::AssertionSuccess();
}

} // namespace tvk::test
