#pragma once
// The named discard of a station call's result. Every call that sends to a station or reads from it
// returns a result the compiler does not let a caller drop ([[nodiscard]], built with
// -Werror=unused-result). Where a result is deliberately not looked at, the call says why:
//
//     tvk::ignoreResult(dev->PortClose(), "closing on the way out; nothing is left to tell");
//
// The reason is a string literal, so that it stays beside the call in the source.
#include <cstddef>

namespace tvk {

template <typename Result, std::size_t N>
constexpr void ignoreResult(Result&& /*result*/, const char (&why)[N]) noexcept
{
    static_assert(N > 8, "ignoreResult: say why the result is not looked at");
    (void)why;
}

} // namespace tvk
