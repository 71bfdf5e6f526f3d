#pragma once
// What the firmware service and its callers share beside the interface: the result codes of the
// transfers (0 = success; the numbers are what the callers and the logs show, grouped by the step
// that fails), the largest image file the service reads, and which files it takes as an image file
// at all. The firmware dialog tells the codes' meanings and checks a chosen file by these.
#include <cstdint>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace tvk::firmware {

// The largest image file read: a HEX file of a whole 2 MiB flash in one-byte records takes about
// 30 MB, a dump of it less than 7 MB.
inline constexpr qint64 kMaxImageFileBytes = qint64(64) * 1024 * 1024;

// True when the file is a regular file that can be opened for reading. (A pipe is not opened: that
// would wait for a writer.)
inline bool imageFileReadable(const QString& path)
{
    QFile file(path);
    return !path.isEmpty() && QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
}

} // namespace tvk::firmware

namespace tvk::firmware::code {

inline constexpr int32_t kOk = 0;

// Image files.
inline constexpr int32_t kFileMissing = 1;          // device-object paths: the image cannot be opened
inline constexpr int32_t kFileMissingUdp = 4097;    // UDP path: the same
inline constexpr int32_t kHexLength2 = 4865;        // second pass: record length above 32
inline constexpr int32_t kHexChecksum2 = 4866;
inline constexpr int32_t kHexSegment2 = 4867;       // extended segment address not a multiple of 64 KiB
inline constexpr int32_t kHexDigit1 = 4868;         // invalid first character of a hexadecimal pair
inline constexpr int32_t kHexDigit2 = 4869;         // invalid second character of a hexadecimal pair
inline constexpr int32_t kHexLength1 = 4870;        // first pass: record length above 32
inline constexpr int32_t kHexChecksum1 = 4871;
inline constexpr int32_t kHexHighSegment = 4872;    // data record (or descriptor) in a segment above 31
inline constexpr int32_t kHexSegment1 = 4873;
inline constexpr int32_t kDumpRange1 = 4874;        // dump line below the base or too far above it
inline constexpr int32_t kDumpRange2 = 4875;
inline constexpr int32_t kBeyondImage = 4876;       // a record or line that would reach past 2 MiB
inline constexpr int32_t kAddressRecord = 4877;     // an extended address record without its two bytes
inline constexpr int32_t kFlashTypeUnsized = 4878;  // a flash type without flash and sector size
inline constexpr int32_t kSerialNumberFile = 4879;  // the serial-number file holds no plain number or cannot be read
inline constexpr int32_t kCancelled = 4880;         // the user cancelled before the flash was touched
inline constexpr int32_t kCancelledDownload = 4881; // the user cancelled while the flash was written
inline constexpr int32_t kHexNoEndRecord = 4882;    // the HEX file ends before its end record (a file cut off)
inline constexpr int32_t kImageTooLarge = 4883;     // the image file is larger than any image (kMaxImageFileBytes)
inline constexpr int32_t kCancelledErase = 4884;    // the user cancelled once the erase of the flash was asked for
inline constexpr int32_t kBootLoaderWaits = 4885;   // the coupler still waits in its boot loader from the last download
inline constexpr int32_t kSerialNumberNotRecorded = 4886;   // the serial number could not be recorded before the load

// Reply telegrams of the configuration interface.
inline constexpr int32_t kReplyHead = 1;            // the first three bytes did not arrive
inline constexpr int32_t kReplyRest = 2;            // the rest did not arrive
inline constexpr int32_t kReplySum = 3;
inline constexpr int32_t kReplyShort = 4;           // length byte below 5: no room for the sum
inline constexpr int32_t kReplyStart = 10;          // not 02 FD
inline constexpr int32_t kReplyRefused = 13;        // the coupler refused the read

// Waiting for the boot loader.
inline constexpr int32_t kBootTimeout = 4609;
inline constexpr int32_t kBootUnexpected = 4610;
inline constexpr int32_t kBootNoHash = 4611;
inline constexpr int32_t kBootEchoW = 4613;
inline constexpr int32_t kBootAck = 4614;
inline constexpr int32_t kBootNoAnswer = 4615;
inline constexpr int32_t kBootNoManufacturer = 4616;

// Sector download.
inline constexpr int32_t kRangeOdd = 5121;
inline constexpr int32_t kTableFull = 5122;
inline constexpr int32_t kHeaderAddr0 = 5123;
inline constexpr int32_t kHeaderAddr1 = 5124;
inline constexpr int32_t kHeaderAddr2 = 5125;
inline constexpr int32_t kTableBytesA = 5126;
inline constexpr int32_t kImageBytesA = 5127;
inline constexpr int32_t kImageBytesB = 5128;
inline constexpr int32_t kReplyMissing = 5129;
inline constexpr int32_t kFlashErrorAlone = 5130;
inline constexpr int32_t kFlashError = 5131;
inline constexpr int32_t kReplyUnexpected = 5132;
inline constexpr int32_t kReplySecond = 5133;
inline constexpr int32_t kDeviceErrorBytes = 5134;
inline constexpr int32_t kWriteError = 5135;
inline constexpr int32_t kReplySecondUnexpected = 5136;
inline constexpr int32_t kRangeTableFull = 5137;
inline constexpr int32_t kEnd0 = 5138;
inline constexpr int32_t kEnd1 = 5139;
inline constexpr int32_t kEnd2 = 5140;
inline constexpr int32_t kTableBytesB = 5141;
inline constexpr int32_t kHeaderPrefix = 5142;
inline constexpr int32_t kReadStart0 = 5147;        // 5147..5150: the four bytes of the readback start
inline constexpr int32_t kReadStartReply = 5151;
inline constexpr int32_t kReadStartNotS = 5152;

// Boot strap.
inline constexpr int32_t kStrapSend0 = 5377;
inline constexpr int32_t kStrapReceiveId = 5378;
inline constexpr int32_t kStrapBadId = 5379;
inline constexpr int32_t kStrapFirstStage = 5380;
inline constexpr int32_t kStrapLoaderA = 5381;
inline constexpr int32_t kStrapLoaderD = 5382;
inline constexpr int32_t kStrapLoaderBEF = 5383;
inline constexpr int32_t kStrapReceive12 = 5384;
inline constexpr int32_t kStrapNot12 = 5385;
inline constexpr int32_t kStrapReceive4 = 5386;
inline constexpr int32_t kStrapSendSegment = 5387;
inline constexpr int32_t kStrapReceiveHash = 5388;
inline constexpr int32_t kStrapNotHash = 5389;
inline constexpr int32_t kStrapManufacturer = 5390;
inline constexpr int32_t kStrapDevice = 5391;
inline constexpr int32_t kStrapEraseMode = 5392;
inline constexpr int32_t kStrapReceiveReady = 5393;
inline constexpr int32_t kStrapNotReady = 5394;
inline constexpr int32_t kStrapLoaderC = 5395;
inline constexpr int32_t kLoaderProgramMissing = 5396;  // the loader program file of the family is missing

// Readback.
inline constexpr int32_t kReadHeaderAddr0 = 5635;
inline constexpr int32_t kReadHeaderAddr1 = 5636;
inline constexpr int32_t kReadHeaderAddr2 = 5637;
inline constexpr int32_t kReadBytesA = 5639;
inline constexpr int32_t kReadBytesB = 5640;
inline constexpr int32_t kReadEnd = 5641;
inline constexpr int32_t kReadEndNotS = 5643;
inline constexpr int32_t kReadStop0 = 5650;
inline constexpr int32_t kReadStop1 = 5651;
inline constexpr int32_t kReadStop2 = 5652;
inline constexpr int32_t kReadHeaderPrefix = 5654;
inline constexpr int32_t kReadBytesC = 5657;
inline constexpr int32_t kReadBytesD = 5658;
inline constexpr int32_t kReadbackMismatch = 5660;      // the flash holds other bytes than the image

// UDP transport.
inline constexpr int32_t kFramingPending = 8194;
inline constexpr int32_t kFramingCount = 8196;
inline constexpr int32_t kFramingFrame = 8197;
inline constexpr int32_t kEmulationCount1 = 8449;
inline constexpr int32_t kEmulationCount2 = 8450;
inline constexpr int32_t kEmulationIdle = 8451;
inline constexpr int32_t kUnknownCoupler = 8704;       // the coupler class word names no Ethernet coupler
inline constexpr int32_t kBadAddress = 8705;           // the channel's address is no IPv4 address
inline constexpr int32_t kSocket = 8706;
inline constexpr int32_t kStartDownload = 8707;
inline constexpr int32_t kErase = 8708;
inline constexpr int32_t kUdpFlashType = 8709;        // the image is not for a flash the coupler erases itself

} // namespace tvk::firmware::code
