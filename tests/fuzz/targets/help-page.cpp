// A help page read into its bounded form: any text comes back with its tables nested within the
// bound, its layout work, picture references, declared sizes and estimated height within theirs,
// and the bounded form read again needs no table taken apart and no cut.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/shell/HelpPage.h"

using tvk::app::HelpPage;

namespace {

void check(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "the bounded page breaks its bound: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    HelpPage::Outcome outcome;
    const QString out = HelpPage::bounded(text, &outcome);
    const HelpPage::Measure m = HelpPage::measure(out);
    check(m.tableDepth <= HelpPage::kMaxTableDepth, "table depth");
    // The line that tells why is laid out as well: a few units and lines more.
    check(m.layoutWork <= HelpPage::kMaxLayoutWork + 64, "layout work");
    check(m.pictures <= HelpPage::kMaxPictures, "picture references");
    check(m.height <= HelpPage::kMaxPageHeight + 400, "height");
    check(m.largestSide <= 4000, "declared sizes");
    HelpPage::Outcome again;
    HelpPage::bounded(out, &again);
    check(!again.tablesTooDeep && !again.cutByNesting && again.picturesNotShown == 0, "bounded twice");
    return 0;
}
