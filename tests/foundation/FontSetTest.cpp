// The tests measure texts in the fonts the project installs and in no others, whatever else the
// machine has installed: a window that fits its texts here fits them on CI too.
#include <gtest/gtest.h>

#include "support/FontSet.h"

namespace tvk::test {
namespace {

TEST(FontSet, TheTestsSeeOnlyTheFontsOfTheirRun)
{
    EXPECT_EQ(fontSetMismatch().toStdString(), "");
}

} // namespace
} // namespace tvk::test
