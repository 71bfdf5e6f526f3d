// The simulated station's line and stream edges: a timed serial line carries each byte of either
// direction no sooner than one byte time after the one before, so answers never come sooner than
// the line could carry request and answer, however fast the requests were written; a configuration telegram answer never claims a
// length its length byte cannot hold; and a device-access peer that keeps sending cannot hold a
// request up for ever.
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "interfaces/DeviceFamily.h"
#include "platform/devcom/NelmLink.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "platform/devcom/SerialFrame.h"
#include "platform/devcom/SerialLine.h"
#include "sim/lib/SimDeviceObj.h"
#include "support/SimProcess.h"

using namespace tvk;
using namespace tvk::devcom;

namespace {

TEST(SimLine, AnswersAreNeverSoonerThanTheLineCarriesThem)
{
    QTemporaryDir registry;
    qputenv("TARVIK_REGISTRY_ROOT", registry.path().toLocal8Bit());
    constexpr int kBaud = 115200;   // short line times: whole milliseconds would round them away
    test::SimProcess sim(QStringLiteral("terminals.xml"), {QStringLiteral("--baud"), QString::number(kBaud)});
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    qputenv("TARVIK_SERIAL_DEVICE_1", sim.linkPath().toLocal8Bit());
    SerialDeviceObj dev;
    dev.params().setPort(1);
    dev.params().setTimeout(1000);
    ASSERT_NE(dev.PortOpen(), 0);

    const int frame = serial::kHeaderSize + 2;
    std::vector<int32_t> cells(255);
    for (const int count : {1, 2, 8, 55, 255}) {
        const qint64 floorUs = (int64_t{frame + frame + 2 * count} * 11 * 1000000) / kBaud;
        for (int round = 0; round < 10; ++round) {
            QElapsedTimer timer;
            timer.start();
            ASSERT_EQ(dev.VbRegSyncReadReq(0, family::kTypeListTable, 0, count, cells.data()), ComErrNo);
            const qint64 tookUs = timer.nsecsElapsed() / 1000;
            EXPECT_GE(tookUs, floorUs) << count << " registers, round " << round;
        }
    }
    EXPECT_EQ(dev.PortClose(), ComErrNo);
    qunsetenv("TARVIK_SERIAL_DEVICE_1");
    qunsetenv("TARVIK_REGISTRY_ROOT");
}

// A register-read frame of the serial register protocol.
QByteArray readFrame(int first, int count, int sequence)
{
    serial::Frame f;
    f.ident = family::kIdentWord;
    f.sequence = static_cast<uint8_t>(sequence);
    f.function = serial::kFnRead;
    f.table = static_cast<uint8_t>(family::kTypeListTable);
    f.first = static_cast<uint16_t>(first);
    f.count = static_cast<uint16_t>(count);
    return serial::encode(f);
}

QByteArray readTelegram(int position, int table, int first, int count);

// Requests written to the line far faster than it carries them, in one write or one write each: the
// station takes them one after the other as the line delivers them, and every byte of every answer
// reaches the program no sooner than the line allows. Each case is the requests of one burst and the
// length of each answer.
TEST(SimLine, ABurstOfRequestsIsCarriedAtTheLinesPace)
{
    constexpr int kBaud = 19200;   // 573 us a byte: well above the timing of wake-ups
    const auto lineUs = [](qint64 bytes) { return (bytes * 11 * 1000000 + kBaud - 1) / kBaud; };
    const int frame = serial::kHeaderSize + 2;
    struct Case {
        const char* what;
        std::vector<QByteArray> requests;
        std::vector<int> answers;
        bool oneWriteEach;   // else all in one write
    };
    const std::vector<QByteArray> frames{readFrame(0, 1, 1), readFrame(0, 8, 2), readFrame(1, 2, 3), readFrame(0, 20, 4)};
    const std::vector<int> frameAnswers{frame + 2, frame + 16, frame + 4, frame + 40};
    const std::vector<QByteArray> telegrams{readTelegram(0, family::kTypeListTable, 0, 1),
                                            readTelegram(0, family::kTypeListTable, 0, 30)};
    const std::vector<int> telegramAnswers{12 + 2, 12 + 60};
    const Case cases[] = {
        {"frames in one write", frames, frameAnswers, false},
        {"frames, one write each", frames, frameAnswers, true},
        {"telegrams in one write", telegrams, telegramAnswers, false},
        {"telegrams, one write each", telegrams, telegramAnswers, true},
    };
    test::SimProcess sim(QStringLiteral("terminals.xml"), {QStringLiteral("--baud"), QString::number(kBaud)});
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SerialLine line;
        QString error;
        ASSERT_TRUE(line.open(sim.linkPath(), kBaud, &error)) << error.toStdString();
        QByteArray burst;
        std::vector<qint64> requestsEnd;   // the line time of the requests up to each one
        for (const QByteArray& r : c.requests) {
            burst += r;
            requestsEnd.push_back(lineUs(burst.size()));
        }
        int expected = 0;
        for (const int a : c.answers)
            expected += a;

        QElapsedTimer timer;
        timer.start();
        if (c.oneWriteEach) {
            // A few milliseconds apart, so that the station gets them one by one, long before the line
            // could have carried them.
            for (const QByteArray& r : c.requests) {
                ASSERT_TRUE(line.writeAll(reinterpret_cast<const uint8_t*>(r.constData()), static_cast<size_t>(r.size()),
                                          1000));
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
        } else {
            ASSERT_TRUE(line.writeAll(reinterpret_cast<const uint8_t*>(burst.constData()),
                                      static_cast<size_t>(burst.size()), 1000));
        }
        QByteArray received;
        size_t answer = 0;    // the answer being received
        int answerStart = 0;  // where it starts in what was received
        while (received.size() < expected) {
            QByteArray chunk;
            ASSERT_EQ(line.readSome(chunk, 3000), SerialLine::ReadStatus::Data) << received.size() << " bytes received";
            const qint64 at = timer.nsecsElapsed() / 1000;
            received += chunk;
            // The first answer starts once the first request is through; from then on each byte
            // needs its own time on the line.
            EXPECT_GE(at, requestsEnd.front() + lineUs(std::min<qsizetype>(received.size(), expected)))
                << received.size() << " bytes";
            while (answer < c.answers.size() && received.size() >= answerStart + c.answers[answer]) {
                // A whole answer: its request was through before it began.
                EXPECT_GE(at, requestsEnd[answer] + lineUs(c.answers[answer])) << "answer " << answer;
                answerStart += c.answers[answer++];
            }
        }
        EXPECT_EQ(received.size(), expected);
        // Not dawdling either: the whole exchange takes about what the line needs.
        EXPECT_LT(timer.nsecsElapsed() / 1000, requestsEnd.back() + lineUs(expected) + 500000);
        line.close();
    }
}

// A register-read telegram of the configuration interface.
QByteArray readTelegram(int position, int table, int first, int count)
{
    QByteArray t;
    for (const int b : {0xFD, 0x02, 12, 0, 0, count, int('R'), position, table, first})
        t.append(static_cast<char>(b));
    unsigned sum = 0;
    for (const char c : t)
        sum += static_cast<uint8_t>(c);
    t.append(static_cast<char>(sum & 0xFF));
    t.append(static_cast<char>((sum >> 8) & 0xFF));
    return t;
}

TEST(SimLine, TelegramAnswersFitTheirLengthByte)
{
    auto dev = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SOURCE_DIR "/resources/files/stations/terminals.xml"));
    struct Case {
        int count;
        int length;     // of the answer
        bool refused;
    };
    for (const Case c : {Case{121, 12 + 2 * 121, false}, Case{122, 12, true}, Case{200, 12, true}}) {
        SCOPED_TRACE(c.count);
        const QByteArray request = readTelegram(0, family::kTypeListTable, 0, c.count);
        ASSERT_EQ(dev->PortSyncWriteReq(reinterpret_cast<const uint8_t*>(request.constData()), 12), ComErrNo);
        std::vector<uint8_t> answer(static_cast<size_t>(c.length));
        ASSERT_EQ(dev->PortSyncReadReq(answer.data(), c.length), ComErrNo);
        EXPECT_EQ(answer[0], 0x02);
        EXPECT_EQ(answer[2], c.length);
        EXPECT_EQ((answer[8] & 0x80) != 0, c.refused);
        unsigned sum = 0;
        for (int i = 0; i < c.length - 2; ++i)
            sum += answer[static_cast<size_t>(i)];
        EXPECT_EQ(answer[c.length - 2] | (answer[c.length - 1] << 8), static_cast<int>(sum & 0xFFFF));
        if (!c.refused)
            EXPECT_EQ(answer[10] | (answer[11] << 8), 3880) << "the type list's first register";
        uint8_t more = 0;
        EXPECT_NE(dev->PortSyncReadReq(&more, 1), ComErrNo) << "nothing beyond the answer";
    }
}

// A peer on loopback that accepts every connection and sends zeros on it without pause, until it
// is stopped or five seconds have passed.
class FloodingPeer {
public:
    FloodingPeer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);   // accept never waits
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 4) != 0
            || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~FloodingPeer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listen);
    }
    uint16_t port() const { return m_port; }
    int accepted() const { return m_accepted; }

private:
    void run()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        const std::vector<char> zeros(64 * 1024, 0);
        std::vector<int> connections;
        while (!m_stop && std::chrono::steady_clock::now() < end) {
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd >= 0) {
                connections.push_back(fd);
                ++m_accepted;
            }
            for (const int c : connections)
                ::send(c, zeros.data(), zeros.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (connections.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        for (const int c : connections)
            ::close(c);
    }

    int m_listen = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
};

TEST(NelmLinkFlood, APeerThatKeepsSendingDoesNotHoldARequestUp)
{
    FloodingPeer peer;
    ASSERT_NE(peer.port(), 0);
    NelmLink link;
    link.setEndpoint(NelmEndpoint{QStringLiteral("127.0.0.1"), peer.port(), {}});
    ASSERT_TRUE(link.connectNow(1000));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));   // the peer fills the line

    QElapsedTimer timer;
    timer.start();
    nelm::Frame request;
    request.command = 1;
    request.readLength = 2;
    nelm::Frame reply;
    const LinkError result = link.transact(request, 100, reply);
    EXPECT_LT(timer.elapsed(), 2000) << "the request is not held up by what keeps arriving";
    EXPECT_NE(result, LinkError::None);
    EXPECT_GE(peer.accepted(), 1);
}

} // namespace
