// The diagnostic check after a scan, in both languages and with failing reads.
#include <gtest/gtest.h>

#include "app/station/DiagnosticCheck.h"
#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/forms/LineBreak.h"
#include "sim/lib/SimDeviceObj.h"

using namespace tvk;
using tvk::sim::SimDeviceObj;

namespace {

using tvk::forms::kCrLf;

// GoogleTest builds a new fixture for each TEST_F, so pokes, recorded calls and injected failures
// on the simulated device do not carry over between tests. Within one test they do, which matters
// to the tests that loop over cases.
class Diagnostic : public testing::Test {
protected:
    void SetUp() override
    {
        dev = SimDeviceObj::fromFile(QStringLiteral(TVK_SOURCE_DIR "/resources/files/stations/demo.xml"));
    }
    // Sets registers 0, 2 and 3 of the diagnostic table and leaves register 1 alone. A failed
    // ASSERT returns from this helper only; the calling test goes on.
    void setRegisters(int r0, int r2, int r3)
    {
        // The cast keeps all 16 bits: 0xFFFF and 0x8000 arrive unchanged although the parameters
        // are int.
        ASSERT_TRUE(dev->station().poke(0, family::kDiagnosticTable, 0, static_cast<uint16_t>(r0)));
        ASSERT_TRUE(dev->station().poke(0, family::kDiagnosticTable, 2, static_cast<uint16_t>(r2)));
        ASSERT_TRUE(dev->station().poke(0, family::kDiagnosticTable, 3, static_cast<uint16_t>(r3)));
    }
    // Runs the check once and returns its result. The lines start empty on each call, but devErr
    // keeps the value of the call before unless the test sets it.
    int32_t check(int language)
    {
        written.clear();
        return station::fCheckDiagnostic(dev.get(), devErr, language, [this](const QString& t) { written << t; });
    }

    std::shared_ptr<SimDeviceObj> dev;
    QStringList written;
    // Starts at a value other than the expected ones, so a check that leaves it untouched is
    // noticed.
    int32_t devErr = 77;
};

// The expected lines stand without their line ending, which the loop in Verdicts appends.
struct VerdictCase {
    const char* name;
    int r0, r2, r3, language;
    QStringList lines;
};

TEST_F(Diagnostic, Verdicts)
{
    // Register 0 selects the verdict: 0 is OK, 1 a fieldbus error, 2 a terminal bus error. With 3
    // both bits are set and the fieldbus wins, so the 5 and 1 in registers 2 and 3 are not told.
    // With 2 they become the error code and the argument, read as unsigned: 0xFFFF must print
    // 65535, not -1.
    const VerdictCase cases[] = {
        {"OkEnglish", 0, 0, 0, 9,
         {"Check diagnostic data ...", "Check diagnostic data is OK", "Check diagnostic data finished"}},
        {"OkGerman", 0, 0, 0, 7,
         {"Überprüfung der Diagnosedaten ...", "Überprüfung der Diagnosedaten in Ordnung",
          "Überprüfung der Diagnosedaten beendet"}},
        {"FieldbusEnglish", 1, 0, 0, 9,
         {"Check diagnostic data ...", "Diagnostic Error - Fieldbus Error",
          "Diagnostic Error - Fieldbus is not connected!", "Check diagnostic data finished"}},
        {"BothBitsOnlyFieldbusGerman", 3, 5, 1, 7,
         {"Überprüfung der Diagnosedaten ...", "Diagnose Fehler - Feldbusfehler",
          "Diagnose Fehler - Feldbus ist nicht angeschlossen!", "Überprüfung der Diagnosedaten beendet"}},
        {"TerminalBusEnglish", 2, 5, 1, 9,
         {"Check diagnostic data ...", "Diagnostic Error - Terminalbus error", "Diagnostic Error - Errorcode: 5",
          "Diagnostic Error - Errorargument 1", "Check diagnostic data finished"}},
        {"TerminalBusGermanTwoBlanks", 2, 5, 1, 7,
         {"Überprüfung der Diagnosedaten ...", "Diagnose Fehler - Klemmenbusfehler",
          "Diagnose Fehler - Fehlercode:  5", "Diagnose Fehler - Fehlerargument 1",
          "Überprüfung der Diagnosedaten beendet"}},
        {"HighRegisterValuesUnsigned", 2, 0xFFFF, 0x8000, 9,
         {"Check diagnostic data ...", "Diagnostic Error - Terminalbus error",
          "Diagnostic Error - Errorcode: 65535", "Diagnostic Error - Errorargument 32768",
          "Check diagnostic data finished"}},
        // Any id but 9 is the German interface, as for every caption of the program.
        {"OtherLanguageIsGerman", 0, 0, 0, 12,
         {"Überprüfung der Diagnosedaten ...", "Überprüfung der Diagnosedaten in Ordnung",
          "Überprüfung der Diagnosedaten beendet"}},
    };
    // One device serves all the cases, so each round rewrites all three registers and none
    // inherits a value from the case before.
    for (const VerdictCase& c : cases) {
        setRegisters(c.r0, c.r2, c.r3);
        // The result tells whether the read succeeded, not what it found: a reported bus error
        // still returns ComErrNo.
        EXPECT_EQ(check(c.language), ComErrNo) << c.name;
        QStringList expected;
        for (const QString& line : c.lines)
            expected << line + kCrLf;
        EXPECT_EQ(written, expected) << c.name;
        EXPECT_EQ(devErr, ComErrNo) << c.name;
    }
}

TEST_F(Diagnostic, ReadsTheWholeTableOnce)
{
    check(9);
    const auto reads = dev->callsOf(QStringLiteral("VbRegSyncReadReq"));
    // Fatal, as the lines below index the first entry.
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].position, 0);
    EXPECT_EQ(reads[0].tableOrChannel, family::kDiagnosticTable);
    EXPECT_EQ(reads[0].first, 0);
    // Starting at 0, a count of 65 covers registers 0 to 64 in a single request.
    EXPECT_EQ(reads[0].count, 65);
}

// A read the device answered with an error code is told as one that could not be read, never passed
// over in silence (a login whose diagnostic read was lost said nothing of it).
TEST_F(Diagnostic, ADeviceErrorIsToldWithItsCode)
{
    dev->failNext(QStringLiteral("VbRegSyncReadReq"), ComErrTimeout1);
    // An error code returned by the device comes back unchanged, both as the result and in devErr.
    EXPECT_EQ(check(9), ComErrTimeout1);
    EXPECT_EQ(written, (QStringList{QStringLiteral("Check diagnostic data ...") + kCrLf,
                                    QStringLiteral("Diagnostic Error - The diagnostic data cannot be read: ")
                                        + comErrText(ComErrTimeout1) + kCrLf,
                                    QStringLiteral("Check diagnostic data finished") + kCrLf}));
    EXPECT_EQ(devErr, ComErrTimeout1);
}

// Here the call throws instead of returning a code, so the result is -1 even though devErr held 0
// beforehand.
TEST_F(Diagnostic, FailedCallIsReportedNotOk)
{
    struct Case {
        int language;
        QString heading, failure, end;
    } cases[] = {
        {9, "Check diagnostic data ...", "Diagnostic Error - The diagnostic data cannot be read: ",
         "Check diagnostic data finished"},
        {7, "Überprüfung der Diagnosedaten ...",
         "Diagnose Fehler - Die Diagnosedaten können nicht gelesen werden: ", "Überprüfung der Diagnosedaten beendet"},
    };
    for (const Case& c : cases) {
        devErr = 0;   // an earlier read that went well
        dev->throwNext(QStringLiteral("VbRegSyncReadReq"), ComErrSendTel);
        EXPECT_EQ(check(c.language), -1);
        ASSERT_EQ(written.size(), 3) << c.language;
        EXPECT_EQ(written[0], c.heading + kCrLf);
        // Only the start and the simulated message are compared, leaving the rest of the exception
        // text open.
        EXPECT_TRUE(written[1].startsWith(c.failure)) << written[1].toStdString();
        EXPECT_TRUE(written[1].contains(QStringLiteral("simulated failure")));
        EXPECT_EQ(written[2], c.end + kCrLf);
        for (const QString& line : written)
            EXPECT_FALSE(line.contains(QStringLiteral("OK")) || line.contains(QStringLiteral("in Ordnung")));
    }
}

// Needs no simulated device, hence no fixture. A null device must still give heading, failure and
// end line.
TEST(DiagnosticNoDevice, IsReportedAsAFailure)
{
    int32_t devErr = 0;
    QStringList written;
    station::fCheckDiagnostic(nullptr, devErr, 9, [&](const QString& t) { written << t; });
    ASSERT_EQ(written.size(), 3);
    EXPECT_TRUE(written[1].startsWith(QStringLiteral("Diagnostic Error - The diagnostic data cannot be read:")));
}

} // namespace
