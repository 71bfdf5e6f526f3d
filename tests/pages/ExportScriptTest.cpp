// The register documentation page: the script text in its flat and per-channel form, and the page
// on a scanned station of the in-process simulated device: its terminal list, the reading of
// register pages inside the write bracket, the saved file compared whole, and the paths that save
// nothing (a failed call, Cancel, a closed page, a cancelled dialog), each leaving R4 and R31 at 0.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <functional>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "PageFixture.h"
#include "platform/forms/MsgBox.h"
#include "support/FullDisk.h"
#include "views/termhw/export/ExportRules.h"
#include "platform/paths/AppPaths.h"
#include "views/termhw/export/ExportScript.h"

namespace tvk::test {
namespace {

using termhw::ExportedPage;
using termhw::ExportScript;

TEST(ExportScriptText, FlatAndPerChannelFormsWholeText)
{
    // Each page is given as channel, register page and its register-value pairs. The first set has
    // two pages of one channel, the second one page each of two channels, so both nestings are
    // covered.
    const std::vector<ExportedPage> onePaged = {{0, 0, {{30, 0x1234}, {32, 0x18}}}, {0, 3, {{30, 0xFFFF}, {32, 100}}}};
    const std::vector<ExportedPage> twoChannels = {{0, 0, {{32, 4}}}, {1, 0, {{32, 0xABC}}}};
    const struct {
        const char* name;
        std::vector<ExportedPage> pages;
        const char* desc;
        bool german;
        bool perChannel;
        // Channels count from 0 in the pages but from 1 in the Number element. Values are four hex
        // digits with leading zeros: 100 becomes 0x0064 and 4 becomes 0x0004.
        const char* text;
    } cases[] = {
        {"flat, English, two pages", onePaged, "axis <1> & 2", false, false,
         "<Script><!--Build: 24.05.24 14:03--><!--Register values from terminal--><Desc>axis &lt;1&gt; &amp; 2</Desc>"
         "<Register><Offset>4</Offset><Value>0x0000</Value><Desc>Registerpage 0</Desc></Register>"
         "<Register><Offset>30</Offset><Value>0x1234</Value><Desc></Desc></Register>"
         "<Register><Offset>32</Offset><Value>0x0018</Value><Desc></Desc></Register>"
         "<Register><Offset>4</Offset><Value>0x0003</Value><Desc>Registerpage 3</Desc></Register>"
         "<Register><Offset>30</Offset><Value>0xFFFF</Value><Desc></Desc></Register>"
         "<Register><Offset>32</Offset><Value>0x0064</Value><Desc></Desc></Register></Script>"},
        {"per channel, German", twoChannels, "", true, true,
         "<Script><!--erstellt: 24.05.24 14:03--><!--Registerwerte von Klemme--><Desc></Desc>"
         "<Channel><Number>1</Number><Register><Offset>4</Offset><Value>0x0000</Value><Desc>Registerpage 0</Desc></Register>"
         "<Register><Offset>32</Offset><Value>0x0004</Value><Desc></Desc></Register></Channel>"
         "<Channel><Number>2</Number><Register><Offset>4</Offset><Value>0x0000</Value><Desc>Registerpage 0</Desc></Register>"
         "<Register><Offset>32</Offset><Value>0x0ABC</Value><Desc></Desc></Register></Channel></Script>"},
    };
    for (const auto& c : cases) {
        const QString text = termhw::exportScriptText(c.pages, QString::fromUtf8(c.desc), QStringLiteral("24.05.24 14:03"),
                                                      c.german, c.perChannel);
        EXPECT_EQ(text.toStdString(), c.text) << c.name;
        // Parsing the text again shows that it is well-formed, which the description with its
        // angle brackets and ampersand would break if it were not escaped.
        xml::Document doc;
        EXPECT_TRUE(doc.loadXML(text)) << c.name;
    }
}

TEST(ExportScriptText, RegistersOfARangeAndPagedTerminals)
{
    // Both ends of the range belong to it, so 30 to 33 gives three registers once R31 is left out.
    EXPECT_EQ(termhw::exportedRegisters(30, 33), (std::vector<int>{30, 32, 33})) << "R31 is never recorded";
    EXPECT_EQ(termhw::exportedRegisters(31, 31), std::vector<int>{});
    // 64 registers less R31 leaves 63.
    EXPECT_EQ(termhw::exportedRegisters(0, 63).size(), 63u);
    // A range that runs past 63 gives nothing at all; it is not cut down to 40 to 63.
    EXPECT_EQ(termhw::exportedRegisters(40, 64), std::vector<int>{}) << "beyond the channel's registers";
    EXPECT_EQ(termhw::registerPageCount(2791), 4);
    EXPECT_EQ(termhw::registerPageCount(4552), 1);
}

// Position 1 digital, 2 the stepper motor terminal (four register pages), 3 an analog output of two
// channels, 4 digital.
const QString kExportTerminals = QStringLiteral(
    "<Terminal word=\"0x8401\"/>"
    "<Terminal type=\"2791\" firmware=\"1A\"><Channel><Register address=\"30\" value=\"0x1234\"/></Channel></Terminal>"
    "<Terminal type=\"4552\" firmware=\"2A\" channels=\"2\"><Option name=\"defaults\" value=\"off\"/>"
    "<Channel index=\"0\"><Values address=\"32\">0x0004 10 0x4000</Values></Channel>"
    "<Channel index=\"1\"><Values address=\"32\">0x0000 0xFFF6 0x2000</Values></Channel></Terminal>"
    "<Terminal word=\"0x8402\"/>");

class ExportPage : public PageTest {
protected:
    // The texts expected in the tests are English unless a test switches the language itself, and
    // TearDown sets German again for the tests that follow.
    void SetUp() override { LanguageHelper().SetThreadLanguage(9, 1); }
    void TearDown() override
    {
        // The page goes first: a page closed during a reading still writes R4 and R31 back, so it
        // needs the device, and it was opened on a node of the scanned station.
        m_page.reset();
        m_scanned.reset();
        PageTest::TearDown();
        LanguageHelper().SetThreadLanguage(7, 1);
    }

    // The page on the scanned station, opened from the coupler's node as the tree opens it.
    ExportScript* openPage(bool online = true)
    {
        // The scan reads the simulated device, so station() must have set it up before this is
        // called.
        m_scanned = std::make_unique<ScannedStation>(m_dev.get());
        xml::Node coupler = m_scanned->stationNode().selectSingleNode(QStringLiteral("Devices/Device[@Pos='0']"));
        EXPECT_TRUE(coupler);
        m_page = std::make_unique<ExportScript>();
        // A fixed time makes the stamp in the saved file predictable; the 7 seconds do not appear
        // in it.
        m_page->setClock([] { return QDateTime(QDate(2024, 5, 24), QTime(14, 3, 7)); });
        // Takes the place of the save dialog and records what it was asked. It returns m_nextFile
        // as it stands at the moment of the call, so a test can set the name after opening the
        // page; an empty name acts as Cancel.
        m_page->setFileChooser([this](const QString& folder, const QString& filter) {
            m_chooserFolder = folder;
            m_chooserFilter = filter;
            ++m_chooserCalls;
            return m_nextFile;
        });
        m_page->resize(800, 500);
        m_page->show();
        // A null device pointer is what the page gets when it is offline.
        DevComPtr dev = online ? DevComPtr(m_dev) : DevComPtr();
        Params p;
        QVariant params = p.fullText();
        m_page->RefreshData(coupler, dev, params);
        // Forgets the calls made by scanning and loading, so a test counts only what its own
        // actions cause.
        m_dev->clearCalls();
        return m_page.get();
    }

    // A wrong name is reported here by name, which tells more than the null pointer would at the
    // place of use.
    template <class T = QWidget>
    T* pageCtl(const QString& name) const
    {
        T* w = m_page->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << "no control " << name.toStdString();
        return w;
    }
    // Takes the row in the list, not the position at the coupler: row 0 is the terminal at
    // position 2, row 1 the one at position 3.
    void chooseTerminal(int row) { pageCtl<QTreeWidget>(QStringLiteral("lvwTerminals"))->setCurrentItem(
        pageCtl<QTreeWidget>(QStringLiteral("lvwTerminals"))->topLevelItem(row)); }
    void tick(const QString& box, bool on) { pageCtl<QCheckBox>(box)->setChecked(on); }
    void range(int first, int last) { typeRange(QString::number(first), QString::number(last)); }
    // Types the register range as the user does and leaves the fields.
    void typeRange(const QString& first, const QString& last)
    {
        // Setting the text by code does not emit editingFinished, so it is emitted by hand to let
        // the page react as it does when the user leaves the field.
        for (const auto& [name, text] : {std::pair{QStringLiteral("txtFirstRegister"), first},
                                         std::pair{QStringLiteral("txtLastRegister"), last}}) {
            auto* field = pageCtl<QLineEdit>(name);
            field->setText(text);
            emit field->editingFinished();
        }
    }
    // Presses Export and waits for the reading's end; true when a file was saved.
    bool exportNow()
    {
        // The spy must exist before the click, because the export may finish within it. For the
        // same reason the wait is skipped if the signal has already come; otherwise it would wait
        // ten seconds for a second one.
        QSignalSpy finished(m_page.get(), &ExportScript::exportFinished);
        m_page->findChild<QAbstractButton*>(QStringLiteral("cmdExport"))->click();
        if (finished.isEmpty())
            EXPECT_TRUE(finished.wait(10000)) << "the reading ends";
        // The signal's argument tells whether a file was saved, so a failed reading and a
        // cancelled dialog both give false.
        return !finished.isEmpty() && finished.first().first().toBool();
    }
    static QString fileText(const QString& path)
    {
        QFile f(path);
        // The marker keeps a file that does not exist apart from an empty one in a failed
        // comparison.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<no file>");
    }
    // R4 and R31 of a channel.
    std::pair<int, int> pageAndCodeWord(int position, int channel) const
    {
        return {reg(position, channel, family::kRegPageSelect), reg(position, channel, family::kRegCodeWord)};
    }
    // Starts the export and lets it make a few calls.
    void startAndRunAWhile()
    {
        m_page->findChild<QAbstractButton*>(QStringLiteral("cmdExport"))->click();
        // Two writes are the opening of the bracket with R31 and the first page selection. The
        // limit of 20 rounds keeps a reading that never starts from hanging the test; the checks
        // below then report it.
        for (int i = 0; i < 20 && writes().size() < 2; ++i)
            QCoreApplication::processEvents();
        ASSERT_TRUE(m_page->reading());
        // Looks at position 2, so the test must have chosen row 0 before.
        ASSERT_EQ(pageAndCodeWord(2, 0).second, family::kTerminalCodeWord) << "the bracket is open";
    }

    QTemporaryDir m_out;
    // Declared before the page, so that the page is destroyed first even if TearDown did not run.
    std::unique_ptr<ScannedStation> m_scanned;
    std::unique_ptr<ExportScript> m_page;
    QString m_nextFile;
    QString m_chooserFolder;
    QString m_chooserFilter;
    int m_chooserCalls = 0;
};

TEST_F(ExportPage, ListsTheIntelligentTerminalsAndOffersPagesWhereTheTerminalHasThem)
{
    station(kExportTerminals);
    openPage();
    auto* list = pageCtl<QTreeWidget>(QStringLiteral("lvwTerminals"));
    // Four terminals are plugged in; the digital ones at positions 1 and 4 are left out, so rows
    // and positions differ.
    ASSERT_EQ(list->topLevelItemCount(), 2) << "digital terminals have no registers";
    EXPECT_EQ(list->topLevelItem(0)->text(0), "2");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "QT2791-0000");
    EXPECT_EQ(list->topLevelItem(1)->text(0), "3");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "QT4552-0000");
    EXPECT_EQ(pageCtl<QLabel>(QStringLiteral("lblValuePos"))->text(), "0");

    // Row 0 has one channel and four register pages, row 1 two channels and one page.
    const struct {
        int row;
        int channels;
        int pages;
    } cases[] = {{0, 1, 4}, {1, 2, 1}};
    // Each choice starts afresh: the first channel and the first page are ticked, and boxes the
    // terminal has no use for are disabled. For row 1, channels 0 and 1 are enabled but only page
    // 0 is.
    for (const auto& c : cases) {
        chooseTerminal(c.row);
        for (int i = 0; i < termhw::kExportMaxChannels; ++i) {
            auto* box = pageCtl<QCheckBox>(QStringLiteral("chkChannel_%1").arg(i));
            EXPECT_EQ(box->isEnabled(), i < c.channels) << "row " << c.row << " channel " << i;
            EXPECT_EQ(box->isChecked(), i == 0) << "row " << c.row << " channel " << i;
        }
        for (int i = 0; i < termhw::kExportMaxPages; ++i) {
            auto* box = pageCtl<QCheckBox>(QStringLiteral("chkPage_%1").arg(i));
            EXPECT_EQ(box->isEnabled(), i < c.pages) << "row " << c.row << " page " << i;
            EXPECT_EQ(box->isChecked(), i == 0) << "row " << c.row << " page " << i;
        }
        EXPECT_TRUE(pageCtl(QStringLiteral("cmdExport"))->isEnabled());
    }
    // Finding out what a terminal offers must not open the write bracket.
    EXPECT_TRUE(writes().empty()) << "choosing reads only";
}

TEST_F(ExportPage, OfflineListsNothingAndExportsNothing)
{
    station(QString());
    openPage(false);
    EXPECT_EQ(pageCtl<QTreeWidget>(QStringLiteral("lvwTerminals"))->topLevelItemCount(), 0);
    // With an empty list there is nothing to choose, so Export must stay disabled.
    EXPECT_FALSE(pageCtl(QStringLiteral("cmdExport"))->isEnabled());
    EXPECT_TRUE(m_dev->calls().empty());
}

class ExportOfStation : public ExportPage {
protected:
    void SetUp() override
    {
        // The order matters: the language must be set before the page builds its texts, and the
        // station must exist before openPage scans it.
        ExportPage::SetUp();
        station(kExportTerminals);
        openPage();
    }
};

TEST_F(ExportOfStation, FlatScriptOfTwoRegisterPagesReadInsideTheBracket)
{
    chooseTerminal(0);
    // Page 0 is ticked by the choice of the terminal, so this gives pages 0 and 3.
    tick(QStringLiteral("chkPage_3"), true);
    range(30, 33);
    pageCtl<QLineEdit>(QStringLiteral("txtDesc"))->setText(QStringLiteral("Axis 1"));
    m_nextFile = m_out.filePath(QStringLiteral("axis.xml"));
    ASSERT_TRUE(exportNow());

    // The stepper's factory values: page 0 R32 0x0018 and R33 200, page 3 R32 and R33 100.
    const QString stamp = termhw::exportStamp(QDateTime(QDate(2024, 5, 24), QTime(14, 3, 7)), QLocale());
    // R30 reads 0x1234 on both pages, while R32 changes from 0x0018 to 0x0064, so the paged
    // registers are what prove that the selection took effect. R31 lies in the range but has no
    // entry. The terminal's type follows the description, which the bare script text does not
    // have.
    EXPECT_EQ(fileText(m_nextFile).toStdString(),
              ("<Script><!--Build: " + stamp + "--><!--Register values from terminal--><Desc>Axis 1</Desc>"
               "<TerminalType>2791</TerminalType><Register><Offset>4</Offset><Value>0x0000</Value><Desc>Registerpage 0</Desc></Register>"
               "<Register><Offset>30</Offset><Value>0x1234</Value><Desc></Desc></Register>"
               "<Register><Offset>32</Offset><Value>0x0018</Value><Desc></Desc></Register>"
               "<Register><Offset>33</Offset><Value>0x00C8</Value><Desc></Desc></Register>"
               "<Register><Offset>4</Offset><Value>0x0003</Value><Desc>Registerpage 3</Desc></Register>"
               "<Register><Offset>30</Offset><Value>0x1234</Value><Desc></Desc></Register>"
               "<Register><Offset>32</Offset><Value>0x0064</Value><Desc></Desc></Register>"
               "<Register><Offset>33</Offset><Value>0x0064</Value><Desc></Desc></Register></Script>")
                  .toStdString());
    // The page is selected inside the bracket, and the terminal is left on page 0 with R31 at 0.
    const int code = family::kTerminalCodeWord;
    // R31 opens the bracket, R4 selects page 0 and then page 3, R4 goes back to 0, and R31 closes
    // the bracket. R4 has to be reset while the code word is still set.
    EXPECT_EQ(writeSequence(), (std::vector<std::tuple<int, int, int>>{{0, 31, code}, {0, 4, 0}, {0, 4, 3}, {0, 4, 0}, {0, 31, 0}}));
    EXPECT_EQ(pageAndCodeWord(2, 0), std::make_pair(0, 0));
    for (const auto& r : reads())
        EXPECT_EQ(r.count, 1) << "one register per call";
    EXPECT_EQ(m_chooserFilter, "Terminal XML Script (*.xml)");
    // The folder must already exist when the dialog is asked to open there, even on a machine
    // where no script was saved before.
    EXPECT_TRUE(QDir(m_chooserFolder).exists());
    EXPECT_EQ(m_chooserFolder, paths::terminalScriptFolder()) << "the folder the terminal script dialog opens";
    // Only the start is compared, since the path of the temporary folder changes from run to run.
    EXPECT_TRUE(pageCtl<QLabel>(QStringLiteral("lblState"))->text().startsWith(QStringLiteral("Saved: ")));
}

TEST_F(ExportOfStation, PerChannelScriptInGermanWritesNothingToAnUnpagedTerminal)
{
    // SetUp has already opened an English page, so the page is opened again to be built in German.
    LanguageHelper().SetThreadLanguage(7, 1);
    openPage();
    chooseTerminal(1);
    tick(QStringLiteral("chkChannel_1"), true);
    range(32, 34);
    // Given without an extension; the file is then looked for as analog.xml.
    m_nextFile = m_out.filePath(QStringLiteral("analog"));
    ASSERT_TRUE(exportNow());

    // The German comment carries a German date, whatever the machine's own settings are.
    const QString stamp = QStringLiteral("24.05.24 14:03");
    // The station's 10 is written as 0x000A. The entries for register 4 stand in the file although
    // R4 is never written here: they come from the page number, not from a write.
    EXPECT_EQ(fileText(m_nextFile + QStringLiteral(".xml")).toStdString(),
              ("<Script><!--erstellt: " + stamp + "--><!--Registerwerte von Klemme--><Desc></Desc>"
               "<TerminalType>4552</TerminalType><Channel><Number>1</Number><Register><Offset>4</Offset><Value>0x0000</Value><Desc>Registerpage 0</Desc></Register>"
               "<Register><Offset>32</Offset><Value>0x0004</Value><Desc></Desc></Register>"
               "<Register><Offset>33</Offset><Value>0x000A</Value><Desc></Desc></Register>"
               "<Register><Offset>34</Offset><Value>0x4000</Value><Desc></Desc></Register></Channel>"
               "<Channel><Number>2</Number><Register><Offset>4</Offset><Value>0x0000</Value><Desc>Registerpage 0</Desc></Register>"
               "<Register><Offset>32</Offset><Value>0x0000</Value><Desc></Desc></Register>"
               "<Register><Offset>33</Offset><Value>0xFFF6</Value><Desc></Desc></Register>"
               "<Register><Offset>34</Offset><Value>0x2000</Value><Desc></Desc></Register></Channel></Script>")
                  .toStdString())
        << "the default extension is added";
    // With a single register page there is nothing to select, so no bracket is opened either.
    EXPECT_TRUE(writes().empty()) << "a terminal without pages is only read";
}

TEST_F(ExportOfStation, AFailedCallNamesThePlaceSavesNothingAndSetsTheBracketBack)
{
    // Pages 1 and 2 are read: the first call that matches fails, on page 1.
    const struct {
        const char* name;
        // The fields name the call, position, channel, register and count, then whether the call
        // itself fails, and the result code to give.
        sim::SimDeviceObj::Failure failure;
        // Compared as a beginning; the last case stops before the error text, which comes from the
        // failed call rather than from the page.
        const char* message;
    } cases[] = {
        {"read", {QStringLiteral("VbRegSyncReadReq"), 2, 0, 33, 1, false, ComErrTimeout1},
         "Read failed: Position 2, channel 1, page 1, register 33: ComErrTimeout1\nNo file was written."},
        {"selection of the page", {QStringLiteral("VbRegSyncWriteReq"), 2, 0, 4, 1, false, ComErrRegResponse},
         "The register page could not be selected: Position 2, channel 1, page 1, register 4: ComErrRegResponse\n"
         "No file was written."},
        {"read that fails as a call", {QStringLiteral("VbRegSyncReadReq"), 2, 0, 40, 1, true, ComErrTimeout2},
         "Read failed: Position 2, channel 1, page 1, register 40: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chooseTerminal(0);
        // The failure matches a register on whichever page is read first. With page 0 unticked
        // that is page 1, as the expected messages say.
        tick(QStringLiteral("chkPage_0"), false);
        tick(QStringLiteral("chkPage_1"), true);
        tick(QStringLiteral("chkPage_2"), true);
        // Takes in both R33 and R40, so each of the read failures is met.
        range(32, 63);
        // The device and page are shared by the cases, so failures and calls left from the one
        // before must go first.
        m_dev->clearFailures();
        m_dev->clearCalls();
        m_dev->addFailure(c.failure);
        m_nextFile = m_out.filePath(QStringLiteral("failed.xml"));
        m_chooserCalls = 0;
        // Collects the message boxes for the checks below, so no box waits for a user.
        forms::ScopedMsgBoxAnswer answers;
        EXPECT_FALSE(exportNow());
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.messages().first().text.startsWith(QString::fromUtf8(c.message)))
            << answers.messages().first().text.toStdString();
        EXPECT_EQ(answers.messages().first().icon, forms::MsgBox::Icon::Critical);
        // The file name is asked for after a complete reading, so a failure means the user is
        // never asked.
        EXPECT_EQ(m_chooserCalls, 0) << "no save dialog after a failed reading";
        EXPECT_FALSE(QFile::exists(m_nextFile));
        // A read failure comes while page 1 is selected, so R4 at 0 shows that the page was set
        // back too, not just the code word.
        EXPECT_EQ(pageAndCodeWord(2, 0), std::make_pair(0, 0));
        const auto w = writeSequence();
        // At least the opening and the closing write must have happened; the closing one is the
        // last in each case, also when the page selection was what failed.
        ASSERT_GE(w.size(), 2u);
        EXPECT_EQ(w.back(), std::make_tuple(0, 31, 0));
    }
}

// A reading that failed sets the bracket back; a setting back of the code word that the terminal
// refused is told as not done, one whose answer was lost as not known (it may have taken: here the
// code word is 0 again).
TEST_F(ExportOfStation, ACodeWordNotSetBackIsToldAsItEnded)
{
    const struct {
        const char* name;
        int32_t code;
        bool answerLost;
        const char* told;
        // Refused, the write changed nothing and the code word stays set. With the answer lost,
        // the write was carried out and R31 is 0 although the page received an error.
        bool stillSet;   // the code word the terminal holds afterwards
    } cases[] = {
        {"refused", ComErrRegResponse, false, "Register 31 was not set back: Position 2, channel 1, page 0, register 31: ComErrRegResponse", true},
        {"answer lost", ComErrTimeout1, true, "Whether register 31 was set back is not known: Position 2, channel 1, page 0, register 31: ComErrTimeout1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chooseTerminal(0);
        tick(QStringLiteral("chkPage_0"), false);
        tick(QStringLiteral("chkPage_1"), true);
        tick(QStringLiteral("chkPage_2"), false);
        range(32, 63);
        m_dev->clearFailures();
        m_dev->clearCalls();
        // This failed read ends the reading early and starts the setting back that the second
        // failure then hits.
        m_dev->addFailure({QStringLiteral("VbRegSyncReadReq"), 2, 0, 33, 1, false, ComErrRegResponse});
        // The first write of R31 opens the bracket; the second sets it back.
        sim::SimDeviceObj::Failure back{QStringLiteral("VbRegSyncWriteReq"), 2, 0, 31, 1, false, c.code, 1};
        // The last number in the initializer lets one matching write through, so the opening of
        // the bracket succeeds and the closing one fails.
        back.answerLost = c.answerLost;
        m_dev->addFailure(back);
        forms::ScopedMsgBoxAnswer answers;
        EXPECT_FALSE(exportNow());
        // The failed read and the failed setting back share one box, so the user does not have to
        // dismiss two.
        ASSERT_EQ(answers.messages().size(), 1);
        const QString text = answers.messages().first().text;
        // The place says page 0 although page 1 was being read: R4 has already been set back when
        // R31 is written.
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.told))) << text.toStdString();
        // The firm wording must not appear when the outcome is unknown, as the terminal may have
        // taken the write.
        EXPECT_EQ(text.contains(QStringLiteral("was not set back")), !c.answerLost) << text.toStdString();
        EXPECT_EQ(pageAndCodeWord(2, 0).second, c.stillSet ? int(family::kTerminalCodeWord) : 0);
        m_dev->clearFailures();
        // Whatever it holds, the next export starts from a closed bracket.
        ASSERT_TRUE(m_dev->station().poke(2, 0, 31, 0));
    }
}

TEST_F(ExportOfStation, ARangeOutsideTheRegistersIsRefusedByNameAndNothingIsRead)
{
    // Each message names the field and repeats the entry. The twenty-digit number does not fit
    // into 64 bits but is still told as out of range, not as no number. In the last case both
    // numbers are valid alone and only their order is wrong.
    const struct {
        const char* first;
        const char* last;
        const char* message;
    } cases[] = {
        {"64", "63", "First register: \"64\" is not between 0 and 63. No file was written."},
        {"32", "70", "Last register: \"70\" is not between 0 and 63. No file was written."},
        {"-1", "63", "First register: \"-1\" is not between 0 and 63. No file was written."},
        {"32", "99999999999999999999", "Last register: \"99999999999999999999\" is not between 0 and 63."},
        {"3x", "63", "First register: \"3x\" is not a number; enter a number between 0 and 63. No file was written."},
        {"3.5", "63", "First register: \"3.5\" is not a whole number; enter a whole number between 0 and 63. No file was written."},
        {"", "63", "First register: no value entered; enter a number between 0 and 63. No file was written."},
        {"40", "33", "First register: \"40\" lies beyond Last register (\"33\"). No file was written."},
    };
    chooseTerminal(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + ".." + c.last);
        // Passes the text untouched, which the numeric range() helper could not do for entries
        // such as 3x or an empty field.
        typeRange(QString::fromLatin1(c.first), QString::fromLatin1(c.last));
        m_dev->clearCalls();
        m_chooserCalls = 0;
        QSignalSpy finished(m_page.get(), &ExportScript::exportFinished);
        forms::ScopedMsgBoxAnswer answers;
        pageCtl<QAbstractButton>(QStringLiteral("cmdExport"))->click();
        EXPECT_FALSE(m_page->reading()) << "no export starts";
        // Gives a start that was merely queued the chance to show itself before the calls are
        // checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(m_dev->calls().empty());
        EXPECT_TRUE(finished.isEmpty());
        EXPECT_EQ(m_chooserCalls, 0);
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.messages().first().text.startsWith(QString::fromUtf8(c.message)))
            << answers.messages().first().text.toStdString();
        // The label keeps the message readable after the box has been closed.
        EXPECT_EQ(pageCtl<QLabel>(QStringLiteral("lblState"))->text(), answers.messages().first().text);
        // What the user typed stays to be corrected.
        EXPECT_EQ(pageCtl<QLineEdit>(QStringLiteral("txtFirstRegister"))->text(), QString::fromLatin1(c.first));
        EXPECT_EQ(pageCtl<QLineEdit>(QStringLiteral("txtLastRegister"))->text(), QString::fromLatin1(c.last));
    }
    // A range inside the registers then reads as asked.
    typeRange(QStringLiteral(" 32"), QStringLiteral("33 "));
    m_nextFile = m_out.filePath(QStringLiteral("corrected.xml"));
    // Both entries carry a space at the edge and are accepted, and the refusals before have left
    // the page able to export.
    ASSERT_TRUE(exportNow());
    EXPECT_TRUE(fileText(m_nextFile).contains(QStringLiteral("<Offset>33</Offset>")));
    // The last register is included and nothing after it: 33 is in the file, 34 is not.
    EXPECT_FALSE(fileText(m_nextFile).contains(QStringLiteral("<Offset>34</Offset>")));
}

TEST_F(ExportOfStation, CancelStopsTheReadingAndTheNextCancelClosesThePage)
{
    // Four pages of 63 registers at one register per call make 252 reads, so the reading is still
    // under way when Cancel is pressed.
    chooseTerminal(0);
    for (int p = 1; p < 4; ++p)
        tick(QStringLiteral("chkPage_%1").arg(p), true);
    range(0, 63);
    m_nextFile = m_out.filePath(QStringLiteral("cancelled.xml"));
    QSignalSpy events(m_page.get(), &ViewBase::ObjectEvent);
    QSignalSpy finished(m_page.get(), &ExportScript::exportFinished);
    startAndRunAWhile();
    // Everything checked next happens within this click, with no event loop in between: the
    // reading stops, R4 and R31 go back to 0 and the end is signalled.
    pageCtl<QAbstractButton>(QStringLiteral("cmdCancel"))->click();
    EXPECT_FALSE(m_page->reading());
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_EQ(m_chooserCalls, 0);
    EXPECT_FALSE(QFile::exists(m_nextFile));
    EXPECT_EQ(pageAndCodeWord(2, 0), std::make_pair(0, 0));
    EXPECT_EQ(pageCtl<QLabel>(QStringLiteral("lblState"))->text(), "Cancelled. No file was written.");
    EXPECT_TRUE(events.isEmpty()) << "Cancel during the reading keeps the page open";
    EXPECT_TRUE(pageCtl(QStringLiteral("cmdExport"))->isEnabled());

    // The same button now has no reading to stop, so it asks for the page to be closed.
    pageCtl<QAbstractButton>(QStringLiteral("cmdCancel"))->click();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().first().toString(), "ReqUnload");
}

// Export pressed by keyboard disables the choice while it reads; when it ends, by any outcome, the
// focus is back on Export (and the view still open), so that a further Space does not land on
// Cancel and close the page.
TEST_F(ExportOfStation, TheFocusReturnsToExportWhenTheExportEnds)
{
    // Qt reports a focus widget only while one of the application's windows is active, so the
    // window must be activated before focus can be checked.
    QWidget* window = m_page->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The three ways an export can end here; the empty file name makes the chooser act as
    // cancelled.
    const struct {
        const char* name;
        QString file;
        bool fail;
    } cases[] = {
        {"saved", m_out.filePath(QStringLiteral("kept.xml")), false},
        {"save dialog cancelled", QString(), false},
        {"reading failed", m_out.filePath(QStringLiteral("failed.xml")), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chooseTerminal(0);
        // Takes in R33, where the last case's reading fails.
        range(30, 40);
        m_dev->clearFailures();
        if (c.fail)
            m_dev->addFailure({QStringLiteral("VbRegSyncReadReq"), 2, 0, 33, 1, false, ComErrTimeout1});
        m_nextFile = c.file;
        forms::ScopedMsgBoxAnswer answers;
        auto* exportButton = pageCtl<QAbstractButton>(QStringLiteral("cmdExport"));
        exportButton->setFocus();
        // New spies for each case, so signals of the case before are not counted again.
        QSignalSpy finished(m_page.get(), &ExportScript::exportFinished);
        QSignalSpy events(m_page.get(), &ViewBase::ObjectEvent);
        // Pressed by key rather than by click(), because the focus must really be on the button
        // and is lost when the page disables it for the reading.
        QTest::keyClick(exportButton, Qt::Key_Space);
        if (finished.isEmpty())
            ASSERT_TRUE(finished.wait(10000)) << "the reading ends";
        // A cancelled save dialog is the user's own choice and brings no message box.
        EXPECT_EQ(answers.messages().size(), c.fail ? 1 : 0);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus, exportButton) << (focus ? focus->objectName().toStdString() : "no focus");
        // A request to close would mean that the key press had reached Cancel.
        EXPECT_TRUE(events.isEmpty());
    }
}

TEST_F(ExportOfStation, AClosedPageLeavesNoCodeWordBehind)
{
    chooseTerminal(0);
    tick(QStringLiteral("chkPage_2"), true);
    startAndRunAWhile();
    EXPECT_FALSE(pageCtl(QStringLiteral("fraSelection"))->isEnabled()) << "the choice stands while it reads";
    // Destroyed in the middle of a reading, with no events processed afterwards, so the page must
    // set R4 and R31 back before its destructor returns.
    m_page.reset();
    EXPECT_EQ(pageAndCodeWord(2, 0), std::make_pair(0, 0));
}

TEST_F(ExportOfStation, ACancelledSaveDialogWritesNothing)
{
    chooseTerminal(1);
    // An empty name from the chooser stands for Cancel in the dialog.
    m_nextFile.clear();
    EXPECT_FALSE(exportNow());
    // The reading itself went through: the chooser is asked once, after it, unlike with a failed
    // reading.
    EXPECT_EQ(m_chooserCalls, 1);
    EXPECT_TRUE(QDir(m_out.path()).isEmpty());
    EXPECT_EQ(pageCtl<QLabel>(QStringLiteral("lblState"))->text(), "Not saved.");
}

// The save dialog itself (no chooser put in its place) opens in the data folder's terminal scripts
// and lists that folder in its side bar, so that a walk elsewhere finds the way back.
TEST_F(ExportOfStation, TheSaveDialogListsTheFolderItOpensInInItsSideBar)
{
    m_page->setFileChooser({});
    chooseTerminal(1);
    QString opened;
    QStringList places;
    bool seen = false;
    // The dialog blocks exportNow() in an event loop of its own, so a timer has to look at it from
    // inside. The function starts itself again every 20 ms until the dialog is there, since it
    // opens only after the reading. It refers to itself and the locals by reference, so they must
    // live until the export returns.
    std::function<void()> look = [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(20, look);
            return;
        }
        seen = true;
        // Canonical paths on both sides make a folder reached through a symbolic link compare
        // equal.
        opened = QDir(dialog->directory().absolutePath()).canonicalPath();
        for (const QUrl& url : dialog->sidebarUrls())
            places << QDir(url.toLocalFile()).canonicalPath();
        // Ends the dialog's event loop; without this exportNow() would never return.
        dialog->reject();
    };
    QTimer::singleShot(20, look);
    EXPECT_FALSE(exportNow());
    // Without this check the comparisons below would run on paths that were never filled in.
    ASSERT_TRUE(seen) << "the save dialog opened";
    const QString folder = QDir(paths::terminalScriptFolder()).canonicalPath();
    EXPECT_EQ(opened, folder);
    EXPECT_TRUE(places.contains(folder)) << places.join(u',').toStdString();
    EXPECT_TRUE(QDir(m_out.path()).isEmpty());
}

// A script saved onto a full disk keeps the old file byte for byte and says why, with the file name.
TEST_F(ExportOfStation, AScriptSavedOntoAFullDiskKeepsTheOldFileAndSaysSo)
{
    chooseTerminal(0);
    // An existing file that the export is told to overwrite; it is asked afterwards what changed
    // in it.
    test::KeptFile kept(QStringLiteral("axis.xml"));
    m_nextFile = kept.path();
    forms::ScopedMsgBoxAnswer boxes;
    {
        // Stands in for the full disk: the limit is smaller than the script, so writing fails part
        // way. The inner block lifts it again before the results are checked.
        test::ScopedFileSizeLimit full(16);
        ASSERT_TRUE(full.active());
        EXPECT_FALSE(exportNow());
    }
    EXPECT_EQ(kept.changes(), QString());
    // The system's own reason is passed on behind the file name, and the box and the label below
    // carry the same text.
    const QString said = QStringLiteral("The file could not be written: %1 (File too large)").arg(QDir::toNativeSeparators(kept.path()));
    EXPECT_EQ(boxes.texts(), QStringList{said});
    EXPECT_EQ(pageCtl<QLabel>(QStringLiteral("lblState"))->text(), said);
}

using RegisterDocumentation = PageTest;

TEST_F(RegisterDocumentation, OpensFromTheCouplersReportsFolderOfTheDemoStation)
{
    // Declared before the scanned station and the window, which use it, so it is destroyed after
    // them.
    const std::shared_ptr<sim::SimDeviceObj> dev = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SHARE_DIR "/stations/demo.xml"));
    ScannedStation scanned(dev.get());
    const xml::Node coupler = scanned.stationNode().selectSingleNode(QStringLiteral("Devices/Device[@Pos='0']"));
    // Searched at any depth below the coupler, since the entry sits inside a folder of the tree.
    const xml::Node entry = coupler.selectSingleNode(QStringLiteral(".//View[@ProgID='TvkTermHw.ExportScript']"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry.attribute(QStringLiteral("Desc1031")), "Klemmen: Register Dokumentation");
    // The window holds the view, so the pointers taken from it below are valid only as long as
    // this one lives.
    const std::unique_ptr<app::frmDocument> doc = openTreeView(coupler, entry, dev);
    QWidget* view = doc->oControl();
    ASSERT_NE(view, nullptr);
    auto* list = view->findChild<QTreeWidget*>(QStringLiteral("lvwTerminals"));
    ASSERT_NE(list, nullptr) << "the page itself, not a placeholder";
    QStringList rows;
    // Each row becomes position and type in one string, so that a single comparison catches a
    // terminal too many, too few or out of order.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + u' ' + list->topLevelItem(i)->text(1);
    EXPECT_EQ(rows.join(QStringLiteral(", ")).toStdString(),
              "4 QT2752-0000, 5 QT5851-0000, 6 QT2701-0000, 7 QT4552-0000, 8 QT5551-0000, 9 QT5881-0000, 10 QT5801-0000");
    // Enabled without a click on the list, so the page opens with a terminal already chosen.
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("cmdExport"))->isEnabled());
}

} // namespace
} // namespace tvk::test
