// Scripts of the terminal register export applied by the terminal script dialog to the terminal
// they were read from: a flat script writes back exactly the registers it recorded, register pages
// included; a per-channel script is listed and writes nothing.
#include <set>
#include <QCheckBox>
#include <QLabel>

#include "ScriptFixture.h"
#include "app/tools/scripts/frmScriptInitTerm.h"
#include "interfaces/DeviceFamily.h"
#include "platform/forms/NumericEdit.h"
#include "platform/paths/AppPaths.h"
#include "sim/lib/StepperTerminal.h"
#include "views/termhw/export/ExportReader.h"
#include "views/termhw/export/ExportRules.h"

namespace tvk::test {

namespace {

// Position 1 the stepper motor terminal (four register pages), 2 an analog output of two channels.
const QString kExportStation = QStringLiteral(
    "<Station name=\"t\"><Coupler type=\"3880\"/><Terminal type=\"2791\" firmware=\"1A\"/>"
    "<Terminal type=\"4552\" firmware=\"2A\" channels=\"2\"><Option name=\"defaults\" value=\"off\"/>"
    "<Channel><Values address=\"32\">0x0004 10 0x4000</Values></Channel></Terminal></Station>");

class ExportRoundTrip : public ScriptTest {
protected:
    // The script the export writes of the choice, read from the station.
    QString exported(termhw::ExportChoice choice, std::vector<termhw::ExportedPage>& pages)
    {
        choice.codeWord = family::kTerminalCodeWord;
        termhw::ExportReader reader(m_dev, choice);
        while (reader.step() == termhw::ExportReader::State::Reading) {
        }
        EXPECT_EQ(reader.state(), termhw::ExportReader::State::Done);
        pages = reader.pages();
        return scriptFile(termhw::exportScriptText(pages, QStringLiteral("round trip"), QStringLiteral("24.05.24 14:03"),
                                                   false, choice.channels.size() > 1));
    }

    void write(int position, int channel, int reg, int32_t value)
    {
        ASSERT_EQ(m_dev->VbRegSyncWriteReq(position, channel, reg, 1, &value), 0);
    }

    // Applies the script to one position through the dialog; the registers it wrote there, in
    // order, without the code-word bracket.
    std::vector<std::pair<int, int>> apply(const QString& path, int position, QString& log, bool* ok = nullptr)
    {
        m_dev->clearCalls();
        auto* w = open<tools::scripts::frmScriptInitTerm>(path);
        control<forms::NumericEdit>(QStringLiteral("fpEndPos"))->setValue(position);
        control<forms::NumericEdit>(QStringLiteral("fpStartPos"))->setValue(position);
        const bool done = start(w);
        if (ok)
            *ok = done;
        else
            EXPECT_TRUE(done);
        log = logOf(w);
        std::vector<std::pair<int, int>> written;
        for (const auto& c : m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq"))) {
            if (c.position == position && c.first != family::kRegCodeWord)
                written.emplace_back(c.first, c.data.at(0) & 0xFFFF);
        }
        return written;
    }
};

} // namespace

TEST_F(ExportRoundTrip, AFlatScriptWritesBackExactlyTheRegistersItRecorded)
{
    stationFromXml(kExportStation);
    std::vector<termhw::ExportedPage> pages;
    const QString path = exported({1, {0}, {0, 3}, 32, 63, true, 0}, pages);
    ASSERT_EQ(pages.size(), 2u);

    // Another station setting on both pages.
    write(1, 0, family::kRegCodeWord, family::kTerminalCodeWord);
    write(1, 0, family::kRegPageSelect, 3);
    write(1, 0, 32, 7);
    write(1, 0, 63, 8);
    write(1, 0, family::kRegPageSelect, 0);
    write(1, 0, 33, 9);
    write(1, 0, family::kRegCodeWord, 0);

    QString log;
    const std::vector<std::pair<int, int>> written = apply(path, 1, log);
    std::vector<std::pair<int, int>> recorded;
    for (const auto& p : pages) {
        recorded.emplace_back(family::kRegPageSelect, p.page);
        for (const auto& [r, v] : p.registers)
            recorded.emplace_back(r, v);
    }
    EXPECT_EQ(written, recorded);
    EXPECT_FALSE(log.contains(QStringLiteral("Ignore"))) << log.toStdString();
    auto* stepper = dynamic_cast<sim::StepperTerminal*>(station().terminal(1)->behaviour.get());
    ASSERT_NE(stepper, nullptr);
    for (const auto& p : pages) {
        for (const auto& [r, v] : p.registers)
            EXPECT_EQ(stepper->page(p.page, r), v) << "page " << p.page << " R" << r;
    }
    EXPECT_EQ(reg(1, 0, family::kRegCodeWord), 0);
}

// A script per channel is listed, each register readable on its own, and the run says that none of
// them was written and ends as a run that did not do all its script asks.
TEST_F(ExportRoundTrip, APerChannelScriptIsListedAndTheRunSaysWhatWasNotWritten)
{
    stationFromXml(kExportStation);
    std::vector<termhw::ExportedPage> pages;
    const QString path = exported({2, {0, 1}, {0}, 32, 34, false, 0}, pages);
    write(2, 0, family::kRegCodeWord, family::kTerminalCodeWord);
    write(2, 0, 33, 99);
    write(2, 0, family::kRegCodeWord, 0);

    QString log;
    bool ok = true;
    EXPECT_TRUE(apply(path, 2, log, &ok).empty());
    EXPECT_FALSE(ok) << "the run does not end as if all went well";
    EXPECT_EQ(log.count(QStringLiteral("Register node read: ")), 8) << "two channels of four registers each";
    EXPECT_TRUE(log.contains(QStringLiteral("Register node read: Channel 1: Offset 4, Value 0x0000, Desc Registerpage 0\r\n")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Register node read: Channel 2: Offset 32, Value 0x0004\r\n")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Nicht geschrieben: 8 Register in 2 Channel-Element(en) (ein Script je "
                                            "Kanal); Script-Init schreibt nur die Register direkt unter Script, in "
                                            "jeden Kanal.\r\n")))
        << log.toStdString();
    EXPECT_EQ(reg(2, 0, 33), 99);
}

// An export names the type of the terminal it was read from: Script-Init names the terminals of
// another type in its range before Start and leaves them out, unless the user keeps them in; a
// script that names no type is written into every intelligent terminal and the run says so once.
TEST_F(ExportRoundTrip, AScriptOfOneTypeWritesOnlyTerminalsOfThatTypeUnlessTheOthersAreKeptIn)
{
    demoStation();
    for (const auto& l : {std::pair{9, "English"}, std::pair{7, "German"}}) {
        SCOPED_TRACE(l.second);
        LanguageHelper().SetThreadLanguage(l.first, 1);
        // The PWM output at position 4: R40 4242 read and exported.
        write(4, 0, family::kRegCodeWord, family::kTerminalCodeWord);
        write(4, 0, 40, 4242);
        write(4, 0, family::kRegCodeWord, 0);
        termhw::ExportChoice choice{4, {0}, {0}, 40, 40, false, family::kTerminalCodeWord};
        termhw::ExportReader reader(m_dev, choice);
        while (reader.step() == termhw::ExportReader::State::Reading) {
        }
        ASSERT_EQ(reader.state(), termhw::ExportReader::State::Done);
        const QString path = scriptFile(termhw::exportScriptText(reader.pages(), QStringLiteral("pwm"),
                                                                 QStringLiteral("24.05.24 14:03"), false, false, 2752));
        ASSERT_TRUE(QFile(path).open(QIODevice::ReadOnly));

        m_dev->clearCalls();
        auto* w = open<tools::scripts::frmScriptInitTerm>(path);
        // The default range covers every terminal; the others are named before Start.
        const QString others = control<QLabel>(QStringLiteral("lblOtherTypes"))->text();
        EXPECT_TRUE(others.contains(QStringLiteral("QT2752"))) << others.toStdString();
        EXPECT_TRUE(others.contains(QStringLiteral("5 (QT5851)"))) << others.toStdString();
        EXPECT_FALSE(others.contains(QStringLiteral("4 (QT2752)"))) << others.toStdString();
        EXPECT_FALSE(control<QCheckBox>(QStringLiteral("chkOtherTypes"))->isChecked());
        ASSERT_TRUE(start(w));
        std::set<int> positions;
        for (const auto& c : m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")))
            if (c.position > 0 && c.first != family::kRegCodeWord)
                positions.insert(c.position);
        EXPECT_EQ(positions, std::set<int>{4}) << "only the terminal of the script's type";
        EXPECT_TRUE(logOf(w).contains(others)) << logOf(w).toStdString();

        // Kept in: every intelligent terminal of the range.
        m_dev->clearCalls();
        control<QCheckBox>(QStringLiteral("chkOtherTypes"))->setChecked(true);
        ASSERT_TRUE(start(w));
        positions.clear();
        for (const auto& c : m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")))
            if (c.position > 0 && c.first != family::kRegCodeWord)
                positions.insert(c.position);
        EXPECT_GT(positions.size(), 1u);
        m_window.reset();
    }
    // A script without a type: written into every intelligent terminal, said once.
    LanguageHelper().SetThreadLanguage(9, 1);
    const QString untyped = scriptFile(QStringLiteral("<Script><Register><Offset>40</Offset><Value>7</Value></Register></Script>"),
                                       QStringLiteral("untyped.xml"));
    m_dev->clearCalls();
    auto* w = open<tools::scripts::frmScriptInitTerm>(untyped);
    EXPECT_FALSE(control<QCheckBox>(QStringLiteral("chkOtherTypes"))->isEnabled());
    start(w);
    EXPECT_EQ(logOf(w).count(QStringLiteral("The script names no terminal type: it is written into every intelligent terminal "
                                            "of the range.")),
              1);
}

// The export saves into the folder that the terminal script dialog opens, with the shipped
// samples offered beside it.
TEST_F(ExportRoundTrip, TheScriptDialogOpensTheFolderTheExportSavesTo)
{
    stationFromXml(kExportStation);
    app::clsCommon& common = app::clsCommon::instance();
    const QString previous = common.PathFolderResCommon();
    common.setPathFolderResCommon(QDir(QStringLiteral(TVK_SCRIPTS_DIR "/..")).absolutePath());
    open<tools::scripts::frmScriptInitTerm>(std::nullopt);
    common.setPathFolderResCommon(previous);
    ASSERT_EQ(m_choices.size(), 1u);
    EXPECT_EQ(m_choices[0].folder, paths::terminalScriptFolder());
    EXPECT_TRUE(QDir(m_choices[0].folder).exists()) << "made when missing";
    EXPECT_TRUE(m_choices[0].folder.startsWith(paths::userDataFolder()));
    const QString shipped = QDir(QStringLiteral(TVK_SCRIPTS_DIR "/..")).absolutePath() + QStringLiteral("/Scripts/Terminal");
    EXPECT_EQ(m_choices[0].places, QStringList({paths::terminalScriptFolder(), shipped}));
    EXPECT_TRUE(QFile::exists(shipped + QStringLiteral("/DemoQT2752.xml"))) << "the shipped sample stays reachable";
}

} // namespace tvk::test
