// A help page's structure: any text comes back with its tables nested within the bound, unchanged
// when they were, and the bound applied twice changes nothing more.
#include <cstdint>
#include <cstdlib>

#include "app/shell/HelpPage.h"

using tvk::app::HelpPage;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    bool flattened = false;
    const QString out = HelpPage::bounded(text, &flattened);
    if (HelpPage::tableDepth(out) > HelpPage::kMaxTableDepth)
        std::abort();
    if (!flattened && out != text)
        std::abort();
    if (flattened != (HelpPage::tableDepth(text) > HelpPage::kMaxTableDepth))
        std::abort();
    bool again = false;
    HelpPage::bounded(out, &again);
    if (again)
        std::abort();
    return 0;
}
