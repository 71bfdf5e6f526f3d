#pragma once
// The module-wide state of HvConfigTerm: its log and message-box captions, and the mapping
// service object, created on first use and kept while the module is loaded.
#include <memory>
#include <QObject>

#include "native/support/NativeModule.h"

namespace tvk::native {

NativeModule& cfgModule();

// The mapping service object of the module (null when it cannot be created).
QObject* cfgMappingService(QString* error);
// Forgets the module's mapping service object (tests).
void resetCfgMappingService();

} // namespace tvk::native
