// The script windows are named by what they do, in the window's language, not by the program.
#include <QString>
#include <gtest/gtest.h>

#include "app/tools/scripts/frmScript.h"
#include "app/tools/scripts/frmScriptInitCoupler.h"
#include "app/tools/scripts/frmScriptInitTerm.h"
#include "platform/registry/RegAccess.h"

namespace tvk::test {

TEST(ScriptWindowTitles, EachSaysWhatItDoesInItsLanguage)
{
    struct Case {
        int language;
        const char* coupler;
        const char* terminal;
        const char* conversion;
    };
    // Language 7 goes with the German titles and 9 with the English ones.
    const Case cases[] = {
        {7, "Koppler Script Init", "Klemmen Script Init", "Konvertierung von Script Dateien in XML"},
        {9, "Coupler Script-Init", "Terminal Script-Init", "Conversion of script files in XML"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The language must be set before the forms below are constructed. They are local to the
        // loop body, so each round builds new windows and no title can carry over from the
        // language before.
        LanguageHelper().SetThreadLanguage(c.language, 1);
        tools::scripts::frmScriptInitCoupler coupler;
        tools::scripts::frmScriptInitTerm terminal;
        tools::scripts::frmScript conversion;
        EXPECT_EQ(coupler.windowTitle(), QString::fromUtf8(c.coupler));
        EXPECT_EQ(terminal.windowTitle(), QString::fromUtf8(c.terminal));
        EXPECT_EQ(conversion.windowTitle(), QString::fromUtf8(c.conversion));
    }
    // The last round leaves language 9 set on the thread, so this hands 7 on to whatever runs
    // later in it. A failed EXPECT does not leave the function, so a wrong title still gets here.
    LanguageHelper().SetThreadLanguage(7, 1);
}

} // namespace tvk::test
