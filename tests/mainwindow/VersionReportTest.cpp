// The component version report: version records in files, the report's first run, missing
// components, names kept from the previous report (and kept inside their folder), escaping, saving
// and "Refresh"; and the records the build compiles into the program and the libraries.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "MainWindowSupport.h"
#include "app/shell/ProgramVersion.h"
#include "app/shell/ResourceReport.h"
#include "app/shell/frmVersionsNummer.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/MsgBox.h"
#include "platform/registry/RegAccess.h"
#include "platform/version/ComponentVersion.h"
#include "platform/xml/Xml.h"

using tvk::app::ResourceReport;
using tvk::app::frmVersionsNummer;
using tvk::version::ComponentVersion;

namespace {

// A file whose bytes hold a version record between other bytes, as a built library does.
void writeComponent(const QString& path, const ComponentVersion& v)
{
    // The assertions here are fatal but sit in a void helper: on failure they return from this
    // function only, so the calling test or SetUp goes on without the file.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    // The record starts behind 308 other bytes (300 of filler and the 8 of "ELF junk") and 200
    // zero bytes follow it. A reader that looks only at the start or the end of a file would miss
    // it.
    file.write(QByteArray(300, '\x7f') + "ELF junk" + tvk::version::encodeRecord(v) + QByteArray(200, '\0'));
}

// The parts are 16 bits wide, so a caller can pass at most 65535 for each. The description is the
// same for every record; tests tell records apart by name and parts.
ComponentVersion record(const QString& name, uint16_t major, uint16_t minor, uint16_t build, uint16_t revision)
{
    ComponentVersion v;
    v.name = name;
    v.major = major;
    v.minor = minor;
    v.build = build;
    v.revision = revision;
    v.description = QStringLiteral("test component");
    return v;
}

// Gives each test its own folder tree with a program, its libraries and a place for the report,
// but no report file. A test therefore starts as a first run unless it writes the report itself
// before it builds the dialog.
class VersionReport : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("bin")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("lib/tarvik")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Report")));
        folders.programFolder = root.path() + QStringLiteral("/bin");
        folders.componentFolder = root.path() + QStringLiteral("/lib/tarvik");
        reportPath = root.path() + QStringLiteral("/Report/ResourceReport.xml");
        writeComponent(folders.programFolder + QStringLiteral("/Tarvik"), record(QStringLiteral("Tarvik"), 4, 0, 0, 17));
        // Every fixed library of the list but HvConfigTerm, which is missing.
        for (int row = 1; row < ResourceReport::kFixedRows; ++row) {
            // Row 0 is the program, which lies in the other folder and is written above, so the
            // loop starts at 1. The one skipped library gives the tests a fixed row without a
            // file.
            if (ResourceReport::deliverables()[row] != QLatin1String("HvConfigTerm"))
                writeComponent(folders.componentFolder + QLatin1Char('/') + ResourceReport::fileNameOfRow(row),
                               record(ResourceReport::deliverables()[row], 4, 0, 0, row));
        }
    }

    // The thread's language outlives the fixture. Without setting it back, the English pass of the
    // last test would remain in force for whatever runs next in the same process.
    void TearDown() override { tvk::LanguageHelper().SetThreadLanguage(7, 1); }

    // A file that cannot be opened gives "<missing>", not an empty text. So a comparison with
    // QString() holds only for a file that exists and is empty.
    QString readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
    }

    // The labels form arrays: one name is shared by a column and the index is the report row,
    // counted from 0.
    QLabel* label(frmVersionsNummer& dialog, const char* name, int index)
    {
        return tvk::forms::findControl<QLabel>(&dialog, QString::fromLatin1(name), index);
    }

    tvk::test::ScopedRegistry registry;
    // The folder and all the files in it are deleted when the fixture is destroyed, so nothing is
    // left over from one test to the next.
    QTemporaryDir root;
    ResourceReport::Folders folders;
    QString reportPath;
};

TEST(VersionRecord, FoundInTheBytesWithUnsignedParts)
{
    // 40000 and 65535 do not fit a signed 16-bit number: read as signed they would come out as
    // -25536 and -1. The text 4.40000.65535.0 shows that the parts stay unsigned.
    const ComponentVersion v = record(QStringLiteral("HvGfxSvr"), 4, 40000, 65535, 0);
    const QByteArray bytes = QByteArray("head") + tvk::version::encodeRecord(v) + QByteArray("tail");
    const auto found = tvk::version::findRecord(bytes);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, v);
    EXPECT_EQ(found->fileVersion(), QStringLiteral("4.40000.65535.0"));

    // Broken records are passed over: a part beyond 16 bits, three parts, no end mark.
    QByteArray broken = tvk::version::encodeRecord(v);
    // 70000 is above the limit of 65535. Cut down to 16 bits it would turn into 4464, a version
    // that looks valid, so the whole record has to be refused instead.
    broken.replace("4.40000.65535.0", "4.70000.1.0");
    EXPECT_FALSE(tvk::version::findRecord(broken));
    QByteArray three = tvk::version::encodeRecord(v);
    three.replace("4.40000.65535.0", "4.0.0");
    EXPECT_FALSE(tvk::version::findRecord(three));
    // Only the last byte is cut off; name and version are still complete, and yet the record must
    // not count.
    EXPECT_FALSE(tvk::version::findRecord(tvk::version::encodeRecord(v).chopped(1)));
    // A broken record before a good one: the good one counts.
    EXPECT_EQ(tvk::version::findRecord(broken + tvk::version::encodeRecord(v)), v);
}

// This reads the files in the build folder, so the program and the libraries must have been built
// before it runs. Versions are compared with programVersion() and not with literals, so a new
// version number needs no change here.
TEST(VersionRecord, TheBuildCompilesRecordsIntoProgramAndLibraries)
{
    const QString build = QStringLiteral(TVK_BUILD_DIR);
    const ComponentVersion program = tvk::app::programVersion();
    const auto tarvik = tvk::version::readFileVersion(build + QStringLiteral("/bin/Tarvik"));
    ASSERT_TRUE(tarvik) << "the program carries its record";
    EXPECT_EQ(tarvik->name, QStringLiteral("Tarvik"));
    EXPECT_EQ(tarvik->fileVersion(), program.fileVersion());
    const auto graphics = tvk::version::readFileVersion(build + QStringLiteral("/lib/tarvik/libHvGfxSvr.so"));
    ASSERT_TRUE(graphics) << "a component library carries its record";
    EXPECT_EQ(graphics->name, QStringLiteral("HvGfxSvr"));
    EXPECT_EQ(graphics->fileVersion(), program.fileVersion());
    // The library that reads records carries only those of the channel libraries built into it.
    const QString platform = build + QStringLiteral("/lib/libTvkPlatform.so");
    // QFileInfo compares the files the two paths lead to, not their spelling, so a different way
    // of writing the same path does not fail the test.
    EXPECT_EQ(QFileInfo(tvk::version::platformLibraryPath()), QFileInfo(platform));
    for (const char* name : {"HvDcCOM", "HvDcNelm"}) {
        // One file can hold several records, so the name picks the one wanted. A name that is not
        // among them gives no result, as the check for HvGfxSvr below shows.
        const auto channel = tvk::version::readFileVersion(platform, QLatin1String(name));
        ASSERT_TRUE(channel) << name;
        EXPECT_EQ(channel->fileVersion(), program.fileVersion()) << name;
    }
    EXPECT_FALSE(tvk::version::readFileVersion(platform, QStringLiteral("HvGfxSvr")));
    // The report shows them although no file of their own is installed.
    EXPECT_EQ(tvk::app::ResourceReport::builtInVersion(QStringLiteral("HvDcCOM")), program.fileVersion());
    EXPECT_EQ(tvk::app::ResourceReport::builtInVersion(QStringLiteral("HvGfxSvr")),
              tvk::app::ResourceReport::noInformation());
}

TEST_F(VersionReport, FirstRunListsTheFixedRowsAndCreatesTheFileEmpty)
{
    ASSERT_FALSE(QFile::exists(reportPath));
    // Building the dialog is enough to load the report: the tests read its rows, labels and text
    // without ever showing it.
    frmVersionsNummer dialog(nullptr, folders, reportPath);
    EXPECT_TRUE(QFile::exists(reportPath)) << "the load creates the file";
    EXPECT_EQ(readFile(reportPath), QString()) << "and leaves it empty until it is saved";

    const auto& rows = dialog.rows();
    ASSERT_EQ(rows.size(), ResourceReport::kRows);
    EXPECT_EQ(rows[0].fileName, QStringLiteral("Tarvik"));
    EXPECT_EQ(rows[0].version, QStringLiteral("4.0.0.17"));
    EXPECT_EQ(rows[1].fileName, QStringLiteral("libHvGfxSvr.so"));
    EXPECT_EQ(rows[1].version, QStringLiteral("4.0.0.1"));
    EXPECT_EQ(rows[21].fileName, QStringLiteral("libTvkPlcVars.so"));
    // The labels put a blank before the text, while rows() and the report hold the bare value.
    // Expected label texts therefore start with a space.
    EXPECT_EQ(label(dialog, "lblFilename", 0)->text(), QStringLiteral(" Tarvik"));
    EXPECT_EQ(label(dialog, "lblVersionsNummer", 0)->text(), QStringLiteral(" 4.0.0.17"));
    EXPECT_EQ(label(dialog, "lblVersionsNummer", 13)->text(), QStringLiteral(" 4.0.0.13"));

    // The report lists 33 rows; 22 to 32 with empty values.
    tvk::xml::Document doc;
    ASSERT_TRUE(doc.loadXML(dialog.reportText())) << qPrintable(doc.parseError().text());
    const auto files = doc.selectNodes(QStringLiteral("SESSION/FILES"));
    // 33 is the 22 fixed rows (0 to 21) and 11 free ones (22 to 32). The check is fatal because
    // the loop below indexes up to 32.
    ASSERT_EQ(files.size(), 33u);
    EXPECT_EQ(doc.selectSingleNode(QStringLiteral("SESSION")).attribute(QStringLiteral("DESC1031")),
              QStringLiteral("Resource Report"));
    for (size_t i = 22; i < 33; ++i) {
        // The default "x" tells an empty attribute from an absent one: were FILENAME left out, "x"
        // would come back and the comparison would fail.
        EXPECT_EQ(files[i].attribute(QStringLiteral("FILENAME"), QStringLiteral("x")), QString()) << i;
        EXPECT_EQ(files[i].attribute(QStringLiteral("VERSION"), QStringLiteral("x")), QString()) << i;
    }
    // Compared as text, not as parsed XML, so that line ends, the tab and the separate end tag are
    // fixed too. A parser would accept other spellings of the same content.
    EXPECT_TRUE(dialog.reportText().startsWith(QStringLiteral("<?xml version=\"1.0\" ?>\r\n"
                                                              "<SESSION DESC1031=\"Resource Report\">\r\n"
                                                              "\t<FILES FILENAME=\"Tarvik\" VERSION=\"4.0.0.17\"></FILES>\r\n")));
    // The text ends without a line break; saving adds it, which is why the saved file is compared
    // with reportText() plus CR LF.
    EXPECT_TRUE(dialog.reportText().endsWith(QStringLiteral("\t<FILES FILENAME=\"\" VERSION=\"\"></FILES>\r\n</SESSION>")));
}

TEST_F(VersionReport, MissingComponentHasNoInformation)
{
    // SetUp has put the program there, so it is taken away before the dialog reads the versions.
    // Row 2 needs no such step, its file was never written.
    QFile::remove(folders.programFolder + QStringLiteral("/Tarvik"));
    frmVersionsNummer dialog(nullptr, folders, reportPath);
    // The name comes from the fixed list and not from the folder, so a missing file still has its
    // row and only the version is replaced.
    EXPECT_EQ(label(dialog, "lblFilename", 2)->text(), QStringLiteral(" libHvConfigTerm.so"));
    EXPECT_EQ(label(dialog, "lblVersionsNummer", 2)->text(), QStringLiteral(" Keine Information"));
    EXPECT_EQ(dialog.rows()[0].version, QStringLiteral("Keine Information"));
    EXPECT_TRUE(dialog.reportText().contains(
        QStringLiteral("<FILES FILENAME=\"libHvConfigTerm.so\" VERSION=\"Keine Information\"></FILES>")));
    // A file without a record has no information either.
    QFile plain(folders.componentFolder + QStringLiteral("/libHvMapping.so"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("no record here");
    plain.close();
    EXPECT_EQ(ResourceReport::fGetFileVersion(plain.fileName()), QStringLiteral("Keine Information"));
}

TEST_F(VersionReport, NamesOfThePreviousReportStayInsideTheComponentFolder)
{
    writeComponent(folders.componentFolder + QStringLiteral("/libExtra.so"), record(QStringLiteral("Extra"), 4, 1, 2, 3));
    writeComponent(root.path() + QStringLiteral("/secret.so"), record(QStringLiteral("Secret"), 9, 9, 9, 9));
    ASSERT_TRUE(QFile::link(root.path() + QStringLiteral("/secret.so"), folders.componentFolder + QStringLiteral("/libLink.so")));

    // A user-edited report: rows 22 to 26 name files, some of them outside the folder.
    QStringList rows;
    // A name's row is its position in the file, so 22 entries must come first for libExtra.so to
    // land in row 22. Their names old0 to old21 must not appear again.
    for (int i = 0; i < 22; ++i)
        rows << QStringLiteral("\t<FILES FILENAME=\"old%1\" VERSION=\"1\"></FILES>").arg(i);
    rows << QStringLiteral("\t<FILES FILENAME=\"libExtra.so\" VERSION=\"\"></FILES>")
         << QStringLiteral("\t<FILES FILENAME=\"../../secret.so\" VERSION=\"\"></FILES>")
         << QStringLiteral("\t<FILES FILENAME=\"%1/secret.so\" VERSION=\"\"></FILES>").arg(root.path())
         << QStringLiteral("\t<FILES FILENAME=\"libLink.so\" VERSION=\"\"></FILES>")
         << QStringLiteral("\t<FILES FILENAME=\"libGone.so\" VERSION=\"\"></FILES>");
    QFile previous(reportPath);
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write(("<?xml version=\"1.0\" ?>\r\n<SESSION DESC1031=\"Resource Report\">\r\n" + rows.join(QStringLiteral("\r\n"))
                    + "\r\n</SESSION>\r\n")
                       .toUtf8());
    // Closing writes out what is buffered; the dialog opens the same path next and must find the
    // whole text.
    previous.close();

    frmVersionsNummer dialog(nullptr, folders, reportPath);
    const auto& r = dialog.rows();
    EXPECT_EQ(r[0].fileName, QStringLiteral("Tarvik")) << "the fixed rows take the fixed list";
    EXPECT_EQ(r[22].fileName, QStringLiteral("libExtra.so"));
    EXPECT_EQ(r[22].version, QStringLiteral("4.1.2.3"));
    // Two outcomes are told apart here. A name with a path in it is dropped and its row stays
    // empty, while a plain name is kept even if no version can be read for it, as for libLink.so
    // and libGone.so.
    EXPECT_EQ(r[23].fileName, QString()) << "a path out of the folder is dropped";
    EXPECT_EQ(r[24].fileName, QString()) << "an absolute path is dropped";
    EXPECT_EQ(r[25].fileName, QStringLiteral("libLink.so"));
    EXPECT_EQ(r[25].version, QStringLiteral("Keine Information")) << "a link out of the folder is not followed";
    EXPECT_EQ(r[26].fileName, QStringLiteral("libGone.so"));
    EXPECT_EQ(r[26].version, QStringLiteral("Keine Information"));
    EXPECT_TRUE(dialog.reportText().contains(QStringLiteral("FILENAME=\"libExtra.so\" VERSION=\"4.1.2.3\"")));
    EXPECT_FALSE(dialog.reportText().contains(QStringLiteral("secret")));

    // A report that is no XML gives no names.
    EXPECT_EQ(ResourceReport::VersionRefresh(QStringLiteral("FILENAME=\"x\" VERSION=\"")), QStringList(33, QString()));
}

TEST_F(VersionReport, ValuesAreEscapedAndReadBack)
{
    // The name holds all five characters that XML escapes: quote, ampersand, less-than,
    // greater-than and apostrophe.
    const QString odd = QStringLiteral("lib\"A&B\"<1>'.so");
    // A condition for the last check: reading back drops names that are not plain, so a refused
    // name would make the test fail for a reason other than escaping.
    ASSERT_TRUE(ResourceReport::isPlainFileName(odd));
    QList<ResourceReport::Row> rows(ResourceReport::kRows);
    // Row 22 is the first whose name is taken from the previous report; rows before it come from
    // the fixed list.
    rows[22] = {odd, ResourceReport::noInformation()};
    const QString text = ResourceReport::XMLschreiben(rows);
    EXPECT_TRUE(text.contains(QStringLiteral("FILENAME=\"lib&quot;A&amp;B&quot;&lt;1&gt;&apos;.so\"")));
    tvk::xml::Document doc;
    ASSERT_TRUE(doc.loadXML(text));
    EXPECT_EQ(ResourceReport::VersionRefresh(text)[22], odd);
}

// A name with U+FFFE (by a character reference in an edited report) was written back raw, and the
// next report could not be read at all: every kept name was lost.
TEST_F(VersionReport, NameWithACharacterXmlCannotHoldCostsOnlyItsRow)
{
    QList<ResourceReport::Row> rows(ResourceReport::kRows);
    // The good names on both sides of the bad one show that neither the rows before it nor those
    // after it are lost or moved.
    rows[22] = {QStringLiteral("libA.so"), ResourceReport::noInformation()};
    rows[23] = {QStringLiteral("libB\uFFFE.so"), ResourceReport::noInformation()};
    rows[24] = {QStringLiteral("libC.so"), ResourceReport::noInformation()};
    const QString text = ResourceReport::XMLschreiben(rows);
    EXPECT_FALSE(text.contains(QChar(0xFFFE)));
    EXPECT_TRUE(tvk::xml::Document().loadXML(text));
    QStringList names = ResourceReport::VersionRefresh(text);
    EXPECT_EQ(names[22], QStringLiteral("libA.so"));
    // The row is emptied, not removed, so libC.so keeps its index 24.
    EXPECT_EQ(names[23], QString()) << "no plain file name: dropped";
    EXPECT_EQ(names[24], QStringLiteral("libC.so"));
    EXPECT_FALSE(ResourceReport::isPlainFileName(QStringLiteral("x\uFFFF")));

    // A report an earlier version wrote with the character as it is.
    QString raw = text;
    raw.replace(QStringLiteral("&#65534;"), QString(QChar(0xFFFE)));
    // Makes sure the replacement above found something. 65534 is 0xFFFE in decimal; if the writer
    // spelled the reference in another way, the text would be unchanged and the checks below would
    // prove nothing.
    ASSERT_TRUE(raw.contains(QChar(0xFFFE)));
    names = ResourceReport::VersionRefresh(raw);
    EXPECT_EQ(names[22], QStringLiteral("libA.so"));
    EXPECT_EQ(names[23], QString());
    EXPECT_EQ(names[24], QStringLiteral("libC.so"));
}

TEST_F(VersionReport, SavingTwiceGivesTheSameFileAndRefreshReloadsIt)
{
    frmVersionsNummer dialog(nullptr, folders, reportPath);
    dialog.cmdXMLschreiben_Click();
    const QString first = readFile(reportPath);
    EXPECT_EQ(first, dialog.reportText() + QStringLiteral("\r\n"));
    dialog.cmdXMLschreiben_Click();
    // A second save replaces the file: nothing is appended and the closing line break does not
    // pile up.
    EXPECT_EQ(readFile(reportPath), first);

    // "Refresh" takes the saved text back, the labels stay.
    QFile edited(reportPath);
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
    // A text the dialog would not produce itself: no rows and no line breaks. Finding it unchanged
    // in reportText() shows that it was read from the file and not built anew.
    edited.write("<?xml version=\"1.0\" ?><SESSION/>");
    edited.close();
    dialog.cmdXMLlesen_Click();
    EXPECT_EQ(dialog.reportText(), QStringLiteral("<?xml version=\"1.0\" ?><SESSION/>"));
    EXPECT_EQ(label(dialog, "lblVersionsNummer", 0)->text(), QStringLiteral(" 4.0.0.17"));
}

TEST_F(VersionReport, SavingCreatesAMissingFolderAndReportsAFailure)
{
    // Two folder levels are missing here, elsewhere and Report below it, so saving has to create
    // the whole path.
    const QString nested = root.path() + QStringLiteral("/elsewhere/Report/ResourceReport.xml");
    {
        frmVersionsNummer dialog(nullptr, folders, nested);
        EXPECT_FALSE(QFile::exists(nested)) << "the load does not create the folder";
        dialog.cmdXMLschreiben_Click();
        EXPECT_TRUE(readFile(nested).startsWith(QStringLiteral("<?xml")));
    }
    // A folder that cannot be made: a file stands in its way.
    QFile blocker(root.path() + QStringLiteral("/blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    frmVersionsNummer dialog(nullptr, folders, root.path() + QStringLiteral("/blocked/ResourceReport.xml"));
    // Set up only after the dialog is built, so it is the click on save that has to bring up the
    // one message counted below.
    tvk::forms::ScopedMsgBoxAnswer answers;
    tvk::forms::MsgBoxRecorder recorder;
    dialog.cmdXMLschreiben_Click();
    // Fatal, since first() must not be called on an empty list.
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_TRUE(recorder.messages().first().text.contains(QStringLiteral("ResourceReport.xml")));
}

TEST_F(VersionReport, EnglishChangesOnlyTheTwoButtons)
{
    // One row per language: its number, then the captions expected on the save and exit buttons.
    // The ampersand in "&Beenden" marks the access key and is part of the button's text; the
    // English caption has none.
    const struct {
        int language;
        const char* save;
        const char* exit;
    } cases[] = {{7, "XML Datei Speichern", "&Beenden"}, {9, "XML file save", "Exit"}};
    for (const auto& c : cases) {
        // The language is set before the dialog is built, and each pass builds a new one, so the
        // captions are those chosen at construction.
        tvk::LanguageHelper().SetThreadLanguage(c.language, 1);
        frmVersionsNummer dialog(nullptr, folders, reportPath);
        EXPECT_EQ(tvk::forms::findControl<QPushButton>(&dialog, QStringLiteral("cmdXMLschreiben"))->text(),
                  QLatin1String(c.save));
        EXPECT_EQ(tvk::forms::findControl<QPushButton>(&dialog, QStringLiteral("cmdExit"))->text(), QLatin1String(c.exit));
        // Expected outside the table because this caption, like the window title, is the same in
        // both languages.
        EXPECT_EQ(tvk::forms::findControl<QPushButton>(&dialog, QStringLiteral("cmdXMLlesen"))->text(),
                  QStringLiteral("Refresh"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Resource Report"));
    }
}

} // namespace
