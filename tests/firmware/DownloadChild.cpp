// A copy of the program that downloads a firmware over a serial line and is killed under way by the
// test that started it: it updates the coupler on COM1 (the device TARVIK_SERIAL_DEVICE_1 names)
// with the image given, and prints each step on its standard output as it comes, so that the test
// can end it at a chosen moment.
//   tvk-test-firmware-download-child <data folder> <image file> <baud>
// Lines: "command" once the update started, "silence N" while the boot loader is silent, "erase",
// "start TOTAL", "sector N TOTAL" as each sector goes out, "end CODE" when the update returned.
#include <cstdio>

#include <QCoreApplication>

#include "platform/devcom/SerialDeviceObj.h"
#include "services/firmware/service/FirmwareService.h"

namespace {

void say(const QByteArray& line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <data folder> <image file> <baud>\n", argv[0]);
        return 2;
    }
    qputenv("TARVIK_DATA_DIR", QByteArray(argv[1]));
    QCoreApplication app(argc, argv);
    tvk::devcom::SerialDeviceObj serial;
    serial.params().setPort(1);
    serial.params().setBaud(QByteArray(argv[3]).toInt());
    serial.params().setTimeout(1000);
    if (serial.PortOpen() == 0) {
        std::fprintf(stderr, "COM1 does not open: %s\n", qPrintable(serial.lastOpenError()));
        return 1;
    }
    tvk::firmware::FirmwareService service;
    service.setLogFolder(QString::fromLocal8Bit(argv[1]));
    QObject::connect(&service, &tvk::firmware::FirmwareService::OnSilence,
                     [](int s) { say("silence " + QByteArray::number(s)); });
    QObject::connect(&service, &tvk::firmware::FirmwareService::OnEraseFlashMessage, [](int, int) { say("erase"); });
    QObject::connect(&service, &tvk::firmware::FirmwareService::OnDownloadStart,
                     [](int total) { say("start " + QByteArray::number(total)); });
    QObject::connect(&service, &tvk::firmware::FirmwareService::OnDownloadState, [](int n, int total) {
        say("sector " + QByteArray::number(n) + ' ' + QByteArray::number(total));
    });
    say("command");
    int32_t result = -1;
    const int32_t hr = service.SrvFirmwareUpdate(&serial, QString::fromLocal8Bit(argv[2]), 0, 0, -1, 0, &result);
    say("end " + QByteArray::number(hr ? hr : result));
    return 0;
}
