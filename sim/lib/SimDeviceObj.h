#pragma once
// A device object over the station model, in the same process and without any transport: for tests
// of views and services. It keeps a log of every call and can be told to fail calls, either with a
// returned device error code or as a call (tvk::ComError), as a real device object may, or to lose
// the answer of a call that the station carries out, as a station that stops in the middle does.
//
// Register and byte calls need no PortOpen unless setRequireOpen(true); the byte channel answers at
// once (a read that finds too few bytes lets the station's time pass by the time-out once).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>
#include <QString>

#include "platform/devcom/DeviceObjBase.h"
#include "platform/devcom/NelmDeviceObj.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "sim/lib/Station.h"
#include "sim/lib/StreamEndpoint.h"
#include "interfaces/Discard.h"

namespace tvk::sim {

class SimDeviceObj : public devcom::DeviceObjBase {
public:
    enum class LinkKind { Serial, Nelm };

    explicit SimDeviceObj(std::shared_ptr<Station> station, LinkKind kind = LinkKind::Serial);
    // Loads a station file; throws std::runtime_error with the loader's message when it fails.
    static std::shared_ptr<SimDeviceObj> fromFile(const QString& path, LinkKind kind = LinkKind::Serial);

    struct Call {
        QString method;              // "VbRegSyncReadReq", "PortOpen", ...
        int32_t position = 0;
        int32_t tableOrChannel = 0;
        int32_t first = 0;
        int32_t count = 0;
        std::vector<int32_t> data;   // the values written, or read (after success); the bytes of the byte calls
        int32_t result = 0;          // the returned code (0 when the call threw)
        bool threw = false;
    };

    struct Failure {
        QString method;              // empty: any method
        int32_t position = -1;       // -1: any
        int32_t tableOrChannel = -1;
        int32_t first = -1;
        int times = 1;               // how many matching calls fail; -1: all
        bool throwError = false;     // fail as a call (ComError with code as its number)
        int32_t code = ComErrTimeout1;
        int after = 0;               // matching calls that pass first (a link lost on the way)
        // The call reaches the station and takes effect (a write changes its registers), but its
        // answer is lost: the call returns code (a time-out) and a read hands back no values.
        bool answerLost = false;
    };

    const std::vector<Call>& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    // Calls of one method, in order.
    std::vector<Call> callsOf(const QString& method) const;

    void addFailure(const Failure& failure) { m_failures.push_back(failure); }
    // Shorthand: the next call of method (any address) returns code.
    void failNext(const QString& method, int32_t code) { addFailure(Failure{method, -1, -1, -1, 1, false, code}); }
    void throwNext(const QString& method, int32_t number) { addFailure(Failure{method, -1, -1, -1, 1, true, number}); }
    // Shorthand: the next call of method reaches the station, but its answer is lost (code).
    void loseAnswerOfNext(const QString& method, int32_t code = ComErrTimeout1)
    {
        Failure f{method, -1, -1, -1, 1, false, code};
        f.answerLost = true;
        addFailure(f);
    }
    void clearFailures() { m_failures.clear(); }

    void setRequireOpen(bool require) { m_requireOpen = require; }
    bool isOpen() const { return m_open; }
    Station& station() { return *m_station; }
    std::shared_ptr<Station> sharedStation() const { return m_station; }

    TVK_NODISCARD int32_t VbRegSyncReadReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister, int32_t count,
                             int32_t* cells) override;
    TVK_NODISCARD int32_t VbRegSyncWriteReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister, int32_t count,
                              const int32_t* cells) override;
    TVK_NODISCARD int32_t PortOpen() override;
    TVK_NODISCARD int32_t PortClose() override;
    ILinkParams* GetDeviceParamObj() override;
    TVK_NODISCARD int32_t RegSyncReadReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister, int32_t count,
                           uint16_t* words) override;
    TVK_NODISCARD int32_t RegSyncWriteReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister, int32_t count,
                            const uint16_t* words) override;
    TVK_NODISCARD int32_t PortSyncWriteReq(const uint8_t* buffer, int32_t count) override;
    TVK_NODISCARD int32_t PortSyncReadReq(uint8_t* buffer, int32_t count) override;

protected:
    int32_t readRegisters(int position, int tableOrChannel, int first, int count, uint16_t* words) override;
    int32_t writeRegisters(int position, int tableOrChannel, int first, int count,
                           const uint16_t* words) override;
    int32_t writeBytes(const uint8_t* buffer, int count) override;
    int32_t readBytes(uint8_t* buffer, int count) override;

private:
    // The injected failure for this call, if any: returns true and sets code/throws.
    bool injected(Call& call);
    // Runs one logged call: an injected failure answers it, otherwise op computes the result (and
    // may fill the call's data); the call is then added to the log.
    template <class Op>
    int32_t logged(Call call, Op op)
    {
        const auto turn = transferTurn();
        if (injected(call))
            return call.result;
        call.result = op(call);
        if (m_answerLost) {
            call.result = *m_answerLost;
            call.data.clear();
            m_answerLost.reset();
        }
        m_calls.push_back(call);
        return call.result;
    }
    int timeout() const;

    std::shared_ptr<Station> m_station;
    LinkKind m_kind;
    devcom::SerialLinkParams m_serialParams;
    devcom::NelmLinkParams m_nelmParams;
    StreamEndpoint m_endpoint;
    QByteArray m_rawOut;
    std::vector<Call> m_calls;
    std::vector<Failure> m_failures;
    // The code of an answer lost for the call under way (Failure::answerLost).
    std::optional<int32_t> m_answerLost;
    bool m_requireOpen = false;
    bool m_open = false;
};

} // namespace tvk::sim
