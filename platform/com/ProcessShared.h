#pragma once
// One object per name for the whole process. Each component library keeps its own copy of the
// statics its code is built with; what the libraries must share (the station's one monitoring
// lease, held by the views of several libraries) is found here by name instead. The first caller
// makes it; it lives until the process ends, so no library that made it has to stay loaded.

namespace tvk::com {

void* processShared(const char* name, void* (*make)());

template <class T>
T& processShared(const char* name)
{
    return *static_cast<T*>(processShared(name, []() -> void* { return new T(); }));
}

} // namespace tvk::com
