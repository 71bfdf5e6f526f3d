#include "views/termhw/pagebase/RegisterCall.h"

#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"

namespace tvk::termhw {

int32_t registerCall(const DevComPtr& devCom, bool write, int32_t position, int channel, int reg, int32_t& value,
                     QString& why)
{
    int32_t err = ComErrNo;
    try {
        err = write ? devCom->VbRegSyncWriteReq(position, channel, reg, 1, &value)
                    : devCom->VbRegSyncReadReq(position, channel, reg, 1, &value);
        why = comErrText(err);
    } catch (const ComError& e) {
        err = e.number() != ComErrNo ? e.number() : -1;
        why = QString::fromStdString(e.what());
    }
    return err;
}

} // namespace tvk::termhw
