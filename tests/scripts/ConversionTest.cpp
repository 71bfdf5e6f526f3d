// The conversion of old INI scripts: the exact layout against golden files at a fixed clock, the
// keys and sections taken, and the dialog's open and save buttons.
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "app/tools/scripts/IniProfile.h"
#include "app/tools/scripts/ScriptConversion.h"
#include "app/tools/scripts/frmScript.h"
#include "app/tools/scripts/modScript.h"
#include "platform/forms/MsgBox.h"
#include "platform/registry/RegAccess.h"
#include "support/FullDisk.h"
#include "support/TempDir.h"

namespace tvk::tools::scripts {

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

const QDateTime kClock(QDate(2026, 12, 14), QTime(9, 5, 30));

QString stamp()
{
    return buildStamp(kClock, QLocale(QLocale::German, QLocale::Germany));
}

} // namespace

TEST(Conversion, TerminalScriptMatchesTheGoldenFile)
{
    const IniProfile ini = IniProfile::fromBytes(
        "; old script\r\n[Initialisierung]\r\nInit1=35,1000\r\ninit2 = 36,0x3FFF\r\nInit3=Unbekannt\r\n"
        "Init5=40,7\r\nInit1002=41,1\r\n[Other]\r\nInit4=1,1\r\n");
    const QString text = convertTerminalScript(ini, scriptName(QStringLiteral("/scripts/QT2752.v3.tsi")), stamp());
    EXPECT_EQ(text.toUtf8(), readFile(QStringLiteral(TVK_GOLDEN_DIR "/terminal.xml")).chopped(2));
}

TEST(Conversion, CouplerScriptMatchesTheGoldenFile)
{
    const IniProfile ini = IniProfile::fromBytes("[Init]\r\nInit1=1,1\r\n[Tab_100]\r\nInit1=4,64\r\nInit2=8,3\r\n"
                                                 "Init6=9,9\r\n[Tab_12]\r\nInit3=0,FFFF\r\nInit4=1\r\n[Tab_1]\r\n");
    const QString text = convertCouplerScript(ini, QStringLiteral("HV3880"), stamp());
    EXPECT_EQ(text.toUtf8(), readFile(QStringLiteral(TVK_GOLDEN_DIR "/coupler.xml")).chopped(2));

    // The converted script reads as the coupler script it stands for.
    xml::Document doc;
    ASSERT_TRUE(doc.loadXML(text));
    const xml::Node script = scriptElement(doc);
    ASSERT_FALSE(script.isNull());
    const auto tables = script.childElements(QStringLiteral("Table"));
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_EQ(tables[1].childElement(QStringLiteral("Nummer")).text(), "12");
}

TEST(Conversion, SectionNamesThatDoNotFitWholeAreLeftOut)
{
    QByteArray text;
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("[Tab_%1]\r\nInit1=%1,1\r\n").arg(100 + i).toUtf8();
    const IniProfile ini = IniProfile::fromBytes(text);
    const QStringList names = ini.sectionNames();
    // Seven characters and a NUL each, and one more NUL at the end: 31 names take 249 of the 255
    // characters, a 32nd would not fit whole.
    EXPECT_EQ(names.size(), 30);
    const IniProfile longer = IniProfile::fromBytes(text + "[Tab_130]\r\nInit1=1,1\r\n[Tab_131]\r\nInit1=1,1\r\n");
    EXPECT_EQ(longer.sectionNames().size(), 31);
    EXPECT_EQ(longer.sectionNames().last(), "Tab_130");
    EXPECT_EQ(IniProfile::fromBytes("[A]\r\nk=\"quoted\"\r\n").value("a", "K"), std::optional<QString>("quoted"));
}

TEST(Conversion, XmlSpecialCharactersAreWrittenAsEntities)
{
    const IniProfile ini = IniProfile::fromBytes("[Initialisierung]\r\nInit1=1,<2&3>\r\n");
    const QString text = convertTerminalScript(ini, QStringLiteral("A&B"), stamp());
    EXPECT_TRUE(text.contains(QStringLiteral("<Value>&lt;2&amp;3&gt;</Value>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Desc>Terminal-script-initialisation for A&amp;B</Desc>")));
    xml::Document doc;
    EXPECT_TRUE(doc.loadXML(text));
}

class ConversionDialog : public testing::Test {
protected:
    void SetUp() override
    {
        LanguageHelper().SetThreadLanguage(7, 1);
        m_previousHook = frmScript::setFileDialogHook([this](bool save, const QString& filter) -> std::optional<QString> {
            m_filters.push_back(filter);
            const QString path = save ? m_save : m_open;
            if (path.isEmpty())
                return std::nullopt;
            return path;
        });
        m_previousClock = frmScript::setClock([] { return kClock; });
    }
    void TearDown() override
    {
        frmScript::setFileDialogHook(m_previousHook);
        frmScript::setClock(m_previousClock);
    }

    test::ScopedRegistry m_registry;
    QTemporaryDir m_dir;
    QString m_open;
    QString m_save;
    QStringList m_filters;
    frmScript::FileDialogHook m_previousHook;
    frmScript::Clock m_previousClock;
};

TEST_F(ConversionDialog, OpensConvertsShowsAndSavesTheLastConversion)
{
    frmScript w;
    m_save = m_dir.filePath(QStringLiteral("empty.xml"));
    w.cmdTSISpeichern_Click();
    EXPECT_EQ(readFile(m_save), "\r\n") << "saving before any conversion writes a line end only";

    m_open = QStringLiteral(TVK_SCRIPTS_DIR "/Coupler/DemoHV3880.csi");
    w.cmdCSIOeffnen_Click();
    EXPECT_EQ(m_filters.last(), "Coupler Script Ini(*.csi)");
    const QString converted = w.convertedText();
    EXPECT_TRUE(converted.contains(QStringLiteral("<!-- Coupler: DemoHV3880  -->")));
    EXPECT_TRUE(converted.contains(QStringLiteral("<Nummer>100</Nummer>")));
    auto* box = w.findChild<QTextEdit*>(QStringLiteral("richtxtInit"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->toPlainText(), QString(converted).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    // The terminal save button writes the coupler conversion: the text of the last conversion.
    m_save = m_dir.filePath(QStringLiteral("out.xml"));
    w.cmdTSISpeichern_Click();
    EXPECT_EQ(m_filters.last(), "Terminal script XML(*.xml)");
    EXPECT_EQ(readFile(m_save), (converted + QStringLiteral("\r\n")).toUtf8());

    // A cancelled open keeps the conversion; a cancelled save writes nothing.
    m_open.clear();
    w.cmdTSIOeffnen_Click();
    EXPECT_EQ(w.convertedText(), converted);
    m_save.clear();
    w.cmdCSISpeichern_Click();
}

// A save onto a full disk keeps the old file byte for byte and says why, with the file name.
TEST_F(ConversionDialog, ASaveOntoAFullDiskKeepsTheOldFileAndSaysSo)
{
    frmScript w;
    m_open = QStringLiteral(TVK_SCRIPTS_DIR "/Coupler/DemoHV3880.csi");
    w.cmdCSIOeffnen_Click();
    test::KeptFile kept(QStringLiteral("out.xml"));
    m_save = kept.path();
    forms::ScopedMsgBoxAnswer boxes;
    {
        test::ScopedFileSizeLimit full(16);
        ASSERT_TRUE(full.active());
        w.cmdCSISpeichern_Click();
    }
    EXPECT_EQ(kept.changes(), QString());
    EXPECT_EQ(boxes.texts(), QStringList{kept.path() + QStringLiteral(": File too large")});
}

TEST_F(ConversionDialog, ShippedTerminalScriptConvertsToTheShippedXml)
{
    frmScript w;
    m_open = QStringLiteral(TVK_SCRIPTS_DIR "/Terminal/DemoQT2752.tsi");
    w.cmdTSIOeffnen_Click();
    xml::Document converted;
    ASSERT_TRUE(converted.loadXML(w.convertedText()));
    xml::Document shipped;
    ASSERT_TRUE(shipped.load(QStringLiteral(TVK_SCRIPTS_DIR "/Terminal/DemoQT2752.xml")));
    const auto a = scriptElement(converted).childElements(QStringLiteral("Register"));
    const auto b = scriptElement(shipped).childElements(QStringLiteral("Register"));
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].childElement(QStringLiteral("Offset")).text(), b[i].childElement(QStringLiteral("Offset")).text());
        EXPECT_EQ(a[i].childElement(QStringLiteral("Value")).text(), b[i].childElement(QStringLiteral("Value")).text());
    }
}

} // namespace tvk::tools::scripts
