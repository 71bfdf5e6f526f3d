/*
 * Turns a device register access into an error code plus a text, whether the device object returns
 * its failure or throws a ComError. The single-register form is a block of one over the caller's
 * value.
 */
#include "views/termhw/pagebase/RegisterCall.h"

#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"

namespace tvk::termhw {

int32_t registerCall(const DevComPtr& devCom, bool write, int32_t position, int channel, int reg, int32_t& value,
                     QString& why)
{
    return registerCall(devCom, write, position, channel, reg, 1, &value, why);
}

int32_t registerCall(const DevComPtr& devCom, bool write, int32_t position, int tableOrChannel, int first, int count,
                     int32_t* cells, QString& why)
{
    int32_t err = ComErrNo;
    try {
        err = write ? devCom->VbRegSyncWriteReq(position, tableOrChannel, first, count, cells)
                    : devCom->VbRegSyncReadReq(position, tableOrChannel, first, count, cells);
        why = comErrText(err);
    } catch (const ComError& e) {
        // A thrown error that carries the success number becomes -1, so callers testing for
        // ComErrNo still see a failure.
        err = e.number() != ComErrNo ? e.number() : -1;
        why = QString::fromStdString(e.what());
    }
    return err;
}

} // namespace tvk::termhw
