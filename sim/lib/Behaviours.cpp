/*
 * Holds the factories, services and port filters that other source files hand in, and gives them
 * back on lookup. Everything lives in function-local statics, so a registration made by a static
 * object elsewhere finds its table built, whatever the order of initialisation. One mutex guards
 * it all, the port filters too. Lookups return copies, so a caller runs a factory or service after
 * the lock is gone. A key without an entry gives an empty function, which the caller must test
 * before calling it.
 */
#include "sim/lib/Behaviours.h"

#include <map>
#include <mutex>

namespace tvk::sim {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<QString, TerminalBehaviourFactory> terminals;
    std::map<QString, CouplerBehaviourFactory> couplers;
    std::map<uint32_t, NelmService> services;
    RawHandlerFactory bootLoader;
    std::vector<CouplerBehaviourFactory> extensions;
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

void registerTerminalBehaviour(const QString& key, TerminalBehaviourFactory factory)
{
    std::lock_guard lock(registry().mutex);
    // A second registration under the same key silently replaces the first.
    registry().terminals[key] = std::move(factory);
}

void registerCouplerBehaviour(const QString& key, CouplerBehaviourFactory factory)
{
    std::lock_guard lock(registry().mutex);
    registry().couplers[key] = std::move(factory);
}

void registerStationExtension(CouplerBehaviourFactory factory)
{
    std::lock_guard lock(registry().mutex);
    // Extensions have no key: registering one twice keeps both, in the order of registration.
    registry().extensions.push_back(std::move(factory));
}

std::vector<CouplerBehaviourFactory> stationExtensions()
{
    std::lock_guard lock(registry().mutex);
    return registry().extensions;
}

void registerBootLoader(RawHandlerFactory factory)
{
    std::lock_guard lock(registry().mutex);
    registry().bootLoader = std::move(factory);
}

void registerNelmService(uint32_t indexGroup, NelmService service)
{
    std::lock_guard lock(registry().mutex);
    registry().services[indexGroup] = std::move(service);
}

TerminalBehaviourFactory findTerminalBehaviour(const QString& key)
{
    std::lock_guard lock(registry().mutex);
    const auto it = registry().terminals.find(key);
    return it == registry().terminals.end() ? TerminalBehaviourFactory{} : it->second;
}

CouplerBehaviourFactory findCouplerBehaviour(const QString& key)
{
    std::lock_guard lock(registry().mutex);
    const auto it = registry().couplers.find(key);
    return it == registry().couplers.end() ? CouplerBehaviourFactory{} : it->second;
}

RawHandlerFactory bootLoader()
{
    std::lock_guard lock(registry().mutex);
    return registry().bootLoader;
}

NelmService findNelmService(uint32_t indexGroup)
{
    std::lock_guard lock(registry().mutex);
    const auto it = registry().services.find(indexGroup);
    return it == registry().services.end() ? NelmService{} : it->second;
}

namespace {
std::vector<NelmPortFilter>& portFilters()
{
    static std::vector<NelmPortFilter> filters;
    return filters;
}
} // namespace

void registerNelmPorts(NelmPortFilter serves)
{
    std::lock_guard lock(registry().mutex);
    portFilters().push_back(std::move(serves));
}

bool servesNelmPort(const Station& station, uint16_t port)
{
    // The filters are copied under the lock but called after it is released: the mutex is not
    // recursive, so a filter that registered or looked up something would otherwise deadlock.
    std::vector<NelmPortFilter> filters;
    {
        std::lock_guard lock(registry().mutex);
        filters = portFilters();
    }
    for (const NelmPortFilter& f : filters)
        if (f(station, port))
            return true;
    return false;
}

} // namespace tvk::sim
