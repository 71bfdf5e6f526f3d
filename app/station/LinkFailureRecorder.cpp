/*
 * Sends each register request through watch(), which checks the inner object and the state of the
 * link, makes the call and books the result in the LinkFailures the caller owns. The four request
 * methods differ only in the lambda they hand over. Nothing here lowers inARow once the link
 * counts as gone, so it stays gone until the owner clears that structure.
 */
#include "app/station/LinkFailureRecorder.h"

namespace tvk::station {

bool LinkFailureRecorder::isLinkFailure(int32_t code)
{
    // The one rule of interfaces/DevErr.h: an answer lost, or a request that never left.
    return comErrAnswerLost(code) || comErrNotSent(code);
}

void LinkFailureRecorder::record(int32_t position, int32_t code, bool threw)
{
    // Tested before count is raised, so the first loss is kept: losses at positions 4 and 9 leave
    // firstPosition at 4 while lastCode comes from 9.
    if (m_failures.count == 0) {
        m_failures.firstPosition = position;
        m_failures.firstCode = code;
    }
    ++m_failures.count;
    ++m_failures.inARow;
    m_failures.lastCode = code;
    m_failures.lastThrew = threw;
}

template <typename Call>
int32_t LinkFailureRecorder::watch(int32_t position, Call call)
{
    // Comes before the linkGone() test, so without an inner object each request is recorded and
    // thrown and none is booked as notSent.
    IHvDeviceObj* const target = innerObj();
    if (!target) {
        record(position, ComErrNotSent, true);
        throw ComError(ComErrNotSent, "no device object");
    }
    if (m_failures.linkGone()) {
        // The link is gone: fail as the last request did, without sending; counted apart from the
        // requests that went out.
        const int32_t code = m_failures.lastCode;
        const bool threw = m_failures.lastThrew;
        ++m_failures.notSent;
        if (threw)
            throw ComError(code, "the station no longer answers");
        return code;
    }
    int32_t code = ComErrNo;
    try {
        code = call(*target);
    } catch (const ComError& e) {
        // A throw counts as lost whatever its number. ComErrNo is replaced, since lastCode would
        // otherwise read as success.
        record(position, e.number() != ComErrNo ? e.number() : ComErrSendTel, true);
        throw;
    } catch (...) {
        record(position, ComErrSendTel, true);
        throw;
    }
    // An error the station itself answered ends the run too: two losses, such an answer and
    // another loss give count 3 but inARow 1.
    if (isLinkFailure(code))
        record(position, code, false);
    else
        m_failures.inARow = 0;
    return code;
}

int32_t LinkFailureRecorder::VbRegSyncReadReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister,
                                              int32_t count, int32_t* cells)
{
    return watch(position, [&](IHvDeviceObj& d) {
        return d.VbRegSyncReadReq(position, tableOrChannel, firstRegister, count, cells);
    });
}

int32_t LinkFailureRecorder::VbRegSyncWriteReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister,
                                               int32_t count, const int32_t* cells)
{
    return watch(position, [&](IHvDeviceObj& d) {
        return d.VbRegSyncWriteReq(position, tableOrChannel, firstRegister, count, cells);
    });
}

int32_t LinkFailureRecorder::RegSyncReadReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister,
                                            int32_t count, uint16_t* words)
{
    return watch(position, [&](IHvDeviceObj& d) {
        return d.RegSyncReadReq(position, tableOrChannel, firstRegister, count, words);
    });
}

int32_t LinkFailureRecorder::RegSyncWriteReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister,
                                             int32_t count, const uint16_t* words)
{
    return watch(position, [&](IHvDeviceObj& d) {
        return d.RegSyncWriteReq(position, tableOrChannel, firstRegister, count, words);
    });
}

} // namespace tvk::station
