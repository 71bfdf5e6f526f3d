#pragma once
// The mapping export: one Symbol per process variable (name, IEC type, index group of the
// process-image area, offset and bit size), optionally after the station's device-access route,
// written as XML for a PLC project, indented with TABs or as one line.
#include <functional>
#include <QByteArray>
#include <QString>

#include "interfaces/DeviceObj.h"
#include "native/report/MappingModel.h"

class QFileDialog;
class QWidget;

namespace tvk::native {

struct ExportOptions {
    int language = 0;
    bool format = true;
    bool route = false;
    QString netId = QStringLiteral("1.1.1.1.1.1");
    QString port = QStringLiteral("100");
    // Where the net id proposed comes from: the coupler, or a placeholder because there is no device,
    // its registers were not read, or they hold zeros.
    enum class NetIdFrom { Coupler, NoDevice, NotRead, Zeros };
    NetIdFrom netIdFrom = NetIdFrom::NoDevice;
};

class MappingExport {
public:
    // The net id from registers 33..35 of the coupler's table 0 (route on), or "1.1.1.1.1.1" with the
    // route off when there is no device or the read fails or gives three zeros.
    static void defaultRoute(IHvDeviceObj* device, ExportOptions& options);
    // The line under the net id that says it is a placeholder and why; empty for the coupler's own.
    static QString placeholderText(const ExportOptions& options);
    static QByteArray document(const MappingModel& model, const ExportOptions& options);
    // With the route on, the net id and the port as a PLC project reads them: a net id is six
    // numbers 0..255 joined by dots, a port a whole number 0..65535 typed in the interface's notation
    // (group separators are none). Both are written back in their plain form ("0100" as "100").
    // Empty when they are sound; else why, naming each field refused, in the options' language.
    // netIdRefused, when given, tells whether the net id is among the fields refused.
    static QString checkRoute(ExportOptions& options, bool* netIdRefused = nullptr);

    // The save dialog with the export options, then the file; 0 on success, -32768 otherwise
    // (also on Cancel).
    static int run(QWidget* owner, const QString& caption, int language, const MappingModel& model, IHvDeviceObj* device);

    // Tests answer the save dialog through this hook (the options are already in its controls):
    // fill in what a user would and return true for Save.
    using DialogHook = std::function<bool(QFileDialog& dialog)>;
    static void setDialogHook(DialogHook hook);
};

} // namespace tvk::native
