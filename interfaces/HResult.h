#pragma once
#include <cstdint>

namespace tvk {

// Result codes of the native servers' methods, as the servers return them.
enum HResult : int32_t {
    S_OK = 0,
    S_FALSE = 1,
    E_NOTIMPL = static_cast<int32_t>(0x80004001u),
    E_NOINTERFACE = static_cast<int32_t>(0x80004002u),
    E_POINTER = static_cast<int32_t>(0x80004003u),
    E_FAIL = static_cast<int32_t>(0x80004005u),
    E_INVALIDARG = static_cast<int32_t>(0x80070057u),
};

inline bool succeeded(int32_t hr) { return hr >= 0; }
inline bool failed(int32_t hr) { return hr < 0; }

} // namespace tvk
