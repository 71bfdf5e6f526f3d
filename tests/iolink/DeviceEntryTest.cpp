// The encodings of a device described by hand and of the master cycle time typed on the settings
// page.
#include <gtest/gtest.h>

#include "ext/iolink/master/CycleTime.h"

using namespace tvk::iolink;

// Checks the arithmetic that turns typed cycle times, process data lengths and identifiers into
// the codes a device description or master setting holds. Typed text becomes a number first, and a
// separate step encodes or refuses it, so syntax and range are tested apart. The two cycle time
// encoders differ between steps: the device one goes down to the lower step, the master one
// refuses. makeGenericDevice fills a whole description and returns an error text, empty when it
// succeeded. The tests share no state and can run in any order.
TEST(IoLinkCycleTime, DeviceMinimumCycleTimes)
{
    // The top two bits of a code choose a range and the low six count steps in it: 0x00 counts 0.1
    // ms from 0, 0x40 counts 0.4 ms from 6.4, 0x80 counts 1.6 ms from 32. Between steps the lower
    // one is taken: 100 ms gives 0xAA, which is 32 + 42 * 1.6 = 99.2 ms. Even 400.4 ms still gives
    // 0xE9, or 396.8 ms.
    const struct {
        double ms;
        int code;   // -1: refused
        const char* message;
    } cases[] = {
        {0.3, -1, "CycleTime too short"}, {-2, -1, "CycleTime too short"}, {0.4, 0x04, ""}, {1, 0x0A, ""},
        {2.3, 0x17, ""}, {6.3, 0x3F, ""}, {6.4, 0x40, ""}, {10, 0x49, ""}, {31.6, 0x7F, ""}, {32, 0x80, ""},
        {100, 0xAA, ""}, {132.8, 0xBF, ""}, {200, 0xCA, ""}, {400.4, 0xE9, ""}, {401, -1, "CycleTime too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        QString error;
        const auto code = deviceCycleTimeCode(c.ms, &error);
        if (c.code < 0) {
            EXPECT_FALSE(code);
            EXPECT_EQ(error, QLatin1String(c.message));
        } else {
            ASSERT_TRUE(code);
            EXPECT_EQ(*code, c.code);
            // The 0.05 ms is half the finest step: it absorbs floating point error but still
            // catches a code rounded up, such as 204.8 ms for 200.
            EXPECT_LE(cycleTimeMs(*code), c.ms + 0.05) << "a code never stands for more than was typed";
        }
    }
}

TEST(IoLinkCycleTime, MasterCycleTimes)
{
    // Only exact steps pass here: 6.8 is 6.4 + 1 * 0.4, so 0x41. Zero is accepted and gives code
    // 0, though the device encoder refuses anything that short.
    const struct {
        double ms;
        int code;
        const char* error = "";
    } cases[] = {{10, 0x49},
                 {5, 0x32},
                 {2.3, 0x17},
                 {0, 0},
                 {396.8, 0xE9},
                 {6.8, 0x41},
                 {7.2, 0x42},
                 // A time between two steps is refused with them, never taken as the shorter.
                 {7, -1, "CycleTime between two steps: 6.8 ms or 7.2 ms"},
                 {6.35, -1, "CycleTime between two steps: 6.3 ms or 6.4 ms"},
                 {399.9, -1, "CycleTime too long: 396.8 ms at most"},
                 // A negative entry would give a code that passes the unsigned check; it is refused.
                 {-0.5, -1, "CycleTime too short"},
                 {-100, -1, "CycleTime too short"},
                 // No code stands for 400 ms and more: refused, not taken as the device's minimum.
                 {400, -1, "CycleTime too long"},
                 {1000, -1, "CycleTime too long"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        QString error;
        const auto code = masterCycleTimeCode(c.ms, &error);
        if (c.code < 0) {
            EXPECT_FALSE(code);
            // Only the beginning is compared, so a row may give a shortened message; the success
            // rows leave it empty and never get here.
            EXPECT_TRUE(error.startsWith(QLatin1String(c.error))) << error.toStdString();
        } else {
            ASSERT_TRUE(code);
            EXPECT_EQ(*code, c.code);
        }
    }
}

TEST(IoLinkCycleTime, TypedCycleTimes)
{
    // The decimal point is accepted under both locales, the comma only under the German one; "2,3"
    // is refused below with the C locale.
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale c(QLocale::C);
    EXPECT_EQ(cycleTimeEntry(QStringLiteral(" 10 "), c), 10.0);
    EXPECT_EQ(cycleTimeEntry(QStringLiteral("2.3"), c), 2.3);
    EXPECT_EQ(cycleTimeEntry(QStringLiteral("2,3"), de), 2.3);
    EXPECT_EQ(cycleTimeEntry(QStringLiteral("2.3"), de), 2.3);
    // The sign survives parsing; refusing a negative time is left to the encoders.
    EXPECT_EQ(cycleTimeEntry(QStringLiteral("-5"), c), -5.0);
    for (const char* text : {"", "abc", "1e3", "inf", "nan", "1.2.3", "2,3", "0x10", "."})
        EXPECT_FALSE(cycleTimeEntry(QLatin1String(text), c)) << text;
}

TEST(IoLinkGenericDevice, DefaultsAndEncodings)
{
    // The description starts with leftovers, a file name and two variables, to show that the call
    // clears them instead of merely filling in its own fields.
    IOLINKDEVICEDESCRIPTION d;
    d.fileName = QStringLiteral("old.xml");
    d.variables.resize(2);
    ASSERT_EQ(makeGenericDevice(GenericDeviceInput{}, d), QString());
    EXPECT_EQ(d.vendorId, 0u);
    EXPECT_EQ(d.deviceId, 0u);
    EXPECT_EQ(d.ioLinkRevision, 0x10);
    EXPECT_EQ(d.isduSupported, 0);
    // 0x17 is 23 steps of 0.1 ms, so an untouched input means 2.3 ms.
    EXPECT_EQ(d.minCycleTimeCode, 0x17);
    EXPECT_EQ(d.pdInLengthCode, 0);
    EXPECT_EQ(d.pdOutLengthCode, 0);
    EXPECT_TRUE(d.vendorName.isEmpty());
    EXPECT_EQ(d.productName, QStringLiteral("IO-Link Device"));
    EXPECT_TRUE(d.fileName.isEmpty());
    EXPECT_TRUE(d.variables.empty());

    GenericDeviceInput in;
    in.vendorName = QStringLiteral("Acme");
    in.deviceName = QStringLiteral("Probe");
    in.vendorId = QStringLiteral("0x599");
    in.deviceId = QStringLiteral("#xFFFFFF");
    in.pdInBits = 17;
    in.pdOutBits = 256;
    in.isduSupported = true;
    in.revision11 = true;
    ASSERT_EQ(makeGenericDevice(in, d), QString());
    EXPECT_EQ(d.vendorId, 1433u);
    EXPECT_EQ(d.deviceId, 0xFFFFFFu);
    // Above 16 bits the length is coded in bytes: bit 7 is set and the low bits hold the byte
    // count less one. 17 bits need 3 bytes, giving 0x82; 256 bits are 32 bytes, giving 0x9F.
    EXPECT_EQ(d.pdInLengthCode, 0x82);
    EXPECT_EQ(d.pdOutLengthCode, 0x9F);
    EXPECT_EQ(d.isduSupported, 1);
    EXPECT_EQ(d.ioLinkRevision, 0x11);
    EXPECT_EQ(d.productName, QStringLiteral("Probe"));
}

TEST(IoLinkGenericDevice, TheFirstInputOutOfRangeIsReported)
{
    // Each case changes a fresh default input, which is valid by itself, so the message can only
    // come from the fields the case sets.
    auto with = [](auto change) {
        GenericDeviceInput in;
        change(in);
        IOLINKDEVICEDESCRIPTION d;
        return makeGenericDevice(in, d);
    };
    // Both lengths are too large, and the one text returned shows that the input length is checked
    // before the output length.
    EXPECT_EQ(with([](GenericDeviceInput& i) { i.pdInBits = 257; i.pdOutBits = 300; }),
              QStringLiteral("length of Procesdata In too large ( max 256Bit)"));
    EXPECT_EQ(with([](GenericDeviceInput& i) { i.pdOutBits = 257; }),
              QStringLiteral("length of Procesdata Out too large ( max 256Bit)"));
    EXPECT_EQ(with([](GenericDeviceInput& i) { i.minCycleTimeMs = 0.3; }), QStringLiteral("CycleTime too short"));
    EXPECT_EQ(with([](GenericDeviceInput& i) { i.vendorId = QStringLiteral("65536"); }),
              QStringLiteral("Vendor ID out of Range (0 - 0xFFFF)"));
    EXPECT_EQ(with([](GenericDeviceInput& i) { i.vendorId = QStringLiteral("1433"); i.deviceId = QStringLiteral("16777216"); }),
              QStringLiteral("Device ID out of Range (0 - 0x0FFFFFF)"));
}

// The identifiers are taken as typed or refused: a text that is no number never becomes 0 or the
// number of its first digits. An empty field is the dialog's own default, 0.
TEST(IoLinkGenericDevice, TypedIdentifiersAreTakenWholeOrRefused)
{
    // "-1" and the 23-digit text are numbers, so they are reported as out of range, not as "no
    // number". Blanks around an identifier are dropped, but one inside it, as in "12 34", refuses
    // it.
    const struct {
        const char* vendor;
        const char* device;
        const char* error;   // empty: taken
        uint32_t vendorId;
        uint32_t deviceId;
    } cases[] = {
        {"", "", "", 0, 0},
        {" 0x599 ", "#xffffff", "", 1433, 0xFFFFFF},
        {"1433", "16777215", "", 1433, 0xFFFFFF},
        {"abc", "1", "Vendor ID \"abc\" is no number (0 - 0xFFFF)", 0, 0},
        {"12abc", "1", "Vendor ID \"12abc\" is no number (0 - 0xFFFF)", 0, 0},
        {"0x", "1", "Vendor ID \"0x\" is no number (0 - 0xFFFF)", 0, 0},
        {"-1", "1", "Vendor ID out of Range (0 - 0xFFFF)", 0, 0},
        {"0x10000", "1", "Vendor ID out of Range (0 - 0xFFFF)", 0, 0},
        {"99999999999999999999999", "1", "Vendor ID out of Range (0 - 0xFFFF)", 0, 0},
        {"1", "12 34", "Device ID \"12 34\" is no number (0 - 0x0FFFFFF)", 0, 0},
        {"1", "0x1000000", "Device ID out of Range (0 - 0x0FFFFFF)", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.vendor) + " / " + c.device);
        GenericDeviceInput in;
        in.vendorId = QString::fromLatin1(c.vendor);
        in.deviceId = QString::fromLatin1(c.device);
        IOLINKDEVICEDESCRIPTION d;
        EXPECT_EQ(makeGenericDevice(in, d), QString::fromLatin1(c.error));
        // The zeros in the refused rows are placeholders; the description is not examined after an
        // error.
        if (!*c.error) {
            EXPECT_EQ(d.vendorId, c.vendorId);
            EXPECT_EQ(d.deviceId, c.deviceId);
        }
    }
}
