/*
 * Builds the shared Globals object on first use; clearObjects drops its references but leaves
 * gbDeveloper and gtxtLogBox as they are.
 */
#include "app/core/Globals.h"

namespace tvk::app {

Globals& globals()
{
    static Globals g;
    return g;
}

void Globals::clearObjects()
{
    gobjDevCom.reset();
    gobjDevComSerial.reset();
    gobjDevComNelm.reset();
    gobjDevComPanel.reset();
    gobjService.reset();
    gobjStationNode = xml::Node();
    gobjTreeStation = xml::Node();
    gobjOfflineStation = xml::Node();
}

} // namespace tvk::app
