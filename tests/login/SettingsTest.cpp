// Start-up settings: the settings object, the access level and folders, the channel objects.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "interfaces/PanelLink.h"

#include "LoginSupport.h"
#include "app/core/Globals.h"
#include "app/core/clsCommon.h"
#include "app/shell/modStartup.h"
#include "platform/devcom/NelmDeviceObj.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "platform/paths/AppPaths.h"
#include "platform/registry/RegAccess.h"

using namespace tvk;
using namespace tvk::app;

namespace {

// Runs the start-up code on prepared user values and checks the settings object, the globals and
// the stored values together, because loading also writes defaults and normalised texts back.
// Tests usually store their values first, then call fInitSettings or fInitDeviceChannel, or just
// touch clsCommon::instance(), which loads the language by itself. The Device text selects which
// channel object is made and published as gobjDevCom. Tests that loop over stored texts open a new
// LoginEnvironment for each row, so that one row's settings don't reach the next. The locale test
// at the end needs none of this state.
class Settings : public testing::Test {
protected:
    // The factories belong to modStartup and outlive a test, so a replacement set by one test is
    // cleared here before the next runs.
    void TearDown() override { modStartup::setChannelFactories({}); }
    test::LoginEnvironment env;
};

// Nothing is stored beforehand, so every value checked here is a default. Language, access level
// and the serial parameters are written back; folders and the Nelm values are not.
TEST_F(Settings, FirstStartStoresTheDefaults)
{
    modStartup::fInitSettings();
    const clsCommon& common = clsCommon::instance();
    const Globals& g = globals();

    EXPECT_EQ(env.userValue(QStringLiteral("Language")), QStringLiteral("0 "));
    EXPECT_EQ(env.userValue(QStringLiteral("AccessLevel")), QStringLiteral("ACC_PRODUKTION"));
    EXPECT_EQ(common.AccessLevel(), 2);
    EXPECT_FALSE(g.gbDeveloper);
    EXPECT_EQ(LanguageHelper::current(), 7);

    // Folders are defaults, not stored.
    for (const char* name : {"PathResCommon", "PathResFirmware", "Splash", "NelmPexilNetId", "NelmPexilPort"}) {
        // Starts as true so that the lookup itself has to report the value as missing.
        bool exists = true;
        env.userValue(QString::fromLatin1(name), &exists);
        EXPECT_FALSE(exists) << name;
    }
    EXPECT_EQ(common.PathFolderResCommon(), paths::programFolder());
    EXPECT_EQ(common.PathFolderResFirmware(), paths::programFolder() + QStringLiteral("/Firmware"));

    // The serial channel with its stored defaults.
    const std::pair<const char*, const char*> channel[] = {
        {"Device", "0"}, {"Port", "2"}, {"Baud", "19200"}, {"Parity", "Even"}, {"DataBits", "8"},
        {"StopBits", "1"}, {"HVxType", "RS232"}, {"Timeout", "500"}, {"MultiPoint", "0"}};
    for (const auto& [name, value] : channel)
        EXPECT_EQ(env.userValue(QString::fromLatin1(name)), QString::fromLatin1(value)) << name;
    ASSERT_TRUE(g.gobjDevComSerial);
    // The general pointer and the serial one share one object; the rest of the program can use
    // gobjDevCom without knowing the channel.
    EXPECT_EQ(g.gobjDevCom, g.gobjDevComSerial);
    EXPECT_FALSE(g.gobjDevComNelm);
    EXPECT_TRUE(g.gobjService);
    // The texts stored above must also have reached the device object as numbers, "19200" as
    // 19200.
    ISerialLinkParams* params = g.gobjDevCom->serialParams();
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->port(), 2);
    EXPECT_EQ(params->baud(), 19200);
    EXPECT_EQ(params->timeout(), 500);
    EXPECT_EQ(params->multiPoint(), 0);
    EXPECT_EQ(params->identWord(), family::kIdentWord);
    EXPECT_EQ(common.devChannel(), 0);
}

// The text is compared with its case: "ACC_PRODUKTION" gives level 2 but "acc_produktion" gives 0,
// like an unknown text. The stored text is left as it was in each row. Only the level 1 row sets
// the developer flag and stores the firmware folder.
TEST_F(Settings, AccessLevelTexts)
{
    struct Case {
        const char* text;
        int level;
        bool developer;
        bool firmwareStored;
    } cases[] = {
        {"ACX_INHOUSE", 1, true, true},
        {"ACC_PRODUKTION", 2, false, false},
        {"acc_produktion", 0, false, false},
        {"something", 0, false, false},
    };
    for (const Case& c : cases) {
        test::LoginEnvironment local;
        local.setUserValue(QStringLiteral("AccessLevel"), QString::fromLatin1(c.text));
        modStartup::fInitSettings();
        EXPECT_EQ(clsCommon::instance().AccessLevel(), c.level) << c.text;
        EXPECT_EQ(globals().gbDeveloper, c.developer) << c.text;
        EXPECT_EQ(local.userValue(QStringLiteral("AccessLevel")), QString::fromLatin1(c.text)) << c.text;
        bool stored = false;
        const QString firmware = local.userValue(QStringLiteral("PathResFirmware"), &stored);
        EXPECT_EQ(stored, c.firmwareStored) << c.text;
        if (stored)
            EXPECT_EQ(firmware, paths::programFolder() + QStringLiteral("/Firmware"));
    }
}

TEST_F(Settings, StoredFoldersAreUsed)
{
    env.setUserValue(QStringLiteral("PathResCommon"), QStringLiteral("/opt/res"));
    env.setUserValue(QStringLiteral("PathResFirmware"), QStringLiteral("/opt/fw"));
    modStartup::fInitSettings();
    EXPECT_EQ(clsCommon::instance().PathFolderResCommon(), QStringLiteral("/opt/res"));
    EXPECT_EQ(clsCommon::instance().PathFolderResFirmware(), QStringLiteral("/opt/fw"));
}

// The stored form is padded to two characters, so "1" loads as 1 and is written back as "1 ". A
// text that is no number, such as "x", falls back to 0 and is replaced by "0 ".
TEST_F(Settings, LanguageIsLoadedAndStoredAsTwoCharacters)
{
    struct Case {
        const char* stored;
        int language;
        int threadLanguage;
        const char* storedAfter;
    } cases[] = {
        {"1 ", 1, 9, "1 "},
        {"1", 1, 9, "1 "},
        {"0 ", 0, 7, "0 "},
        {"x", 0, 7, "0 "},
    };
    for (const Case& c : cases) {
        test::LoginEnvironment local;
        local.setUserValue(QStringLiteral("Language"), QString::fromLatin1(c.stored));
        // No start-up call is needed: this access to the settings object loads the language, sets
        // the thread language and writes the text back.
        EXPECT_EQ(clsCommon::instance().LanguageType(), c.language) << c.stored;
        EXPECT_EQ(LanguageHelper::current(), c.threadLanguage) << c.stored;
        EXPECT_EQ(local.userValue(QStringLiteral("Language")), QString::fromLatin1(c.storedAfter)) << c.stored;
    }
}

TEST_F(Settings, LanguageTwoMakesNoThreadLanguageCall)
{
    clsCommon& common = clsCommon::instance();
    // Gives the thread language a known value, 9, before the spy exists, so the spy counts only
    // the change to 2.
    common.setLanguageType(1);
    QSignalSpy changed(&common, &clsCommon::ChangedLanguage);
    common.setLanguageType(2);
    EXPECT_EQ(LanguageHelper::current(), 9);   // still what language 1 set
    EXPECT_EQ(common.ThreadLocale(), 9);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 2);
    EXPECT_EQ(env.userValue(QStringLiteral("Language")), QStringLiteral("2 "));
    common.setLanguageType(0);
    EXPECT_EQ(common.ThreadLocale(), 7);
    EXPECT_EQ(LanguageHelper::current(), 7);
}

// Setting the channel it already has still raises the event, so two equal calls give two events.
// Handlers can't take the event as proof of a change.
TEST_F(Settings, DevChannelAlwaysRaisesItsEvent)
{
    clsCommon& common = clsCommon::instance();
    QSignalSpy changed(&common, &clsCommon::ChangedDevChannel);
    common.setDevChannel(0);
    common.setDevChannel(0);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(Settings, ReleasingTheSettingsStoresTheLanguage)
{
    clsCommon::instance().setLanguageType(1);
    // Overwrites the value behind the object's back; the "1 " found afterwards can then come only
    // from release() writing its own language.
    env.setUserValue(QStringLiteral("Language"), QStringLiteral("0"));
    clsCommon::release();
    EXPECT_EQ(env.userValue(QStringLiteral("Language")), QStringLiteral("1 "));
}

// Channel 2 makes the panel object only, but takes its net id from the same NelmPexilNetId value
// that channel 1 uses. Port stays unstored, because the serial defaults are written only when the
// serial channel is set up.
TEST_F(Settings, ChannelTwoIsThePanelLinkOnTheDeviceAccessValues)
{
    env.setUserValue(QStringLiteral("Device"), QStringLiteral("2"));
    env.setUserValue(QStringLiteral("NelmPexilNetId"), QStringLiteral("127.0.0.1.1.1"));
    QSignalSpy changed(&clsCommon::instance(), &clsCommon::ChangedDevChannel);
    modStartup::fInitDeviceChannel();
    EXPECT_EQ(clsCommon::instance().devChannel(), 2);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(globals().gobjDevComPanel);
    EXPECT_EQ(globals().gobjDevCom, globals().gobjDevComPanel);
    EXPECT_NE(panelLinkOf(globals().gobjDevCom), nullptr);
    EXPECT_FALSE(globals().gobjDevComSerial);
    EXPECT_FALSE(globals().gobjDevComNelm);
    EXPECT_EQ(globals().gobjDevCom->nelmParams()->netId(), QStringLiteral("127.0.0.1.1.1"));
    EXPECT_TRUE(globals().gobjService);
    bool exists = true;
    env.userValue(QStringLiteral("Port"), &exists);
    EXPECT_FALSE(exists);
}

// The channel is chosen by exact text, not by number: "00" and " 1" would convert to 0 and 1, yet
// neither makes a device object.
TEST_F(Settings, ChannelTextsOtherThanZeroAndOneSelectNothing)
{
    for (const char* text : {"00", " 1"}) {
        test::LoginEnvironment local;
        local.setUserValue(QStringLiteral("Device"), QString::fromLatin1(text));
        modStartup::fInitDeviceChannel();
        EXPECT_FALSE(globals().gobjDevCom) << text;
        EXPECT_FALSE(globals().gobjDevComSerial) << text;
        EXPECT_FALSE(globals().gobjDevComNelm) << text;
    }
}

// Only Device and Timeout are given, so net id, port and MultiPoint are stored as defaults while
// 750 is taken over. Timeout is read under the same name as for the serial channel; Baud is not
// touched.
TEST_F(Settings, DeviceAccessChannel)
{
    env.setUserValue(QStringLiteral("Device"), QStringLiteral("1"));
    env.setUserValue(QStringLiteral("Timeout"), QStringLiteral("750"));
    modStartup::fInitDeviceChannel();
    const Globals& g = globals();
    ASSERT_TRUE(g.gobjDevComNelm);
    EXPECT_EQ(g.gobjDevCom, g.gobjDevComNelm);
    INelmLinkParams* params = g.gobjDevCom->nelmParams();
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->netId(), QStringLiteral("169.12.1.106.1.1"));
    EXPECT_EQ(params->port(), 100);
    EXPECT_EQ(params->timeout(), 750);
    EXPECT_EQ(env.userValue(QStringLiteral("NelmPexilNetId")), QStringLiteral("169.12.1.106.1.1"));
    EXPECT_EQ(env.userValue(QStringLiteral("NelmPexilPort")), QStringLiteral("100"));
    EXPECT_EQ(env.userValue(QStringLiteral("MultiPoint")), QStringLiteral("0"));
    bool exists = true;
    env.userValue(QStringLiteral("Baud"), &exists);
    EXPECT_FALSE(exists);
}

TEST_F(Settings, ADeviceObjectThatCannotBeMadeLeavesNoChannel)
{
    env.setUserValue(QStringLiteral("Device"), QStringLiteral("1"));
    // The second factory serves channel 1 and returns null here; the empty ones are for the other
    // channels. The service must still be set up without a device object.
    modStartup::setChannelFactories({{}, [] { return DevComPtr(); }, {}});
    modStartup::fInitDeviceChannel();
    EXPECT_FALSE(globals().gobjDevCom);
    EXPECT_TRUE(globals().gobjService);
}

TEST_F(Settings, ChangedValuesReachTheSameObjectAtTheNextSetUp)
{
    modStartup::fInitDeviceChannel();
    // Kept to compare identity: a later set-up must update this object, not put a new one in its
    // place, or holders of the old pointer would miss the changes.
    const DevComPtr first = globals().gobjDevCom;
    env.setUserValue(QStringLiteral("Baud"), QStringLiteral("38400"));
    env.setUserValue(QStringLiteral("Port"), QStringLiteral("x"));   // not a number: not put
    modStartup::fInitDeviceChannel();
    EXPECT_EQ(globals().gobjDevCom, first);
    EXPECT_EQ(first->serialParams()->baud(), 38400);
    EXPECT_EQ(first->serialParams()->port(), 2);

    // Switching to the other channel and back keeps both objects.
    env.setUserValue(QStringLiteral("Device"), QStringLiteral("1"));
    modStartup::fInitDeviceChannel();
    env.setUserValue(QStringLiteral("Device"), QStringLiteral("0"));
    modStartup::fInitDeviceChannel();
    EXPECT_EQ(globals().gobjDevCom, first);
    // The object of the channel left behind stays in its own global, although gobjDevCom now
    // points to the serial one.
    EXPECT_TRUE(globals().gobjDevComNelm);
}

TEST_F(Settings, LanguageLibraryComesOnlyFromTheLibraryFolder)
{
    const QString path = modStartup::languageDllPath();
    EXPECT_TRUE(QDir::isAbsolutePath(path));
    EXPECT_EQ(QFileInfo(path).absolutePath(), paths::libraryFolder());
    // The locale id goes into the name as upper-case hex without prefix, so 0x40C gives
    // "TorvRes40C".
    EXPECT_EQ(QFileInfo(path).fileName(),
              QStringLiteral("TorvRes") + QString::number(modStartup::userDefaultLocaleId(), 16).toUpper());

    // A library planted in the program folder or the data folder (both may be writable) is not
    // loaded; the same file in the library folder is.
    const QString library = QStringLiteral(TVK_BUILD_DIR "/tests/components/libtvktest_noentry.so");
    ASSERT_TRUE(QFileInfo::exists(library));
    const QString fileName = QFileInfo(path).fileName();
    for (const QString& folder : {env.programFolder(), env.dataFolder()}) {
        // Plants the file with and without the "lib" prefix, since a Linux loader may try both
        // spellings.
        ASSERT_TRUE(QFile::copy(library, folder + QLatin1Char('/') + fileName + QStringLiteral(".so")));
        ASSERT_TRUE(QFile::copy(library, folder + QStringLiteral("/lib") + fileName + QStringLiteral(".so")));
    }
    EXPECT_FALSE(modStartup::fLoadLanguageDll());

    QTemporaryDir libraries;
    ASSERT_TRUE(QFile::copy(library, libraries.filePath(fileName + QStringLiteral(".so"))));
    // Points the library folder at the temporary one. The same file loads now, which shows that
    // the refusal above was due to the folder and not to the library.
    qputenv("TARVIK_LIBRARY_DIR", libraries.path().toLocal8Bit());
    // Expects rather than asserts, so that a failure still reaches the unset below and later tests
    // see the usual folder.
    EXPECT_TRUE(modStartup::fLoadLanguageDll());
    qunsetenv("TARVIK_LIBRARY_DIR");
}

// The id holds the language in its low ten bits and the region variant above them: 0x407 and 0x807
// are both language 7, with variants 1 and 2. The table also fixes two shared results: de_BE gets
// the id of de_DE, and the "C" locale that of en_US.
TEST(LocaleId, KnownLocales)
{
    struct Case {
        const char* name;
        uint32_t lcid;
    } cases[] = {{"de_DE", 0x407}, {"en_US", 0x409}, {"de_CH", 0x807}, {"en_GB", 0x809},
                 {"de_BE", 0x407}, {"fr_FR", 0x40C}, {"C", 0x409}};
    for (const Case& c : cases)
        EXPECT_EQ(modStartup::localeIdOf(QLocale(QString::fromLatin1(c.name))), c.lcid) << c.name;
}

} // namespace
