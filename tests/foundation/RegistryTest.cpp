// The registry over its hive files, and the process-wide language.
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <sys/stat.h>
#include <vector>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <gtest/gtest.h>

#include "interfaces/HResult.h"
#include "platform/files/WholeFile.h"
#include "platform/registry/HiveFile.h"
#include "platform/registry/RegAccess.h"
#include "support/Growth.h"
#include "support/FilePermissions.h"
#include "support/FullDisk.h"
#include "support/TempDir.h"

using namespace tvk;

namespace {

const QString kRemote = QStringLiteral("Software\\Halvren\\Gantrix\\Remote");

class RegistryTest : public ::testing::Test {
protected:
    QByteArray fileText(uint32_t hive) const
    {
        QFile f(RegAccess::hiveFile(hive));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void setFileText(uint32_t hive, const QByteArray& text) const
    {
        QFile f(RegAccess::hiveFile(hive));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    test::ScopedRegistry scoped;
    RegAccess reg;
};

TEST_F(RegistryTest, StringsRoundTripThroughTheFile)
{
    struct Case {
        QString name;
        QString value;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("Plain"), QStringLiteral("COM1")},
        {QStringLiteral("Empty"), QString()},
        {QStringLiteral("Lines"), QStringLiteral("first\nsecond\r\nthird\n")},
        {QStringLiteral("a=b"), QStringLiteral("x=y=z")},
        {QStringLiteral("[Section]"), QStringLiteral("[Other]")},
        {QStringLiteral("end]"), QStringLiteral("]")},
        {QStringLiteral(" blanks "), QStringLiteral("  padded  ")},
        {QStringLiteral("Path"), QStringLiteral("C:\\Programme\\Tarvik\\")},
        {QStringLiteral("escapes"), QStringLiteral("\\n is not a newline, \\\\ \\s \\x41")},
        {QStringLiteral("Größe"), QStringLiteral("Übernehmen äöüß – 日本語 😀")},
        {QStringLiteral("@"), QStringLiteral("not the default value")},
        {QString(), QStringLiteral("the default value")},
        {QStringLiteral(";comment"), QStringLiteral("#hash")},
        {QStringLiteral("tab\there"), QStringLiteral("\t\x01\x7f")},
        // White space other than the blank and the tab is part of the value, also at its ends.
        {QStringLiteral("\u00a0nbsp\u3000"), QStringLiteral("\u00a0\u2003value\u202f\u00a0")},
        {QStringLiteral("next line"), QStringLiteral("\u0085a\u0085b\u0085")},
        {QStringLiteral("separators"), QStringLiteral("a\u2028b\u2029")},
        {QStringLiteral("\uFEFFmark"), QStringLiteral("\uFEFFvalue")},
        {QStringLiteral("half pair"), QString(QChar(0xD800)) + u'x' + QChar(0xDC00)},
        {QStringLiteral("escape u"), QStringLiteral("\\u0041 \\x41")},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), c.name, c.value))
            << reg.lastError().toStdString();

    RegAccess other;
    for (const Case& c : cases) {
        QString read = QStringLiteral("untouched");
        EXPECT_TRUE(other.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), c.name, read))
            << c.name.toStdString() << ": " << other.lastError().toStdString();
        EXPECT_EQ(read, c.value) << c.name.toStdString();
    }
    QStringList names;
    for (const Case& c : cases)
        names << c.name;
    EXPECT_EQ(other.EnumValues(HKEY_CURRENT_USER, QStringLiteral("Software\\Test")), names);
    EXPECT_TRUE(fileText(HKEY_CURRENT_USER).contains("\n@=sz:the default value\n"));
    EXPECT_TRUE(fileText(HKEY_CURRENT_USER).contains("\nnext line=sz:\\x85a\\x85b\\x85\n"));
}

TEST_F(RegistryTest, FilesOfTheEarlierFormReadAsBefore)
{
    setFileText(HKEY_CURRENT_USER, "; Tarvik registry\n\n[Software\\Test]\n"
                                   "  Old=sz:\\sa\\x01b\\t\\s  \n"
                                   "Raw=sz:\xC3\xA4 \xE2\x80\x93 x\t\n"
                                   "Broken=sz:\\x4\n"
                                   "Other=sz:\\u12\n");
    QString read;
    ASSERT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), QStringLiteral("Old"), read));
    EXPECT_EQ(read, QStringLiteral(" a\u0001b\t "));
    ASSERT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), QStringLiteral("Raw"), read));
    EXPECT_EQ(read, QStringLiteral("\u00e4 \u2013 x"));
    EXPECT_FALSE(reg.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), QStringLiteral("Broken"), read));
    EXPECT_FALSE(reg.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), QStringLiteral("Other"), read));
}

TEST_F(RegistryTest, WritingTheStoredValueLeavesTheFileUntouched)
{
    const QString key = QStringLiteral("Software\\Halvren\\Tarvik_V4\\Common");
    ASSERT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, key, QStringLiteral("Port"), QStringLiteral("2")));
    ASSERT_TRUE(reg.WriteRegDWord(HKEY_CURRENT_USER, key, QStringLiteral("Count"), 5));
    ASSERT_TRUE(reg.WriteRegBinary(HKEY_CURRENT_USER, key, QStringLiteral("Bytes"), QByteArray::fromHex("0102")));
    // Every save replaces the file, so its inode tells whether it was written.
    const auto inode = [] {
        struct stat st {};
        return ::stat(RegAccess::hiveFile(HKEY_CURRENT_USER).toLocal8Bit().constData(), &st) == 0 ? st.st_ino : 0;
    };
    struct Case {
        const char* name;
        std::function<bool(RegAccess&)> write;
        bool rewrites;
    };
    const Case cases[] = {
        {"same string", [&](RegAccess& r) { return r.WriteRegString(HKEY_CURRENT_USER, key, QStringLiteral("PORT"), QStringLiteral("2")); }, false},
        {"same number", [&](RegAccess& r) { return r.WriteRegDWord(HKEY_CURRENT_USER, key, QStringLiteral("Count"), 5); }, false},
        {"same bytes", [&](RegAccess& r) { return r.WriteRegBinary(HKEY_CURRENT_USER, key, QStringLiteral("Bytes"), QByteArray::fromHex("0102")); }, false},
        {"same text, other type", [&](RegAccess& r) { return r.WriteRegString(HKEY_CURRENT_USER, key, QStringLiteral("Count"), QStringLiteral("5")); }, true},
        {"other string", [&](RegAccess& r) { return r.WriteRegString(HKEY_CURRENT_USER, key, QStringLiteral("Port"), QStringLiteral("3")); }, true},
        {"new value", [&](RegAccess& r) { return r.CreateRegString(HKEY_CURRENT_USER, key, QStringLiteral("New"), QString()); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = inode();
        ASSERT_NE(before, 0u);
        EXPECT_TRUE(c.write(reg));
        EXPECT_TRUE(reg.lastError().isEmpty()) << reg.lastError().toStdString();
        EXPECT_EQ(inode() != before, c.rewrites);
    }
    QString port;
    ASSERT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("Port"), port));
    EXPECT_EQ(port, QStringLiteral("3"));
}

TEST_F(RegistryTest, NumbersAndBytesRoundTrip)
{
    const QString key = QStringLiteral("Software\\Numbers");
    for (uint32_t n : {0u, 2000u, 0xffffffffu}) {
        ASSERT_TRUE(reg.WriteRegDWord(HKEY_CURRENT_USER, key, QStringLiteral("N"), n));
        uint32_t read = 1;
        EXPECT_TRUE(reg.ReadRegDWord(HKEY_CURRENT_USER, key, QStringLiteral("N"), read));
        EXPECT_EQ(read, n);
    }
    for (const QByteArray& bytes : {QByteArray(), QByteArray("\x00\xff\x10", 3), QByteArray(300, '\x5a')}) {
        ASSERT_TRUE(reg.WriteRegBinary(HKEY_CURRENT_USER, key, QStringLiteral("B"), bytes));
        QByteArray read("x");
        EXPECT_TRUE(reg.ReadRegBinary(HKEY_CURRENT_USER, key, QStringLiteral("B"), read));
        EXPECT_EQ(read, bytes);
    }
}

// The route of a remote device as the device-access dialog stores it.
TEST_F(RegistryTest, NetIdRouteReadsBackIdentical)
{
    const QString route = kRemote + QStringLiteral("\\Station 7");
    const QByteArray netId("\x05\x01\x02\x03\x01\x01", 6);
    for (const QString& address : {QStringLiteral("10.0.0.1"), QStringLiteral("192.168.1.20")}) {
        ASSERT_TRUE(reg.CreateKey(HKEY_LOCAL_MACHINE, route));
        ASSERT_TRUE(reg.WriteRegString(HKEY_LOCAL_MACHINE, route, QStringLiteral("Address"), address));
        ASSERT_TRUE(reg.WriteRegBinary(HKEY_LOCAL_MACHINE, route, QStringLiteral("PexilNetId"), netId));
        ASSERT_TRUE(reg.WriteRegDWord(HKEY_LOCAL_MACHINE, route, QStringLiteral("Flags"), 0));
        ASSERT_TRUE(reg.WriteRegDWord(HKEY_LOCAL_MACHINE, route, QStringLiteral("Timeout"), 2000));
        ASSERT_TRUE(reg.WriteRegDWord(HKEY_LOCAL_MACHINE, route, QStringLiteral("TransportType"), 1));
    }
    // Saved twice: one key holding the second save.
    EXPECT_EQ(reg.EnumSubKeys(HKEY_LOCAL_MACHINE, kRemote), QStringList{QStringLiteral("Station 7")});
    QByteArray bytes;
    ASSERT_TRUE(reg.ReadRegBinary(HKEY_LOCAL_MACHINE, route, QStringLiteral("PexilNetId"), bytes));
    EXPECT_EQ(bytes, netId);
    QString address;
    EXPECT_TRUE(reg.ReadRegString(HKEY_LOCAL_MACHINE, route, QStringLiteral("Address"), address));
    EXPECT_EQ(address, QStringLiteral("192.168.1.20"));
    EXPECT_EQ(reg.EnumValues(HKEY_LOCAL_MACHINE, route),
              (QStringList{QStringLiteral("Address"), QStringLiteral("PexilNetId"), QStringLiteral("Flags"),
                           QStringLiteral("Timeout"), QStringLiteral("TransportType")}));
    EXPECT_TRUE(fileText(HKEY_LOCAL_MACHINE).contains("PexilNetId=hex:05 01 02 03 01 01\n"));
    EXPECT_TRUE(fileText(HKEY_CURRENT_USER).isEmpty());
}

TEST_F(RegistryTest, KeyPathsAndNamesIgnoreCaseAndKeepTheFirstSpelling)
{
    ASSERT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Halvren\\Tarvik"), QStringLiteral("ComPort"), QStringLiteral("1")));
    ASSERT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, QStringLiteral("\\SOFTWARE\\\\halvren\\TARVIK\\"), QStringLiteral("COMPORT"), QStringLiteral("2")));
    ASSERT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, QStringLiteral("software\\HALVREN\\Other"), QStringLiteral("x"), QStringLiteral("3")));

    QString value;
    EXPECT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("software\\halvren\\tarvik"), QStringLiteral("comport"), value));
    EXPECT_EQ(value, QStringLiteral("2"));
    EXPECT_EQ(reg.EnumValues(HKEY_CURRENT_USER, QStringLiteral("software\\halvren\\tarvik")), QStringList{QStringLiteral("ComPort")});
    EXPECT_EQ(reg.EnumSubKeys(HKEY_CURRENT_USER, QString()), QStringList{QStringLiteral("Software")});
    EXPECT_EQ(reg.EnumSubKeys(HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\HALVREN")),
              (QStringList{QStringLiteral("Tarvik"), QStringLiteral("Other")}));
    const QByteArray text = fileText(HKEY_CURRENT_USER);
    EXPECT_EQ(text.count("[Software\\Halvren\\Tarvik]"), 1);
    EXPECT_TRUE(text.contains("[Software\\Halvren\\Other]"));
}

TEST_F(RegistryTest, MissingValueLeavesTheTargetUntouched)
{
    ASSERT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), QStringLiteral("There"), QStringLiteral("x")));
    for (const QString& key : {QStringLiteral("Software\\Test"), QStringLiteral("Software\\Missing")}) {
        QString text = QStringLiteral("keep");
        uint32_t number = 42;
        QByteArray bytes("keep");
        EXPECT_FALSE(reg.ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("Absent"), text));
        EXPECT_FALSE(reg.lastError().isEmpty());
        EXPECT_FALSE(reg.ReadRegDWord(HKEY_CURRENT_USER, key, QStringLiteral("Absent"), number));
        EXPECT_FALSE(reg.ReadRegBinary(HKEY_CURRENT_USER, key, QStringLiteral("Absent"), bytes));
        EXPECT_EQ(text, QStringLiteral("keep"));
        EXPECT_EQ(number, 42u);
        EXPECT_EQ(bytes, QByteArray("keep"));
    }
    // Nothing at all yet in the other hive: no file, no error beyond "not there".
    QString text = QStringLiteral("keep");
    EXPECT_FALSE(reg.ReadRegString(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Test"), QStringLiteral("There"), text));
    EXPECT_EQ(text, QStringLiteral("keep"));
    EXPECT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), QStringLiteral("There"), text));
    EXPECT_TRUE(reg.lastError().isEmpty());
}

TEST_F(RegistryTest, ValuesOfAnotherType)
{
    const QString key = QStringLiteral("Software\\Types");
    ASSERT_TRUE(reg.WriteRegDWord(HKEY_CURRENT_USER, key, QStringLiteral("Word"), 4294967295u));
    ASSERT_TRUE(reg.WriteRegBinary(HKEY_CURRENT_USER, key, QStringLiteral("Bytes"), QByteArray("\x01\x02", 2)));

    QString text = QStringLiteral("keep");
    EXPECT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("Word"), text));
    EXPECT_EQ(text, QStringLiteral("4294967295"));
    text = QStringLiteral("keep");
    EXPECT_FALSE(reg.ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("Bytes"), text));
    EXPECT_EQ(text, QStringLiteral("keep"));
    QByteArray bytes;
    EXPECT_TRUE(reg.ReadRegBinary(HKEY_CURRENT_USER, key, QStringLiteral("Word"), bytes));
    EXPECT_EQ(bytes, QByteArray("\xff\xff\xff\xff", 4));

    struct Case {
        QString text;
        bool ok;
        uint32_t number;
    };
    for (const Case& c : {Case{QStringLiteral("123"), true, 123}, Case{QStringLiteral("0"), true, 0},
                          Case{QStringLiteral("4294967295"), true, 4294967295u}, Case{QStringLiteral("4294967296"), false, 0},
                          Case{QStringLiteral("12a"), false, 0}, Case{QStringLiteral("-1"), false, 0},
                          Case{QStringLiteral(" 7"), false, 0}, Case{QString(), false, 0}}) {
        ASSERT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, key, QStringLiteral("Text"), c.text));
        uint32_t number = 99;
        EXPECT_EQ(reg.ReadRegDWord(HKEY_CURRENT_USER, key, QStringLiteral("Text"), number), c.ok) << c.text.toStdString();
        EXPECT_EQ(number, c.ok ? c.number : 99u) << c.text.toStdString();
    }
    EXPECT_FALSE(reg.ReadRegBinary(HKEY_CURRENT_USER, key, QStringLiteral("Text"), bytes));
}

TEST_F(RegistryTest, HivesAreKeptApart)
{
    ASSERT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), QStringLiteral("V"), QStringLiteral("user")));
    ASSERT_TRUE(reg.WriteRegString(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Test"), QStringLiteral("V"), QStringLiteral("machine")));
    QString user, machine, classes;
    EXPECT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), QStringLiteral("V"), user));
    EXPECT_TRUE(reg.ReadRegString(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Test"), QStringLiteral("V"), machine));
    EXPECT_FALSE(reg.ReadRegString(HKEY_CLASSES_ROOT, QStringLiteral("Software\\Test"), QStringLiteral("V"), classes));
    EXPECT_EQ(user, QStringLiteral("user"));
    EXPECT_EQ(machine, QStringLiteral("machine"));
    EXPECT_NE(RegAccess::hiveFile(HKEY_CURRENT_USER), RegAccess::hiveFile(HKEY_LOCAL_MACHINE));
    EXPECT_TRUE(RegAccess::hiveFile(HKEY_CURRENT_USER).startsWith(scoped.path()));

    // An unknown hive handle fails every call cleanly.
    const uint32_t bogus = 0x80000042u;
    EXPECT_TRUE(RegAccess::hiveFile(bogus).isEmpty());
    EXPECT_FALSE(reg.WriteRegString(bogus, QStringLiteral("Software"), QStringLiteral("V"), QStringLiteral("x")));
    EXPECT_FALSE(reg.lastError().isEmpty());
    EXPECT_FALSE(reg.ReadRegString(bogus, QStringLiteral("Software\\Test"), QStringLiteral("V"), user));
    EXPECT_FALSE(reg.KeyExists(bogus, QString()));
    EXPECT_TRUE(reg.EnumSubKeys(bogus, QString()).isEmpty());
    EXPECT_EQ(QDir(scoped.path()).entryList(QDir::Files).size(), 2);
}

TEST(RegistryHiveNames, MapToHandles)
{
    struct Case {
        const char* name;
        uint32_t hive;
    };
    for (const Case& c : {Case{"HKEY_CURRENT_USER", HKEY_CURRENT_USER}, Case{"HKCU", HKEY_CURRENT_USER},
                          Case{"hkey_local_machine", HKEY_LOCAL_MACHINE}, Case{"HKLM", HKEY_LOCAL_MACHINE},
                          Case{"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT}, Case{"HKEY_USERS", HKEY_USERS},
                          Case{"HKEY_CURRENT_CONFIG", 0}, Case{"HKEY_PERFORMANCE_DATA", 0}, Case{"", 0},
                          Case{"HKEY_LOCAL", 0}})
        EXPECT_EQ(RegAccess::hiveFromName(QString::fromLatin1(c.name)), c.hive) << c.name;
}

// A root that cannot hold files: the calls fail with a reason and nothing throws. (Tests run as
// root, so permission bits alone would not stop the writes: use a root that is, or lies under, a
// regular file.)
TEST_F(RegistryTest, UnwritableRootFailsCleanly)
{
    const QString plainFile = scoped.path() + QStringLiteral("/plain");
    {
        QFile f(plainFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a folder");
    }
    for (const QString& root : {plainFile, plainFile + QStringLiteral("/registry")}) {
        RegAccess::setRootFolder(root);
        SCOPED_TRACE(root.toStdString());
        EXPECT_FALSE(reg.WriteRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), QStringLiteral("V"), QStringLiteral("x")));
        EXPECT_FALSE(reg.lastError().isEmpty());
        EXPECT_FALSE(reg.WriteRegDWord(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), QStringLiteral("V"), 1));
        EXPECT_FALSE(reg.CreateKey(HKEY_CURRENT_USER, QStringLiteral("Software\\Test")));
        QString value = QStringLiteral("keep");
        EXPECT_FALSE(reg.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), QStringLiteral("V"), value));
        EXPECT_EQ(value, QStringLiteral("keep"));
    }
    QFile f(plainFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("not a folder"));

    // The environment variable wins over the folder set in the program.
    RegAccess::setRootFolder(scoped.path());
    qputenv("TARVIK_REGISTRY_ROOT", plainFile.toUtf8());
    EXPECT_FALSE(reg.WriteRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), QStringLiteral("V"), QStringLiteral("x")));
    qunsetenv("TARVIK_REGISTRY_ROOT");
    EXPECT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), QStringLiteral("V"), QStringLiteral("x")));
}

TEST_F(RegistryTest, UnreadableHiveFileIsNotOverwritten)
{
    // A folder where the hive file should be cannot be read, and a write must not replace it.
    ASSERT_TRUE(QDir().mkpath(RegAccess::hiveFile(HKEY_CURRENT_USER)));
    QString value;
    EXPECT_FALSE(reg.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("Software"), QStringLiteral("V"), value));
    EXPECT_FALSE(reg.lastError().isEmpty());
    EXPECT_FALSE(reg.WriteRegString(HKEY_CURRENT_USER, QStringLiteral("Software"), QStringLiteral("V"), QStringLiteral("x")));
    EXPECT_FALSE(reg.lastError().isEmpty());
    EXPECT_TRUE(QFileInfo(RegAccess::hiveFile(HKEY_CURRENT_USER)).isDir());
}

// A disk that is full when the hive is rewritten (room for the lock file, none for the hive): every
// kind of change fails and says why, the file keeps every value byte for byte, the old values read
// back, and the program's handler hears of each change that could not be stored.
TEST_F(RegistryTest, AChangeThatCannotBeStoredKeepsTheHiveAndIsReported)
{
    const QString key = QStringLiteral("Software\\Halvren\\Tarvik_V4\\Common");
    ASSERT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, key, QStringLiteral("Port"), QStringLiteral("3")));
    ASSERT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, key, QStringLiteral("Language"), QStringLiteral("1")));
    ASSERT_TRUE(reg.WriteRegBinary(HKEY_CURRENT_USER, key, QStringLiteral("Layout"), QByteArray(200, '\x5a')));
    ASSERT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, key, QStringLiteral("Comment"), QString(300, QLatin1Char('c'))));
    ASSERT_TRUE(reg.CreateKey(HKEY_CURRENT_USER, key + QStringLiteral("\\TableSync")));
    const QByteArray before = fileText(HKEY_CURRENT_USER);
    ASSERT_GT(before.size(), 512);

    QStringList heard;
    const RegAccess::WriteFailureHandler previous =
        RegAccess::setWriteFailureHandler([&heard](const QString& why, bool) { heard << why; });
    struct Case {
        const char* what;
        std::function<bool()> change;
    };
    const Case cases[] = {
        {"a string", [&] { return reg.WriteRegString(HKEY_CURRENT_USER, key, QStringLiteral("Language"), QStringLiteral("0")); }},
        {"a new value", [&] { return reg.CreateRegString(HKEY_CURRENT_USER, key, QStringLiteral("Baud"), QStringLiteral("9600")); }},
        {"a number", [&] { return reg.WriteRegDWord(HKEY_CURRENT_USER, key, QStringLiteral("Port"), 4); }},
        {"bytes", [&] { return reg.WriteRegBinary(HKEY_CURRENT_USER, key, QStringLiteral("Layout"), QByteArray(3, 'x')); }},
        {"a deleted value", [&] { return reg.DeleteValue(HKEY_CURRENT_USER, key, QStringLiteral("Port")); }},
        {"a deleted key", [&] { return reg.DeleteKey(HKEY_CURRENT_USER, key + QStringLiteral("\\TableSync")); }},
        {"a new key", [&] { return reg.CreateKey(HKEY_CURRENT_USER, key + QStringLiteral("\\New")); }},
    };
    {
        test::ScopedFileSizeLimit full(256);
        ASSERT_TRUE(full.active());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_FALSE(c.change());
            EXPECT_TRUE(reg.lastError().contains(QStringLiteral("cannot write the registry file"))) << reg.lastError().toStdString();
        }
        // A change refused for its own reason is no failure to store.
        EXPECT_FALSE(reg.DeleteValue(HKEY_CURRENT_USER, key, QStringLiteral("NoSuchValue")));
    }
    RegAccess::setWriteFailureHandler(previous);

    EXPECT_EQ(fileText(HKEY_CURRENT_USER), before);
    EXPECT_EQ(QDir(scoped.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("HKCU.reg.ini")});
    QString value;
    EXPECT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("Language"), value));
    EXPECT_EQ(value, QStringLiteral("1"));
    EXPECT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("Port"), value));
    EXPECT_EQ(value, QStringLiteral("3"));
    EXPECT_TRUE(reg.KeyExists(HKEY_CURRENT_USER, key + QStringLiteral("\\TableSync")));
    ASSERT_EQ(heard.size(), static_cast<qsizetype>(std::size(cases)));
    for (const QString& why : heard)
        EXPECT_TRUE(why.contains(RegAccess::hiveFile(HKEY_CURRENT_USER))) << why.toStdString();

    // With room again the change is stored.
    EXPECT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, key, QStringLiteral("Language"), QStringLiteral("0")));
    EXPECT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("Language"), value));
    EXPECT_EQ(value, QStringLiteral("0"));
}

// The program's start changed a few settings one after the other, and each change wrote the whole
// hive (one of 2 MB about 21 times). Within a batch the changes are made on the hive in memory, read
// back at once, and written when the batch ends, each hive once; what another copy of the program
// wrote to the file meanwhile stays, and a hive that cannot be written then is told.
TEST_F(RegistryTest, ABatchWritesEachHiveOnceWithEveryChange)
{
    const QString key = QStringLiteral("Software\\Halvren\\Tarvik_V4\\Common");
    const QStringList path = reg::splitKey(key);
    ASSERT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, key, QStringLiteral("Kept"), QStringLiteral("1")));
    const auto valueIn = [&](uint32_t hive, const QStringList& at, const QString& name) {
        const reg::HiveFile file = reg::HiveFile::parse(fileText(hive));
        const reg::Value* v = file.findValue(at, name);
        return v ? (v->type == reg::ValueType::DWord ? QString::number(v->dword) : v->text) : QStringLiteral("(none)");
    };
    for (const bool another : {false, true}) {
        SCOPED_TRACE(another ? "another copy writes meanwhile" : "alone");
        const quint64 before = RegAccess::hiveWrites();
        const QByteArray userBefore = fileText(HKEY_CURRENT_USER);
        {
            RegAccess::Batch batch;
            ASSERT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, key, QStringLiteral("A"), another ? QStringLiteral("b") : QStringLiteral("a")));
            ASSERT_TRUE(reg.WriteRegDWord(HKEY_CURRENT_USER, key, QStringLiteral("N"), another ? 8 : 7));
            ASSERT_TRUE(reg.CreateKey(HKEY_CURRENT_USER, key + QStringLiteral("\\Sub")));
            EXPECT_EQ(reg.DeleteValue(HKEY_CURRENT_USER, key, QStringLiteral("Kept")), !another);
            EXPECT_FALSE(reg.DeleteValue(HKEY_CURRENT_USER, key, QStringLiteral("Kept"))) << "gone already";
            ASSERT_TRUE(reg.WriteRegString(HKEY_LOCAL_MACHINE, key, QStringLiteral("M"), QStringLiteral("m")));
            QString value;
            EXPECT_TRUE(RegAccess().ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("A"), value));
            EXPECT_EQ(value, another ? QStringLiteral("b") : QStringLiteral("a")) << "read back at once";
            EXPECT_EQ(RegAccess::hiveWrites(), before) << "nothing written yet";
            EXPECT_EQ(fileText(HKEY_CURRENT_USER), userBefore);
            if (another) {
                reg::HiveFile file = reg::HiveFile::parse(fileText(HKEY_CURRENT_USER));
                reg::Value v;
                v.name = QStringLiteral("Other");
                v.type = reg::ValueType::String;
                v.text = QStringLiteral("o");
                file.setValue(path, v);
                ASSERT_TRUE(files::writeWholeFile(RegAccess::hiveFile(HKEY_CURRENT_USER), file.serialize(QStringLiteral("other"))));
            }
        }
        EXPECT_EQ(RegAccess::hiveWrites(), before + (another ? 1 : 2)) << "each hive changed, once";
        EXPECT_EQ(valueIn(HKEY_CURRENT_USER, path, QStringLiteral("A")), another ? QStringLiteral("b") : QStringLiteral("a"));
        EXPECT_EQ(valueIn(HKEY_CURRENT_USER, path, QStringLiteral("N")), another ? QStringLiteral("8") : QStringLiteral("7"));
        EXPECT_EQ(valueIn(HKEY_CURRENT_USER, path, QStringLiteral("Kept")), QStringLiteral("(none)"));
        EXPECT_EQ(valueIn(HKEY_LOCAL_MACHINE, path, QStringLiteral("M")), QStringLiteral("m"));
        EXPECT_TRUE(reg.KeyExists(HKEY_CURRENT_USER, key + QStringLiteral("\\Sub")));
        if (another)
            EXPECT_EQ(valueIn(HKEY_CURRENT_USER, path, QStringLiteral("Other")), QStringLiteral("o")) << "the other copy's change stays";
    }

    // A hive that cannot be written when the batch ends keeps its file and is told.
    QStringList heard;
    const RegAccess::WriteFailureHandler previous =
        RegAccess::setWriteFailureHandler([&heard](const QString& why, bool) { heard << why; });
    const QByteArray userBefore = fileText(HKEY_CURRENT_USER);
    {
        test::ScopedFileSizeLimit full(256);
        ASSERT_TRUE(full.active());
        RegAccess::Batch batch;
        EXPECT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, key, QStringLiteral("A"), QString(300, u'c')));
    }
    RegAccess::setWriteFailureHandler(previous);
    EXPECT_EQ(fileText(HKEY_CURRENT_USER), userBefore);
    ASSERT_EQ(heard.size(), 1);
    EXPECT_TRUE(heard[0].contains(RegAccess::hiveFile(HKEY_CURRENT_USER))) << heard[0].toStdString();
    QString value;
    EXPECT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("A"), value));
    EXPECT_EQ(value, QStringLiteral("b")) << "after the batch, what the file holds";
}

TEST_F(RegistryTest, TwoObjectsSeeEachOthersWrites)
{
    RegAccess other;
    const QString key = QStringLiteral("Software\\Shared");
    QString value;
    ASSERT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, key, QStringLiteral("V"), QStringLiteral("one")));
    EXPECT_TRUE(other.ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("V"), value));
    EXPECT_EQ(value, QStringLiteral("one"));
    ASSERT_TRUE(other.WriteRegString(HKEY_CURRENT_USER, key, QStringLiteral("V"), QStringLiteral("two")));
    ASSERT_TRUE(other.WriteRegString(HKEY_CURRENT_USER, key, QStringLiteral("W"), QStringLiteral("three")));
    EXPECT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("V"), value));
    EXPECT_EQ(value, QStringLiteral("two"));
    ASSERT_TRUE(reg.DeleteValue(HKEY_CURRENT_USER, key, QStringLiteral("v")));
    EXPECT_FALSE(other.ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("V"), value));
    EXPECT_TRUE(other.ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("W"), value));
    EXPECT_FALSE(reg.DeleteValue(HKEY_CURRENT_USER, key, QStringLiteral("v")));
}

// Writers that read, change and write back the same file must not lose each other's values.
TEST_F(RegistryTest, ConcurrentWritersLoseNothing)
{
    constexpr int kWriters = 4;
    constexpr int kValues = 25;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([w] {
            RegAccess own;
            for (int i = 0; i < kValues; ++i)
                own.WriteRegDWord(HKEY_CURRENT_USER, QStringLiteral("Software\\Busy"), QStringLiteral("W%1_%2").arg(w).arg(i), i);
        });
    }
    for (auto& t : writers)
        t.join();
    EXPECT_EQ(reg.EnumValues(HKEY_CURRENT_USER, QStringLiteral("Software\\Busy")).size(), kWriters * kValues);
    EXPECT_FALSE(QFile::exists(RegAccess::hiveFile(HKEY_CURRENT_USER) + QStringLiteral(".lock")));
}

TEST_F(RegistryTest, SubKeysInCreationOrderIncludingImplicitKeys)
{
    for (const char* name : {"Zeta", "alpha", "Mid"})
        ASSERT_TRUE(reg.CreateKey(HKEY_LOCAL_MACHINE, kRemote + QLatin1Char('\\') + QLatin1String(name)));
    ASSERT_TRUE(reg.WriteRegString(HKEY_LOCAL_MACHINE, kRemote + QStringLiteral("\\Zeta\\Deeper"), QStringLiteral("V"), QStringLiteral("x")));
    ASSERT_TRUE(reg.WriteRegString(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Elsewhere"), QStringLiteral("V"), QStringLiteral("x")));
    EXPECT_EQ(reg.EnumSubKeys(HKEY_LOCAL_MACHINE, kRemote),
              (QStringList{QStringLiteral("Zeta"), QStringLiteral("alpha"), QStringLiteral("Mid")}));
    EXPECT_EQ(reg.EnumSubKeys(HKEY_LOCAL_MACHINE, QStringLiteral("Software")),
              (QStringList{QStringLiteral("Halvren"), QStringLiteral("Elsewhere")}));
    EXPECT_TRUE(reg.EnumSubKeys(HKEY_LOCAL_MACHINE, kRemote + QStringLiteral("\\Mid")).isEmpty());
    EXPECT_TRUE(reg.lastError().isEmpty());
    EXPECT_TRUE(reg.EnumSubKeys(HKEY_LOCAL_MACHINE, kRemote + QStringLiteral("\\Nope")).isEmpty());
    EXPECT_FALSE(reg.lastError().isEmpty());

    // A file written by hand names only the deepest keys; the ones above exist all the same.
    setFileText(HKEY_CURRENT_USER, "[Software\\Halvren\\Gantrix\\Remote\\B]\nAddress=sz:1.2.3.4\n"
                                   "[Software\\Halvren\\Gantrix\\Remote\\A\\Sub]\n"
                                   "[Software\\Halvren\\Tarvik]\n");
    EXPECT_TRUE(reg.KeyExists(HKEY_CURRENT_USER, QStringLiteral("software\\halvren")));
    EXPECT_FALSE(reg.KeyExists(HKEY_CURRENT_USER, QStringLiteral("Software\\Halvren\\Gantri")));
    EXPECT_EQ(reg.EnumSubKeys(HKEY_CURRENT_USER, kRemote), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_EQ(reg.EnumSubKeys(HKEY_CURRENT_USER, QStringLiteral("Software\\Halvren")),
              (QStringList{QStringLiteral("Gantrix"), QStringLiteral("Tarvik")}));
    // Giving the implicit key a value keeps the order.
    ASSERT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, kRemote + QStringLiteral("\\a"), QStringLiteral("V"), QStringLiteral("x")));
    EXPECT_EQ(reg.EnumSubKeys(HKEY_CURRENT_USER, kRemote), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
}

TEST_F(RegistryTest, DeleteKeyTakesEverythingBelowAndKeepsTheParent)
{
    ASSERT_TRUE(reg.WriteRegString(HKEY_LOCAL_MACHINE, kRemote + QStringLiteral("\\R1"), QStringLiteral("Address"), QStringLiteral("a")));
    ASSERT_TRUE(reg.WriteRegString(HKEY_LOCAL_MACHINE, kRemote + QStringLiteral("\\R1\\Sub\\Deep"), QStringLiteral("V"), QStringLiteral("b")));
    ASSERT_TRUE(reg.WriteRegString(HKEY_LOCAL_MACHINE, kRemote + QStringLiteral("\\R10"), QStringLiteral("Address"), QStringLiteral("c")));

    ASSERT_TRUE(reg.DeleteKey(HKEY_LOCAL_MACHINE, kRemote + QStringLiteral("\\r1")));
    EXPECT_FALSE(reg.KeyExists(HKEY_LOCAL_MACHINE, kRemote + QStringLiteral("\\R1\\Sub")));
    EXPECT_EQ(reg.EnumSubKeys(HKEY_LOCAL_MACHINE, kRemote), QStringList{QStringLiteral("R10")});

    // Remote existed only through its routes; it stays when the last one goes.
    ASSERT_TRUE(reg.DeleteKey(HKEY_LOCAL_MACHINE, kRemote + QStringLiteral("\\R10")));
    EXPECT_TRUE(reg.KeyExists(HKEY_LOCAL_MACHINE, kRemote));
    EXPECT_TRUE(reg.EnumSubKeys(HKEY_LOCAL_MACHINE, kRemote).isEmpty());

    EXPECT_FALSE(reg.DeleteKey(HKEY_LOCAL_MACHINE, kRemote + QStringLiteral("\\R10")));
    EXPECT_FALSE(reg.DeleteKey(HKEY_LOCAL_MACHINE, QStringLiteral("\\")));
    EXPECT_FALSE(reg.lastError().isEmpty());
    EXPECT_TRUE(reg.KeyExists(HKEY_LOCAL_MACHINE, kRemote));
}

TEST_F(RegistryTest, MalformedLinesAreSkippedAndSurviveWrites)
{
    const QByteArray garbage[] = {
        QByteArray("this line has no equals sign"),
        QByteArray("Bad=dword:not a number"),
        QByteArray("Odd=hex:0"),
        QByteArray("Esc=sz:trailing backslash\\"),
        QByteArray("Latin1=sz:Gr\xf6\xdf" "e"),
        QByteArray("[Broken\\Header"),
        QByteArray("Hidden=sz:under the broken header"),
    };
    QByteArray text = "; hand-written\n[Software\\Test]\nGood=sz:yes\n";
    for (const QByteArray& line : garbage)
        text += line + '\n';
    text += "[Software\\Other]\nAfter=dword:7\n";
    setFileText(HKEY_CURRENT_USER, text);

    QString value;
    EXPECT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), QStringLiteral("Good"), value));
    EXPECT_EQ(value, QStringLiteral("yes"));
    uint32_t number = 0;
    EXPECT_TRUE(reg.ReadRegDWord(HKEY_CURRENT_USER, QStringLiteral("Software\\Other"), QStringLiteral("After"), number));
    EXPECT_EQ(number, 7u);
    for (const char* name : {"Bad", "Hidden", "Latin1"}) {
        EXPECT_FALSE(reg.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), QLatin1String(name), value)) << name;
        EXPECT_TRUE(reg.lastError().contains(QStringLiteral("line"))) << reg.lastError().toStdString();
    }

    ASSERT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), QStringLiteral("New"), QStringLiteral("value")));
    ASSERT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), QStringLiteral("Good"), QStringLiteral("still")));
    const QByteArray after = fileText(HKEY_CURRENT_USER);
    for (const QByteArray& line : garbage)
        EXPECT_TRUE(after.contains('\n' + line + '\n')) << line.toStdString();
    EXPECT_TRUE(after.startsWith("; hand-written\n"));
    EXPECT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), QStringLiteral("New"), value));
    EXPECT_EQ(value, QStringLiteral("value"));
    EXPECT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), QStringLiteral("Good"), value));
    EXPECT_EQ(value, QStringLiteral("still"));
    EXPECT_TRUE(reg.ReadRegDWord(HKEY_CURRENT_USER, QStringLiteral("Software\\Other"), QStringLiteral("After"), number));
}

TEST_F(RegistryTest, LinesEndingInSeveralCarriageReturnsReadTheSameBeforeAndAfterAWrite)
{
    setFileText(HKEY_CURRENT_USER, "[Software\\Test]\r\r\nGood=sz:yes\r\r\r\n[Software\\Other]\r\nN=dword:5\r\r\n");
    for (int pass = 0; pass < 2; ++pass) {
        QString value;
        EXPECT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), QStringLiteral("Good"), value)) << pass;
        EXPECT_EQ(value, QStringLiteral("yes")) << pass;
        uint32_t number = 0;
        EXPECT_TRUE(reg.ReadRegDWord(HKEY_CURRENT_USER, QStringLiteral("Software\\Other"), QStringLiteral("N"), number)) << pass;
        EXPECT_EQ(number, 5u) << pass;
        ASSERT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Third"), QStringLiteral("V"), QStringLiteral("x")));
    }
}

// A value name that stands twice in a key: the later line counts, and the earlier line is kept as
// it was written through every write of the hive.
TEST_F(RegistryTest, AnEarlierLineOfAValueNameThatStandsTwiceSurvivesWrites)
{
    setFileText(HKEY_CURRENT_USER, "[Software\\Test]\nPort=sz:COM1\nBaud=dword:9600\nport=sz:COM2\n");
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        QString value;
        ASSERT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), QStringLiteral("PORT"), value));
        EXPECT_EQ(value, QStringLiteral("COM2"));
        EXPECT_EQ(reg.EnumValues(HKEY_CURRENT_USER, QStringLiteral("Software\\Test")).mid(0, 2),
                  (QStringList{QStringLiteral("Baud"), QStringLiteral("port")}));
        ASSERT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), QStringLiteral("New%1").arg(pass),
                                       QStringLiteral("x")));
        const QByteArray after = fileText(HKEY_CURRENT_USER);
        EXPECT_TRUE(after.contains("\nPort=sz:COM1\nBaud=dword:9600\nport=sz:COM2\n")) << after.toStdString();
    }
}

// A write that would make the hive larger than its bound is refused, naming the bound; the file
// stays as it was and reads as before, and a write that fits still goes in.
TEST_F(RegistryTest, AWriteThatWouldGrowTheHivePastItsBoundIsRefused)
{
    QByteArray text = "[K]\n";
    for (int i = 0; text.size() < 2 * 1024 * 1024 - 600; ++i)
        text += "V" + QByteArray::number(i, 36) + "=sz:" + QByteArray(40, 'v') + "\n";
    setFileText(HKEY_CURRENT_USER, text);
    const QByteArray before = fileText(HKEY_CURRENT_USER);
    std::vector<QString> told;
    const auto previous = RegAccess::setWriteFailureHandler([&](const QString& why, bool) { told.push_back(why); });
    EXPECT_FALSE(reg.WriteRegString(HKEY_CURRENT_USER, QStringLiteral("K"), QStringLiteral("Big"), QString(1000, QLatin1Char('b'))));
    RegAccess::setWriteFailureHandler(previous);
    EXPECT_TRUE(reg.lastError().contains(QStringLiteral("it would grow past 2 MB"))) << reg.lastError().toStdString();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(fileText(HKEY_CURRENT_USER), before);
    QString value;
    EXPECT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("K"), QStringLiteral("V0"), value)) << reg.lastError().toStdString();
    EXPECT_FALSE(reg.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("K"), QStringLiteral("Big"), value));
    ASSERT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, QStringLiteral("K"), QStringLiteral("Small"), QStringLiteral("s")))
        << reg.lastError().toStdString();
    EXPECT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("K"), QStringLiteral("Small"), value));
}

TEST_F(RegistryTest, AByteOrderMarkStartingALineIsNotTakenForTheFilesOwnAfterAWrite)
{
    // The mark makes the header line unreadable, so V lies before any key; a write must not change that.
    setFileText(HKEY_CURRENT_USER, "\n\xEF\xBB\xBF[Software\\Test]\nV=sz:x\n");
    for (int pass = 0; pass < 2; ++pass) {
        QString value;
        EXPECT_FALSE(reg.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), QStringLiteral("V"), value)) << pass;
        ASSERT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Other"), QStringLiteral("W"), QStringLiteral("y")));
    }
}

TEST_F(RegistryTest, ControlCharactersInKeyPathsAreRefused)
{
    EXPECT_FALSE(reg.WriteRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Two\nLines"), QStringLiteral("V"), QStringLiteral("x")));
    EXPECT_FALSE(reg.lastError().isEmpty());
    EXPECT_FALSE(QFile::exists(RegAccess::hiveFile(HKEY_CURRENT_USER)));
}

class LanguageTest : public ::testing::Test {
protected:
    void TearDown() override { LanguageHelper().SetThreadLanguage(7, 1); }
};

TEST_F(LanguageTest, SetGetAndRefusal)
{
    LanguageHelper helper;
    int32_t primary = 0, sub = 0;
    ASSERT_EQ(helper.SetThreadLanguage(9, 1), S_OK);
    LanguageHelper other;   // process-wide, not per object
    EXPECT_EQ(other.GetThreadLanguage(primary, sub), S_OK);
    EXPECT_EQ(primary, 9);
    EXPECT_EQ(sub, 1);
    EXPECT_EQ(LanguageHelper::current(), 9);

    for (int32_t bad : {0, 8, 10, -7, 0x0409})
        EXPECT_NE(helper.SetThreadLanguage(bad, 1), S_OK) << bad;
    EXPECT_EQ(LanguageHelper::current(), 9);

    ASSERT_EQ(helper.SetThreadLanguage(7, 2), S_OK);
    helper.GetThreadLanguage(primary, sub);
    EXPECT_EQ(primary, 7);
    EXPECT_EQ(sub, 2);
}

} // namespace

// A hive of many keys (here 80 KB, as a hive that stretched the start-up to a minute) is parsed in
// time linear in its size and not again for each read: a start-up's reads and writes take well
// under a second. Each key is still found by any spelling of its path.
TEST_F(RegistryTest, AHiveOfManyKeysIsReadOnceNotForEachValue)
{
    QByteArray text = "; Tarvik registry\n";
    for (int i = 0; i < 2500; ++i)
        text += "[Software\\Halvren\\Tarvik_V4\\Key" + QByteArray::number(i) + "]\nValue=sz:" + QByteArray::number(i) + "\n";
    ASSERT_GT(text.size(), 80000);
    setFileText(HKEY_CURRENT_USER, text);

    // Processor time of this thread: what the disk or a busy machine takes does not count.
    const double start = test::growth_detail::threadMs();
    QString value;
    for (int i = 0; i < 2500; i += 5) {
        ASSERT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\halvren\\Tarvik_V4\\key%1").arg(i),
                                      QStringLiteral("value"), value));
        ASSERT_EQ(value, QString::number(i));
    }
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(reg.WriteRegDWord(HKEY_CURRENT_USER, QStringLiteral("Software\\Halvren\\Tarvik_V4\\Key%1").arg(i * 200),
                                      QStringLiteral("Written"), static_cast<uint32_t>(i)));
    for (int i = 0; i < 2500; i += 5)
        ASSERT_TRUE(reg.KeyExists(HKEY_CURRENT_USER, QStringLiteral("Software\\Halvren\\Tarvik_V4\\Key%1").arg(i)));
    // Generous, for slow builds: parsing the hive again for each call took minutes.
    EXPECT_LT(test::growth_detail::threadMs() - start, 3000 * test::kTimeAllowance);
    uint32_t written = 0;
    EXPECT_TRUE(reg.ReadRegDWord(HKEY_CURRENT_USER, QStringLiteral("Software\\Halvren\\Tarvik_V4\\Key1800"), QStringLiteral("Written"), written));
    EXPECT_EQ(written, 9u);

    // The parse alone: 20,000 keys, and one key of 20,000 values each written twice (the later line counts).
    QByteArray many;
    for (int i = 0; i < 20000; ++i)
        many += "[K" + QByteArray::number(i) + "]\nV=dword:" + QByteArray::number(i) + "\n";
    many += "[Big]\n";
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 20000; ++i)
            many += "N" + QByteArray::number(i) + "=dword:" + QByteArray::number(i + round) + "\n";
    const double parseStart = test::growth_detail::threadMs();
    const reg::HiveFile parsed = reg::HiveFile::parse(many);
    EXPECT_LT(test::growth_detail::threadMs() - parseStart, 2000 * test::kTimeAllowance);
    ASSERT_NE(parsed.findValue({QStringLiteral("k19999")}, QStringLiteral("v")), nullptr);
    EXPECT_EQ(parsed.findValue({QStringLiteral("k19999")}, QStringLiteral("v"))->dword, 19999u);
    EXPECT_EQ(parsed.findValue({QStringLiteral("BIG")}, QStringLiteral("n5"))->dword, 6u);
    EXPECT_EQ(parsed.valueNames({QStringLiteral("Big")}).size(), 20000);
}

// A hive is held parsed and written whole at every change: the bound on its file keeps the worst
// hive it lets through (the shortest values, a quarter of a million) to well under a second a read and a
// few hundred MB, and settings written into it cost no parse each (a hive of 63 MiB was let through
// and took 5.8 GB and 14 s a read; 4 MB took 19 s of start-up writes). One past the bound is refused,
// naming it, and left as it is.
TEST_F(RegistryTest, AHiveWithinItsBoundIsReadAndWrittenInBoundedTimeAndMemory)
{
    const auto hiveOf = [](qint64 bytes) {
        QByteArray text = "[K]\n";
        for (int i = 0; text.size() < bytes - 16; ++i)
            text += "V" + QByteArray::number(i, 36) + "=sz:\n";
        return text;
    };
    setFileText(HKEY_CURRENT_USER, hiveOf(2 * 1024 * 1024 - 4096));
    double ms = 0;
    double peakMiB = 0;
    auto make = [](int) { return 0; };
    QString value;
    test::timeAndPeak(make, [&](int) { ASSERT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("K"), QStringLiteral("V0"), value)) << reg.lastError().toStdString(); },
                      0, ms, peakMiB);
    // Processor time of the reading thread; on a busy virtual machine it counts what the host takes
    // as well, so the bounds leave room: a read that grew with the square took minutes here.
    EXPECT_LT(ms, 6000 * test::kTimeAllowance) << "one read";
    EXPECT_LT(peakMiB, 150) << "one read";
    // Five settings written: each replaces the file whole, none parses it again.
    test::timeAndPeak(make,
                      [&](int) {
                          for (int i = 0; i < 5; ++i)
                              ASSERT_TRUE(reg.WriteRegDWord(HKEY_CURRENT_USER, QStringLiteral("Settings"),
                                                            QStringLiteral("S%1").arg(i), uint32_t(i)))
                                  << reg.lastError().toStdString();
                      },
                      0, ms, peakMiB);
    EXPECT_LT(ms, 15000 * test::kTimeAllowance) << "five writes";
    EXPECT_LT(peakMiB, 150) << "five writes";

    setFileText(HKEY_CURRENT_USER, hiveOf(2 * 1024 * 1024 + 64));
    const QByteArray over = fileText(HKEY_CURRENT_USER);
    EXPECT_FALSE(reg.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("K"), QStringLiteral("V0"), value));
    EXPECT_TRUE(reg.lastError().contains(RegAccess::hiveFile(HKEY_CURRENT_USER))) << reg.lastError().toStdString();
    EXPECT_FALSE(reg.WriteRegDWord(HKEY_CURRENT_USER, QStringLiteral("Settings"), QStringLiteral("S"), 1));
    EXPECT_EQ(fileText(HKEY_CURRENT_USER), over);
}

// Routes are the sub-keys of one key: each sub-key was compared with every one listed before it
// (20,000 routes 3.6 s, 40,000 15.4 s). The sub-keys are gathered as the hive is read, so the measure
// is the first listing of a hive just written: its read and the listing together. (A listing of a hive
// read before costs next to nothing, and whether a file written within the stamps' granularity is
// compared byte for byte depends on the clock, not on the listing.)
TEST_F(RegistryTest, ManySubKeysAreListedInLinearTime)
{
    const auto hiveOf = [](int keys) {
        QByteArray text;
        for (int i = 0; i < keys; ++i)
            text += "[Software\\Routes\\R" + QByteArray::number(i) + "]\nA=sz:x\n";
        return text;
    };
    QStringList listed;
    const test::Growth g = test::measureGrowth(
        8000,
        [&](int n) {
            setFileText(HKEY_LOCAL_MACHINE, hiveOf(n));
            return n;
        },
        [&](int) { listed = reg.EnumSubKeys(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Routes")); });
    test::expectLinear(g);
    ASSERT_EQ(listed.size(), 32000);
    EXPECT_EQ(listed.back(), QStringLiteral("R31999"));
}

// Reads under keys that do not exist: each walked every section of the hive to word its error
// (1,000 reads 3.4 s at 1 MB). The key is looked up by its path; n sections, n such reads.
TEST_F(RegistryTest, ReadsUnderMissingKeysDoNotWalkTheHive)
{
    const auto hiveOf = [](int keys) {
        QByteArray text;
        for (int i = 0; i < keys; ++i)
            text += "[Software\\Halvren\\Tarvik_V4\\Key" + QByteArray::number(i) + "\\Sub]\nA=sz:x\n";
        return text;
    };
    int refused = 0;
    QString why;
    const test::Growth g = test::measureGrowth(
        4000,
        [&](int n) {
            setFileText(HKEY_CURRENT_USER, hiveOf(n));
            // Parsed before the measure, once the file is old enough to be taken as read.
            std::this_thread::sleep_for(std::chrono::milliseconds(120));
            RegAccess().KeyExists(HKEY_CURRENT_USER, QStringLiteral("Software"));
            return n;
        },
        [&](int n) {
            refused = 0;
            QString value;
            for (int i = 0; i < n; ++i)
                if (!reg.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Halvren\\Tarvik_V4\\Missing%1").arg(i),
                                       QStringLiteral("A"), value))
                    ++refused;
            why = reg.lastError();
        });
    test::expectLinear(g);
    EXPECT_EQ(refused, 16000);
    EXPECT_TRUE(why.startsWith(QStringLiteral("the key HKEY_CURRENT_USER\\Software\\Halvren\\Tarvik_V4\\Missing15999 does not exist")))
        << why.toStdString();
    // A key that exists only through the keys below it still reads as one that exists.
    QString value;
    EXPECT_FALSE(reg.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("software\\halvren\\tarvik_v4\\key7"), QStringLiteral("A"), value));
    EXPECT_TRUE(reg.lastError().startsWith(QStringLiteral("the value \"A\" of"))) << reg.lastError().toStdString();
    EXPECT_TRUE(reg.KeyExists(HKEY_CURRENT_USER, QStringLiteral("Software\\Halvren\\Tarvik_V4\\Key7")));
    EXPECT_FALSE(reg.KeyExists(HKEY_CURRENT_USER, QStringLiteral("Software\\Halvren\\Tarvik_V4\\Key7\\Sub\\Deeper")));
}

// A value was found by a walk through its key's values (1,000 lookups in a key of 112,346 values:
// 3.3 s), and the sub-keys of a key by a walk through every section: reading a hive back whole, key
// by key and value by value, grew with the square of its keys and values and ran past the corpus
// runner's time on hives within the bound. Each is found through the index; the work grows with the
// hive.
TEST_F(RegistryTest, ValuesAndSubKeysAreFoundWithoutWalkingTheHive)
{
    const struct {
        const char* shape;
        std::function<QByteArray(int)> hive;
    } shapes[] = {
        {"one key of many values",
         [](int n) {
             QByteArray text = "[Software\\Many]\n";
             for (int i = 0; i < n; ++i)
                 text += "V" + QByteArray::number(i) + "=dword:" + QByteArray::number(i) + "\n";
             return text;
         }},
        {"many keys, each with a key below it",
         [](int n) {
             QByteArray text;
             for (int i = 0; i < n; ++i)
                 text += "[K" + QByteArray::number(i) + "\\S]\nV=dword:1\n";
             return text;
         }},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.shape);
        int found = 0;
        // Every key and every value of the hive, each asked for once, as a reader of the whole hive does.
        const test::Growth g = test::measureGrowth(
            20000, [&](int n) { return std::make_shared<const reg::HiveFile>(reg::HiveFile::parse(shape.hive(n))); },
            [&](const std::shared_ptr<const reg::HiveFile>& hive) {
                found = 0;
                std::vector<QStringList> work{QStringList()};
                while (!work.empty()) {
                    const QStringList path = work.back();
                    work.pop_back();
                    for (const QString& name : hive->valueNames(path))
                        found += hive->findValue(path, name.toUpper()) != nullptr;
                    for (const QString& key : hive->subKeys(path))
                        work.push_back(path + QStringList{key});
                }
            });
        test::expectLinear(g);
        EXPECT_EQ(found, 80000);
    }
    // Through the registry: 20,000 lookups in a key of 80,000 values.
    QByteArray text = "[Software\\Many]\n";
    for (int i = 0; i < 80000; ++i)
        text += "V" + QByteArray::number(i) + "=sz:" + QByteArray::number(i) + "\n";
    setFileText(HKEY_CURRENT_USER, text);
    QString value;
    ASSERT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Many"), QStringLiteral("V0"), value));
    const double start = test::growth_detail::threadMs();
    for (int i = 0; i < 20000; ++i) {
        ASSERT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("software\\many"), QStringLiteral("v%1").arg(79999 - i), value));
        ASSERT_EQ(value, QString::number(79999 - i));
    }
    EXPECT_LT(test::growth_detail::threadMs() - start, 1000 * test::kTimeAllowance) << "20,000 lookups";
    // The index follows the hive's changes: a value deleted, one set anew, one set again.
    reg::HiveFile hive = reg::HiveFile::parse("[K]\nA=dword:1\nB=dword:2\nC=dword:3\n");
    EXPECT_TRUE(hive.deleteValue({QStringLiteral("k")}, QStringLiteral("a")));
    EXPECT_FALSE(hive.deleteValue({QStringLiteral("k")}, QStringLiteral("a")));
    ASSERT_NE(hive.findValue({QStringLiteral("K")}, QStringLiteral("c")), nullptr);
    EXPECT_EQ(hive.findValue({QStringLiteral("K")}, QStringLiteral("c"))->dword, 3u);
    hive.setValue({QStringLiteral("K")}, reg::Value{QStringLiteral("D"), reg::ValueType::DWord, {}, 4, {}});
    hive.setValue({QStringLiteral("k")}, reg::Value{QStringLiteral("b"), reg::ValueType::DWord, {}, 5, {}});
    EXPECT_EQ(hive.valueNames({QStringLiteral("K")}), (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
    EXPECT_EQ(hive.findValue({QStringLiteral("K")}, QStringLiteral("d"))->dword, 4u);
    EXPECT_EQ(hive.findValue({QStringLiteral("K")}, QStringLiteral("B"))->dword, 5u);
    hive.setValue({QStringLiteral("K"), QStringLiteral("Sub")}, reg::Value{QStringLiteral("E"), reg::ValueType::DWord, {}, 6, {}});
    EXPECT_EQ(hive.subKeys({QStringLiteral("k")}), QStringList{QStringLiteral("Sub")});
    EXPECT_TRUE(hive.deleteKey({QStringLiteral("K"), QStringLiteral("SUB")}));
    EXPECT_TRUE(hive.subKeys({QStringLiteral("K")}).isEmpty());
}

// Lines the hive cannot read are kept as they are; each was held as an entry of its own (a hive of
// 2 MB of short ones took 313 MB). Lines kept that follow each other are held as one text: the
// parse holds about the file's size, and the lines are written back as they were.
// Nested keys took about 120 bytes of memory a byte of the file (1.48 MB of them 216 MB; a hive at its
// bound of 2 MB would take 280 MB): each key below another was a text and an entry of its own, its
// path a list of texts, and the index held each path again. A hive of nested keys, one deep key,
// many keys under one and keys each a level deeper than the one before, is held in at most about
// twenty times its size (keys of a character or two each, the worst shape: 20 and 18 times; longer
// paths about twice), at 128 KB as at 512 KB, and every key of it is still found by its path in any
// letter case.
TEST_F(RegistryTest, NestedKeysAreHeldInAFewTimesTheirSize)
{
    const struct {
        const char* shape;
        std::function<QByteArray(int kilobytes)> hive;
        QStringList found;   // a key path the hive holds
    } shapes[] = {
        {"one key nested thousands deep",
         [](int kilobytes) {
             QByteArray text = "[k";
             while (text.size() < kilobytes * 1024)
                 text += "\\k";
             return text + "]\nV=sz:x\n";
         },
         {QStringLiteral("K"), QStringLiteral("k"), QStringLiteral("K")}},
        {"keys each a level deeper",
         [](int kilobytes) {
             QByteArray text;
             QByteArray path = "a";
             for (int i = 0; text.size() < kilobytes * 1024; ++i) {
                 text += "[" + path + "]\n";
                 path += "\\" + QByteArray::number(i % 7);
                 if (path.size() > 4000)
                     path = "b" + QByteArray::number(i);
             }
             return text;
         },
         {QStringLiteral("A"), QStringLiteral("0"), QStringLiteral("1")}},
        {"many short keys under one",
         [](int kilobytes) {
             QByteArray text;
             for (int i = 0; text.size() < kilobytes * 1024; ++i)
                 text += "[S\\" + QByteArray::number(i) + "\\x]\n";
             return text;
         },
         {QStringLiteral("s"), QStringLiteral("7"), QStringLiteral("X")}},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.shape);
        qsizetype bytes = 0;
        bool found = false;
        const test::Growth g = test::measureGrowth(128, shape.hive, [&](const QByteArray& text) {
            bytes = text.size();
            const reg::HiveFile parsed = reg::HiveFile::parse(text);
            found = parsed.keyExists(shape.found);
        });
        test::expectLinear(g);
        EXPECT_TRUE(found);
        if (test::growth_detail::countsAllocations())
            EXPECT_LT(g.peakMiBAt4N * 1024 * 1024, 24.0 * double(bytes)) << g.peakMiBAt4N << " MiB for " << bytes << " bytes";
    }
}

TEST_F(RegistryTest, LinesTheHiveCannotReadAreHeldAtAboutTheirSize)
{
    const auto hiveOf = [](int kilobytes) {
        QByteArray text = "x\n;c\n";
        while (text.size() < kilobytes * 1024)
            text += "x\n[\nx\n[\x01]\n";
        return text + "[K]\nV=sz:v\nx\ny\n";
    };
    const test::Growth g = test::measureGrowth(256, hiveOf, [](const QByteArray& text) {
        const reg::HiveFile parsed = reg::HiveFile::parse(text);
        ASSERT_NE(parsed.findValue({QStringLiteral("K")}, QStringLiteral("V")), nullptr);
    });
    test::expectLinear(g);
    EXPECT_LT(g.peakMiBAt4N, 16) << "a hive of 1 MB";
    const QByteArray text = hiveOf(4);
    const reg::HiveFile parsed = reg::HiveFile::parse(text);
    EXPECT_GT(parsed.malformedLines(), 1000);
    EXPECT_EQ(parsed.firstMalformedLine(), 1);
    const QByteArray written = parsed.serialize(QStringLiteral("title"));
    EXPECT_EQ(QByteArray(written).replace("\n\n", "\n"), text);
}

// After the program's own write the hive is what it wrote: a read right after it takes the values
// it holds, without reading the file again and comparing it.
TEST_F(RegistryTest, AReadAfterTheProgramsOwnWriteDoesNotReadTheFileAgain)
{
    if (!test::growth_detail::countsAllocations())
        GTEST_SKIP() << "the allocations are not counted in this build";
    QByteArray text = "[K]\n";
    for (int i = 0; text.size() < 1024 * 1024; ++i)
        text += "V" + QByteArray::number(i) + "=sz:" + QByteArray(40, 'v') + "\n";
    setFileText(HKEY_CURRENT_USER, text);
    QString value;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(reg.WriteRegDWord(HKEY_CURRENT_USER, QStringLiteral("Settings"), QStringLiteral("S"), uint32_t(i)));
        test::growth_detail::startCounting();
        const bool read = reg.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("K"), QStringLiteral("V7"), value);
        const test::growth_detail::Allocations a = test::growth_detail::stopCounting();
        ASSERT_TRUE(read) << reg.lastError().toStdString();
        EXPECT_LT(a.bytes, 64 * 1024) << "the read after write " << i << " took the file's bytes again";
    }
    // Another copy's write in the meantime is still seen.
    ASSERT_TRUE(files::writeWholeFile(RegAccess::hiveFile(HKEY_CURRENT_USER), fileText(HKEY_CURRENT_USER).replace("V7=sz:", "V7=sz:w")));
    ASSERT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("K"), QStringLiteral("V7"), value));
    EXPECT_TRUE(value.startsWith(QStringLiteral("wv")));
}

// Another copy of the program that writes the hive is seen at the next read, also when its write
// leaves the file's size and times as they were (within the times' granularity, or set back).
TEST_F(RegistryTest, AnotherCopysWriteIsSeenWhateverItsStamp)
{
    const QString key = QStringLiteral("Software\\Shared");
    ASSERT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, key, QStringLiteral("Port"), QStringLiteral("COM1")));
    QString value;
    ASSERT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("Port"), value));
    const QString path = RegAccess::hiveFile(HKEY_CURRENT_USER);

    // The whole file replaced by a copy of the same size at once.
    QByteArray text = fileText(HKEY_CURRENT_USER);
    ASSERT_TRUE(files::writeWholeFile(path, QByteArray(text).replace("COM1", "COM2")));
    ASSERT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("Port"), value));
    EXPECT_EQ(value, QStringLiteral("COM2"));

    // Written in place with its old size, and its modification time set back to the one read: the
    // file's change time still moves.
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    setFileText(HKEY_CURRENT_USER, fileText(HKEY_CURRENT_USER).replace("COM2", "COM3"));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    ASSERT_TRUE(reg.ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("Port"), value));
    EXPECT_EQ(value, QStringLiteral("COM3"));

    // Removed: the hive is empty.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(reg.ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("Port"), value));
}

// A write that cannot be stored names the system's reason, never a guess: a lock file that cannot
// be made, a hive that cannot be written (a full disk). A hive file that is no regular file is
// neither read nor replaced.
TEST_F(RegistryTest, AFailedWriteGivesTheSystemsReason)
{
    const QString key = QStringLiteral("Software\\Halvren\\Tarvik_V4\\Common");
    ASSERT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, key, QStringLiteral("Comment"), QString(300, QLatin1Char('c'))));
    const QString path = RegAccess::hiveFile(HKEY_CURRENT_USER);
    {
        test::ScopedFileSizeLimit full(16);
        ASSERT_TRUE(full.active());
        EXPECT_FALSE(reg.WriteRegString(HKEY_CURRENT_USER, key, QStringLiteral("Port"), QStringLiteral("3")));
    }
    EXPECT_EQ(reg.lastError(), QStringLiteral("cannot write the registry file %1: File too large").arg(path));
    EXPECT_EQ(reg.lastSystemError(), QStringLiteral("File too large"));

    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral(".lock")));
    EXPECT_FALSE(reg.WriteRegString(HKEY_CURRENT_USER, key, QStringLiteral("Port"), QStringLiteral("3")));
    EXPECT_EQ(reg.lastError(), QStringLiteral("cannot lock the registry file %1: Is a directory").arg(path));
    EXPECT_EQ(reg.lastSystemError(), QStringLiteral("Is a directory"));
    ASSERT_TRUE(QDir().rmdir(path + QStringLiteral(".lock")));

    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
    QString value;
    EXPECT_FALSE(reg.ReadRegString(HKEY_CURRENT_USER, key, QStringLiteral("Comment"), value));
    EXPECT_TRUE(reg.lastError().contains(QStringLiteral("is not a regular file"))) << reg.lastError().toStdString();
    EXPECT_FALSE(reg.WriteRegString(HKEY_CURRENT_USER, key, QStringLiteral("Port"), QStringLiteral("3")));
    EXPECT_TRUE(QFileInfo(path).isSymLink());
}

// A writer of an earlier copy of the program holds the hive's lock file its own way: this copy
// waits for it and then writes.
TEST_F(RegistryTest, AWriterOfAnEarlierCopyIsWaitedFor)
{
    QLockFile earlier(RegAccess::hiveFile(HKEY_CURRENT_USER) + QStringLiteral(".lock"));
    ASSERT_TRUE(earlier.tryLock(0));
    std::thread release([&earlier] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        earlier.unlock();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), QStringLiteral("V"), QStringLiteral("x")))
        << reg.lastError().toStdString();
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count(), 250);
    release.join();
    EXPECT_EQ(QDir(scoped.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("HKCU.reg.ini")});
}


// Settings changes written beside the window: the thread that changes a setting does not write the
// hive, so that what it spends does not grow with the hive (N and 4N values of a kilobyte, up to
// near the hive's bound); every RegAccess of the process reads the change at once; the file holds it
// once written; and changes made from several threads while a write is under way all reach the file.
class RegistryWrittenBeside : public RegistryTest {
protected:
    void TearDown() override { RegAccess::setWriteBehind(false); }
    // A hive of n values of a kilobyte each, in its file.
    static void fill(int n)
    {
        RegAccess own;
        RegAccess::Batch batch;
        for (int i = 0; i < n; ++i)
            own.WriteRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Filler"), QStringLiteral("v%1").arg(i),
                               QString(950, u'x'));
    }
};

TEST_F(RegistryWrittenBeside, TheChangingThreadSpendsTheSameAtNAndFourN)
{
    RegAccess::setWriteBehind(true);
    int round = 0;
    const test::Growth g = test::measureGrowth(
        450,
        [](int n) {
            RegAccess::flush();
            fill(n);
            RegAccess::flush();
            return n;
        },
        [&round](int) {
            RegAccess own;
            for (int i = 0; i < 10; ++i)
                own.WriteRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Options"), QStringLiteral("TreeView"),
                                   QString::number(++round % 2));
        });
    EXPECT_LT(g.msAt4N, 20 * test::kTimeAllowance) << "ten changes at a hive of 1.7 MB; at 430 KB " << g.msAtN << " ms";
    RegAccess::flush();
    EXPECT_TRUE(fileText(HKEY_CURRENT_USER).contains("TreeView")) << "written beside";
}

TEST_F(RegistryWrittenBeside, ReadersSeeAChangeAtOnceAndTheFileOnceWritten)
{
    RegAccess::setWriteBehind(true);
    RegAccess other;
    QString value;
    ASSERT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Options"), QStringLiteral("TreeView"),
                                   QStringLiteral("0")));
    EXPECT_TRUE(other.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Options"), QStringLiteral("TreeView"), value));
    EXPECT_EQ(value, QStringLiteral("0"));
    RegAccess::flush();
    EXPECT_TRUE(fileText(HKEY_CURRENT_USER).contains("TreeView=sz:0")) << fileText(HKEY_CURRENT_USER).toStdString();

    // Off writes what is pending before the writer ends.
    ASSERT_TRUE(reg.WriteRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Options"), QStringLiteral("TreeView"),
                                   QStringLiteral("1")));
    RegAccess::setWriteBehind(false);
    EXPECT_TRUE(fileText(HKEY_CURRENT_USER).contains("TreeView=sz:1")) << fileText(HKEY_CURRENT_USER).toStdString();
}

TEST_F(RegistryWrittenBeside, ChangesOfSeveralThreadsDuringWritesAllReachTheFile)
{
    fill(400);   // each write takes a while
    RegAccess::setWriteBehind(true);
    constexpr int kWriters = 4;
    constexpr int kValues = 40;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([w] {
            RegAccess own;
            for (int i = 0; i < kValues; ++i) {
                own.WriteRegDWord(HKEY_CURRENT_USER, QStringLiteral("Software\\Busy"), QStringLiteral("W%1_%2").arg(w).arg(i), i);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    for (auto& t : writers)
        t.join();
    RegAccess::setWriteBehind(false);
    const QByteArray file = fileText(HKEY_CURRENT_USER);
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kValues; ++i)
            EXPECT_TRUE(file.contains(QStringLiteral("W%1_%2=dword:%2\n").arg(w).arg(i).toUtf8())) << w << " " << i;
}

// A change that removes a value or a key leaves the hive in memory to be read by every thread at
// once (the window's and the views' threads read settings while the writer beside the window
// writes): a reader of one thread never finds a value missing, or another one's, because a reader of
// another thread looks at the same hive meanwhile.
TEST_F(RegistryWrittenBeside, ReadersOfSeveralThreadsFindEveryValueWhileOthersAreRemoved)
{
    constexpr int kKeys = 1000;
    {
        RegAccess::Batch batch;
        for (int i = 0; i < kKeys; ++i) {
            const QString key = QStringLiteral("Software\\Many\\K%1").arg(i);
            reg.WriteRegDWord(HKEY_CURRENT_USER, key, QStringLiteral("X"), 0);
            reg.WriteRegDWord(HKEY_CURRENT_USER, key, QStringLiteral("V"), i);
            reg.WriteRegDWord(HKEY_CURRENT_USER, QStringLiteral("Software\\Doomed\\D%1").arg(i), QStringLiteral("V"), i);
        }
        reg.WriteRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Options"), QStringLiteral("TreeView"),
                           QStringLiteral("1"));
    }
    RegAccess::setWriteBehind(true);
    std::atomic<bool> done{false};
    std::atomic<int> misses{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&done, &misses, r] {
            RegAccess own;
            for (int i = r; !done; i = (i + 7) % kKeys) {
                QString text;
                uint32_t number = 0;
                if (!own.ReadRegString(HKEY_CURRENT_USER, QStringLiteral("Software\\Options"), QStringLiteral("TreeView"), text)
                    || text != QStringLiteral("1"))
                    ++misses;
                if (!own.ReadRegDWord(HKEY_CURRENT_USER, QStringLiteral("Software\\Many\\K%1").arg(i), QStringLiteral("V"), number)
                    || number != uint32_t(i))
                    ++misses;
            }
        });
    }
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(reg.DeleteValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Many\\K%1").arg(i * 7), QStringLiteral("X")));
        ASSERT_TRUE(reg.DeleteKey(HKEY_CURRENT_USER, QStringLiteral("Software\\Doomed\\D%1").arg(i)));
    }
    done = true;
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(misses, 0);
    RegAccess::setWriteBehind(false);
    const QByteArray file = fileText(HKEY_CURRENT_USER);
    EXPECT_TRUE(file.contains("[Software\\Many\\K343]\nV=dword:343\n")) << "its X removed";
    EXPECT_FALSE(file.contains("[Software\\Doomed\\D49]"));
}

// A change written beside the window that cannot be stored is told as one written at once is: a
// hive file past its bound (8 MB), one that cannot be read (a folder in its place), a folder the
// program cannot write. The file stays as it was.
TEST_F(RegistryWrittenBeside, AChangeThatCannotBeStoredIsToldAsAWriteAtOnceTellsIt)
{
    const QString key = QStringLiteral("Software\\Options");
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* told;
    };
    const Case cases[] = {
        {"a hive of 8 MB",
         [this] { setFileText(HKEY_CURRENT_USER, "[Software]\nV=sz:" + QByteArray(8 * 1024 * 1024, 'x') + '\n'); },
         "cannot read the registry file"},
        {"a folder in the hive's place", [] { ASSERT_TRUE(QDir().mkpath(RegAccess::hiveFile(HKEY_CURRENT_USER))); },
         "it is a folder"},
        {"a folder that cannot be written",
         [this] { ASSERT_EQ(::chmod(QFile::encodeName(scoped.path()).constData(), 0555), 0); },
         "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegAccess::setWriteBehind(false);
        QFile::remove(RegAccess::hiveFile(HKEY_CURRENT_USER));
        QDir(RegAccess::hiveFile(HKEY_CURRENT_USER)).removeRecursively();
        c.spoil();
        QStringList heard;
        const RegAccess::WriteFailureHandler previous =
            RegAccess::setWriteFailureHandler([&heard](const QString& why, bool) { heard << why; });
        // The writer thread starts with this thread's rights.
        std::optional<test::ScopedPermissionsHonoured> honoured(std::in_place);
        ASSERT_TRUE(honoured->active());
        RegAccess::setWriteBehind(true);
        const bool took = reg.WriteRegString(HKEY_CURRENT_USER, key, QStringLiteral("TreeView"), QStringLiteral("1"));
        RegAccess::flush();
        RegAccess::setWriteBehind(false);
        honoured.reset();
        RegAccess::setWriteFailureHandler(previous);
        ::chmod(QFile::encodeName(scoped.path()).constData(), 0755);
        if (took)
            EXPECT_EQ(heard.size(), 1) << "a change said to be taken";
        ASSERT_FALSE(heard.isEmpty()) << "the change was lost without a word";
        EXPECT_TRUE(heard[0].contains(QLatin1String(c.told))) << heard[0].toStdString();
    }
}
