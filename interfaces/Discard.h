#pragma once
// Results of station calls. Every call that sends to a station or reads from it returns a result the
// build does not let a caller drop: it is declared TVK_NODISCARD, and every target is compiled with
// -Werror=unused-result. Where a result is deliberately not looked at, the call says why:
//
//     tvk::ignoreResult(dev->PortClose(), "closing on the way out; nothing is left to tell");
//
// The reason is a string literal, so that it stays beside the call in the source. A cast to void is
// no named discard.
#include <cstddef>

// [[nodiscard]] alone is not checked by GCC where a virtual function is called through a pointer or
// a reference (the call of every device object); warn_unused_result is, and clang checks both.
#define TVK_NODISCARD [[nodiscard, gnu::warn_unused_result]]

namespace tvk {

template <typename Result, std::size_t N>
constexpr void ignoreResult(Result&& /*result*/, const char (&why)[N]) noexcept
{
    static_assert(N > 8, "ignoreResult: say why the result is not looked at");
    (void)why;
}

} // namespace tvk
