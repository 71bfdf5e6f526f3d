#pragma once
// The boot-loader protocol over the raw byte channel: the update sequence (the running firmware is
// sent into its boot loader through command table 99), the load sequence (a coupler in boot-strap
// mode first takes a small loader program), the sector download with its range or download table,
// and the readback that compares what the flash holds with what was sent.
//
// Every byte goes through sendBytes/receiveBytes one call per byte, as the boot loader expects; a
// failing call ends the step with the step's code (interfaces/FirmwareCodes.h). After an error the coupler
// stays in its boot loader; the next call starts the whole sequence again.
//
// Files: "write.log" (the bytes of every sector sent) and "readback.txt" (the sectors read back, in
// the dump format the image reader takes) go to the log folder, the user's data folder by default.
#include <cstdint>
#include <optional>
#include <vector>
#include <QString>

#include "services/firmware/image/FlashImage.h"
#include "services/firmware/loader/LeftCouplers.h"
#include "services/firmware/loader/LoaderPort.h"

namespace tvk::firmware {

class FirmwareLoader {
public:
    FirmwareLoader(FlashImage& image, LoaderPort& port);
    virtual ~FirmwareLoader() = default;

    void setTiming(const LoaderTiming& timing) { m_timing = timing; }
    void setGuardWord(uint16_t guard) { m_guardWord = guard; }
    void setLogFolder(const QString& folder) { m_logFolder = folder; }
    // The folder of the first-stage and loader programs of the boot-strap load.
    void setProgramFolder(const QString& folder) { m_programFolder = folder; }

    // The two sequences; 0 or a result code.
    int32_t UpdateThroughDevice(const QString& path, bool readback, bool download, int multiPoint, bool erase);
    int32_t LoadThroughDevice(const QString& path, bool erase, bool readback, bool download);

    // The steps, public for the UDP transport and for tests.
    int32_t WriteRegisterBlock(int position, int table, int firstRegister, int count, int multiPoint,
                               const uint16_t* values);
    int32_t ReadRegisterBlock(int position, int table, int firstRegister, int count, int multiPoint, uint16_t* values);
    int32_t ReceiveReplyFrame(std::vector<uint8_t>& reply);
    int32_t WaitForBootLoader();
    int32_t BootStrap(uint8_t segment, bool download);
    int32_t DownloadSectors(bool loadMode, bool readbackFollows, bool writeAll);
    int32_t ReadBackSectors(bool downloadDone, bool writeAll);

    FlashImage& image() { return m_image; }
    uint8_t bootLoaderId() const { return m_bootLoaderId; }
    uint32_t sectorsToTransfer() const { return m_sectorsToTransfer; }
    // The serial number given by the last load (0: none).
    uint32_t serialNumber() const { return m_serialNumber; }
    // Whether the byte of the image at the offset went out in a sector of the last transfer.
    bool sentAt(uint32_t offset) const;
    // A line that says more about the last failure (the first difference of a readback), or empty.
    QString detail() const { return m_detail; }
    // What is known of the coupler of this call being left in its boot loader past its greeting (a
    // download stopped, an erase asked for), empty when nothing: the caller keeps it per coupler
    // between calls. While it is set an update sends nothing; a load clears it.
    LeftState leftInBootLoader() const { return m_left; }
    void setLeftInBootLoader(const LeftState& left) { m_left = left; }
    // A download that stopped on a failure once the transfer had begun: the detail says how far it
    // came and that the coupler waits in its boot loader (unless it already says more).
    void tellStoppedDownload();
    // What a coupler left in its boot loader needs before it works again (one advice for every
    // message that says so).
    static QString restartAdvice();
    // A text of the details in the program's language.
    static QString inLanguage(const char* german, const char* english);

private:
    static QString say(const char* german, const char* english) { return inLanguage(german, english); }

protected:
    // The wait for the coupler's answer: the silence so far (the waits and the receive attempts),
    // told to the port once a second; reset when anything arrives.
    void resetSilence() { m_silentMs = 0; m_silenceTold = 0; }
    void clearDetail() { m_detail.clear(); }
    void setDetail(const QString& detail) { m_detail = detail; }
    void addSilence(int64_t milliseconds);
    // A download stopped by the user: the detail says how far it came; kCancelledDownload.
    int32_t cancelledDownload(uint32_t sectorsDone);
    // How far a run got before the flash was written, for what a cancel there says.
    enum class Reached {
        Nothing,       // nothing was sent to the coupler
        CommandSent,   // the command that sends it into its boot loader was sent, not answered
        BootLoader,    // the coupler answered from its boot loader
        EraseAsked,    // the erase of the flash was asked for
    };
    // An update keeps each step it reaches as it goes (LoaderPort::keepProgress); a load, which starts
    // the boot loader anew, keeps only its sectors.
    void reach(Reached reached);
    void keepStepsAsTheyCome(bool keep) { m_keepSteps = keep; }
    // Before the command that sends the coupler to its boot loader: kept (in the file) as a coupler
    // the command may have sent there, so that a program ended under way leaves that known; the run's
    // end keeps what it really left.
    void keepCommandGoingOut() { m_port.keepLeft({LeftState::Kind::CommandSent, 0, 0}); }
    // A run stopped by the user before the flash was written: the detail says what became of the
    // coupler; kCancelled, or kCancelledErase once the erase was asked for.
    int32_t cancelledBeforeWriting();
    // A run that failed before the flash was written, not by the user: unless the run knows more,
    // keeps what it may have left the coupler in by how far it got (the command out and no fitting
    // answer, the boot loader's answer, the erase asked for), so that the next update asks first.
    void keepWhatAFailureLeft();
    // An update to a coupler known to be left in its boot loader sends nothing: the detail says so
    // with what is known; kBootLoaderWaits. kOk while nothing is known.
    int32_t refuseWhileLeftInBootLoader();
    // The sectors the coupler has confirmed in the running download.
    virtual uint32_t sectorsConfirmed() const { return m_confirmed; }
    // The sectors the running download writes.
    uint32_t sectorsToWrite() const { return m_sectorsToWrite; }

    virtual int32_t sendBytes(const uint8_t* buffer, int count) { return m_port.sendBytes(buffer, count); }
    virtual int32_t receiveBytes(uint8_t* buffer, int count) { return m_port.receiveBytes(buffer, count); }
    virtual void onTransferStart(uint32_t total, uint32_t sectorSize) { m_port.onTransferStart(total, sectorSize); }
    virtual int32_t writeRegisterBlockHook(int position, int table, int firstRegister, int count, int multiPoint,
                                           const uint16_t* values);

    LoaderPort& port() { return m_port; }
    const LoaderTiming& timing() const { return m_timing; }
    uint16_t guardWord() const { return m_guardWord; }

private:
    int32_t sendByte(uint8_t b) { return sendBytes(&b, 1); }
    // One receive attempt per poll and a 10 ms wait after an empty one; false when none came.
    bool pollByte(uint8_t& b, int limit, int32_t& cancelCode, bool keepAliveEvery10 = false);
    // One receive attempt of the wait for the boot loader; the silence it adds is counted.
    int32_t pollOnce(uint8_t& b);
    int32_t sendProgram(const QString& name, int size, int32_t failure);
    // The flash of the image's type in sectors, from the image's base address; nothing for a type
    // whose size is not known.
    struct SectorLayout {
        uint32_t flashSize;
        uint32_t sectorSize;
        uint32_t sectors;
        uint32_t base;
    };
    std::optional<SectorLayout> sectorLayout() const;
    bool sectorMarked(uint32_t sector) const;
    QString logPath(const QString& name) const;
    // Replaces the file of that name in the log folder whole, or tells the port it could not.
    void saveFile(const QString& name, const QByteArray& text);
    // The readback's start sequence C0 00 <third> 00 and its "S".
    int32_t startReadback(uint8_t thirdByte);
    // The sector download itself (DownloadSectors adds what a failure left behind).
    int32_t transferSectors(bool loadMode, bool readbackFollows, bool writeAll, bool& started);
    // The end both sequences share: the download (when asked for), then the readback (when asked for).
    int32_t downloadAndReadBack(bool loadMode, bool readback, bool download, bool erase);

    FlashImage& m_image;
    LoaderPort& m_port;
    LoaderTiming m_timing;
    uint16_t m_guardWord;
    QString m_logFolder;
    QString m_programFolder;
    uint32_t m_sectorsToTransfer = 0;
    // The sectors the running download writes (those of the boot loader's own window are counted
    // above, as the progress counts them, but never sent).
    uint32_t m_sectorsToWrite = 0;
    uint8_t m_bootLoaderId = 0;
    uint8_t m_manuId = 0, m_devId = 0;
    bool m_flashIdsKnown = false;
    uint32_t m_serialNumber = 0;
    QString m_detail;
    // What the last call left the coupler in when it stopped past the boot loader's greeting (a
    // download stopped, an erase asked for): the next update says so at once and sends nothing.
    LeftState m_left;
    // What the last download sent: the image with its table in place, and which sectors went out.
    std::vector<uint8_t> m_sent;
    std::vector<bool> m_sentSectors;
    uint32_t m_sentBase = 0;
    uint32_t m_confirmed = 0;
    Reached m_reached = Reached::Nothing;
    bool m_keepSteps = false;
    int64_t m_silentMs = 0;
    int m_silenceTold = 0;
};

} // namespace tvk::firmware
