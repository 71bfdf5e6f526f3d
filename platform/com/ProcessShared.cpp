#include "platform/com/ProcessShared.h"

#include <map>
#include <mutex>
#include <string>

namespace tvk::com {

void* processShared(const char* name, void* (*make)())
{
    static std::mutex guard;
    static auto* objects = new std::map<std::string, void*>();   // kept to the end of the process
    const std::lock_guard<std::mutex> lock(guard);
    void*& object = (*objects)[name];
    if (!object)
        object = make();
    return object;
}

} // namespace tvk::com
