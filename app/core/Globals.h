#pragma once
// The program's global objects: the channels' device objects, the service object, the station
// shown and scanned, the access level and the report box. One instance, owned by the shell.
#include <memory>
#include <QPlainTextEdit>
#include <QPointer>

#include "interfaces/DeviceObj.h"
#include "interfaces/Service.h"
#include "platform/xml/Xml.h"

namespace tvk::app {

struct Globals {
    DevComPtr gobjDevCom;           // the selected channel's device object (objDevCom); empty offline
    DevComPtr gobjDevComSerial;     // serial channel
    DevComPtr gobjDevComNelm;       // device-access channel
    DevComPtr gobjDevComPanel;      // panel-link channel
    std::shared_ptr<IService> gobjService;
    xml::Node gobjStationNode;      // the scanned station element
    xml::Node gobjTreeStation;      // the station shown in the tree
    xml::Node gobjOfflineStation;   // always empty
    bool gbDeveloper = false;
    QPointer<QPlainTextEdit> gtxtLogBox;    // the main window's report box (null once it is gone)

    // Empties the device objects, the service and the stations (the end of the program).
    void clearObjects();
};

Globals& globals();

} // namespace tvk::app
