#include <cstdlib>
#include <cstring>
#include <vector>
#include <unistd.h>
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

extern char** environ;

namespace {

// Switches of the test programs themselves, which a developer sets on purpose; every other
// TARVIK_ variable is a setting of the program and is not taken from the person running the tests.
bool isTestSwitch(const char* name)
{
    static const char* const kSwitches[] = {"TARVIK_BUILD_DIR=", "TARVIK_SOURCE_DIR=", "TARVIK_UPDATE_GOLDEN=",
                                            "TARVIK_SCREENSHOT_DIR=", "TARVIK_SHOTS_DIR=", "TARVIK_GFX_PICTURE=",
                                            "TARVIK_TEST_FONTS=", "TARVIK_EMF_COLLECTION="};
    for (const char* s : kSwitches) {
        if (std::strncmp(name, s, std::strlen(s)) == 0)
            return true;
    }
    return false;
}

void setFolder(const char* variable, const QString& folder)
{
    QDir().mkpath(folder);
    setenv(variable, QFile::encodeName(folder).constData(), 1);
}

// The test program gets a home of its own: registry, data folder, the XDG folders and the
// current folder all lie in a temporary folder, so that no test reads or changes what the person
// running it has set (and the tests do not depend on it).
void isolate(const QString& home)
{
    std::vector<QByteArray> inherited;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "TARVIK_", 7) == 0 && !isTestSwitch(*e))
            inherited.emplace_back(*e, static_cast<qsizetype>(std::strchr(*e, '=') - *e));
    }
    for (const QByteArray& name : inherited)
        unsetenv(name.constData());

    setFolder("HOME", home);
    setFolder("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    setFolder("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    setFolder("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
    setFolder("TARVIK_REGISTRY_ROOT", home + QStringLiteral("/.config/Tarvik/registry"));
    setFolder("TARVIK_DATA_DIR", home + QStringLiteral("/.local/share/Tarvik"));
    const QString work = home + QStringLiteral("/work");
    QDir().mkpath(work);
    if (chdir(QFile::encodeName(work).constData()) != 0)
        std::perror("chdir");
}

} // namespace

int main(int argc, char** argv)
{
    // Tests never open a window on a display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The fonts the project installs and no others (with an Arial-compatible font beside them where
    // TARVIK_TEST_FONTS says so): the texts are measured alike whatever else the machine has
    // installed or the person running the tests has configured. FONTCONFIG_FILE set on purpose
    // names another configuration.
    if (!std::getenv("FONTCONFIG_FILE")) {
        const char* set = std::getenv("TARVIK_TEST_FONTS");
        const bool arial = set && std::strcmp(set, "arial-compatible") == 0;
        setenv("FONTCONFIG_FILE", arial ? TVK_TEST_ARIAL_FONTS_CONF : TVK_TEST_FONTS_CONF, 1);
    }
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/tarvik-test-XXXXXX"));
    if (!home.isValid()) {
        std::fprintf(stderr, "no temporary folder for the test's home: %s\n", qPrintable(home.errorString()));
        return 2;
    }
    isolate(home.path());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
