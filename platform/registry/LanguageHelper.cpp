// The interface's language, one for the whole program: read by every thread, set by the window's.
#include <atomic>

#include "interfaces/HResult.h"
#include "platform/registry/RegAccess.h"

namespace tvk {

namespace {

constexpr int32_t kGerman = 7;
constexpr int32_t kEnglish = 9;

// Primary id in the high half, sub-language id in the low half: one atomic for both.
std::atomic<uint64_t> g_language{(static_cast<uint64_t>(kGerman) << 32) | 1u};

} // namespace

int32_t LanguageHelper::GetThreadLanguage(int32_t& primary, int32_t& sub)
{
    const uint64_t packed = g_language.load();
    primary = static_cast<int32_t>(packed >> 32);
    sub = static_cast<int32_t>(static_cast<uint32_t>(packed));
    return S_OK;
}

int32_t LanguageHelper::SetThreadLanguage(int32_t primary, int32_t sub)
{
    if (primary != kGerman && primary != kEnglish)
        return E_INVALIDARG;
    g_language.store((static_cast<uint64_t>(static_cast<uint32_t>(primary)) << 32) | static_cast<uint32_t>(sub));
    return S_OK;
}

int32_t LanguageHelper::current()
{
    return static_cast<int32_t>(g_language.load() >> 32);
}

} // namespace tvk
