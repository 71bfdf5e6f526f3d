/*
 * Turns whatever the device object does, return codes and exceptions alike, into one
 * ChannelTestOutcome that testFailureText can put into words.
 */
#include "app/channels/ChannelTest.h"

#include <array>

#include "app/core/AppStrings.h"
#include "app/station/LinkTarget.h"
#include "interfaces/DeviceFamily.h"

namespace tvk::channels {

ChannelTestOutcome testChannel(IHvDeviceObj* device, const std::function<void()>& between)
{
    ChannelTestOutcome outcome;
    // Set before the first return, so that an outcome without any read does not carry ComErrNo,
    // the field's own default.
    outcome.code = ComErrNotSent;
    if (!device)
        return outcome;
    try {
        outcome.portOpened = device->PortOpen() != 0;
    } catch (const ComError& e) {
        outcome.openError = QString::fromStdString(e.what());
    }
    if (!outcome.portOpened) {
        // The text of a caught exception goes first; the device object is asked for its reason
        // only when there is none.
        if (outcome.openError.isEmpty())
            outcome.openError = station::openFailureOf(device);
        return outcome;
    }
    std::array<int32_t, 256> cells{};
    while (outcome.reads < kTestReads) {
        if (outcome.reads > 0 && between)
            between();
        ++outcome.reads;
        try {
            outcome.code = device->VbRegSyncReadReq(0, family::kTypeListTable, 0, 2, cells.data());
        } catch (const ComError&) {
            // A read that throws counts as a failed read and the loop goes on, so one exception
            // does not end the Test early.
            outcome.code = ComErrSendTel;
        }
        if (outcome.code == ComErrNo)
            break;
    }
    return outcome;
}

QString testTitle()
{
    return app::appString(711);
}

QString testSuccessText()
{
    return app::appString(710);
}

QString testFailureText(const ChannelTestOutcome& outcome)
{
    QString text = app::appString(712) + QStringLiteral("\n\nCode: ") + QString::number(outcome.code);
    if (!outcome.portOpened && !outcome.openError.isEmpty())
        text += QLatin1Char('\n') + outcome.openError;
    return text;
}

} // namespace tvk::channels
