// The boot-loader protocol reading what a coupler answers: the fuzz bytes are everything the boot
// loader sends (reply telegrams, the ready and sector answers, the read-back sectors). Every run
// ends with a result code; nothing is read outside the telegram and image buffers.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "services/firmware/image/FlashImage.h"
#include "services/firmware/loader/BootTelegram.h"
#include "services/firmware/loader/FirmwareLoader.h"

namespace {

class ReplayPort : public tvk::firmware::LoaderPort {
public:
    ReplayPort(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    int32_t sendBytes(const uint8_t*, int) override { return 0; }
    int32_t receiveBytes(uint8_t* buffer, int count) override
    {
        if (count < 0 || m_at + static_cast<size_t>(count) > m_size)
            return 1;
        std::copy_n(m_data + m_at, count, buffer);
        m_at += static_cast<size_t>(count);
        return 0;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Type 2 with three sectors of data.
tvk::firmware::FlashImage& image()
{
    static tvk::firmware::FlashImage im;
    static bool ready = false;
    if (!ready) {
        im.readHex(":020000040007F3\n:04FF000000003412B7\n:04FF780002000000FFFF84\n"
                   ":10000000000102030405060708090A0B0C0D0E0F78\n:00000001FF\n");
        ready = true;
    }
    return im;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reply telegram check on the bytes as they stand.
    if (size >= 3) {
        int remaining = 0;
        if (tvk::firmware::ReplyCheck::head(data, remaining) == 0 && static_cast<size_t>(3 + remaining) <= size)
            tvk::firmware::ReplyCheck::sum(data, 3 + remaining);
    }
    tvk::firmware::checkReply(data, static_cast<int>(std::min<size_t>(size, 300)));

    tvk::firmware::FlashImage copy = image();
    ReplayPort port(data, size);
    tvk::firmware::FirmwareLoader loader(copy, port);
    tvk::firmware::LoaderTiming timing;
    timing.sleep = [](int) {};
    loader.setTiming(timing);
    loader.setLogFolder(QStringLiteral("/nonexistent/tarvik-fuzz"));
    std::vector<uint8_t> reply;
    loader.ReceiveReplyFrame(reply);
    if (reply.size() > 258) {
        std::fprintf(stderr, "a reply telegram grew beyond its length byte\n");
        std::abort();
    }
    if (loader.WaitForBootLoader() == 0 && loader.DownloadSectors(false, true, false) == 0)
        loader.ReadBackSectors(true, false);
    return 0;
}
