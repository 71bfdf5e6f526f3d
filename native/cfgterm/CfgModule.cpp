/*
 * Both the module object and the mapping service sit in function-local statics, so each comes into
 * being on first use.
 */
#include "native/cfgterm/CfgModule.h"

#include "interfaces/HvIntf.h"
#include "platform/com/ComponentRegistry.h"

namespace tvk::native {

namespace {
std::unique_ptr<QObject>& service()
{
    static std::unique_ptr<QObject> object;
    return object;
}
} // namespace

NativeModule& cfgModule()
{
    static NativeModule module(QStringLiteral("HvConfigTerm"));
    return module;
}

QObject* cfgMappingService(QString* error)
{
    // A null result is not remembered, so the next call tries the creation again.
    if (!service())
        service().reset(com::ComponentRegistry::instance().create(clsid::kHvIntf, error));
    return service().get();
}

void resetCfgMappingService()
{
    service().reset();
}

} // namespace tvk::native
