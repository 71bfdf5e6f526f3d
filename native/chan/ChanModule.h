#pragma once
// The channel server's module state: its log and message-box owner, its one polling engine, the
// display format of all its value texts, and its texts (one English and one German text per id).
#include <QString>

#include "native/support/NativeModule.h"
#include "native/support/pd/ProcessData.h"
#include "native/support/poll/Polling.h"
#include "interfaces/Discard.h"

namespace tvk::native {

NativeModule& chanModule();
// The module's polling engine: one consumer polls at a time.
DYN_CMeasure& chanMeasure();

// Display format of every value text of the module (1 hexadecimal, 2 decimal, 3 binary).
int chanDisplayFormat();
void setChanDisplayFormat(int format);

enum ChanText {
    kChPos = 0, kChType, kChChannel, kChIAddress, kChBitsize, kChOAddress, kChCancel, kChValue, kChProcessData,
    kChHistory, kChDec, kChScopeView, kChSettingsAmp, kChSettings, kChDisplay, kChHexadecimal, kChDecimal,
    kChBinary, kChInvalidInput, kChInputLineExceeded, kChScanBase /* 20 + scan result code */,
    kChWriteFailed = 31, kChOutOfMemory, kChInvalidDevice, kChInvalidProcessData, kChTraceView,
    kChNotRead /* %1: the device error code's name */,
};

// language: 1 German, 0 English. An id outside the table gives an empty text.
QString chanText(int id, int language);
// "Hex.", "Dec." / "Dez." or "Bin." for a display format.
QString formatName(int format, int language);
// "Process Data (Hex.)": the caption of the process-data box.
QString processDataCaption(int format, int language);
// What the live views say while the values cannot be read: the reason, once, with the device error
// code of the read that failed.
QString notReadText(int code, int language);

// What both live views read first: the node's document and ProcessDataGlobal. false with the
// message to show (language: 1 German, 0 English); for a station that was never mapped it says why,
// having asked the coupler through dev.
TVK_NODISCARD bool readStationProcessData(const xml::Node& node, IHvDeviceObj* dev, int language, CastResult& cast,
                            ProcessDataGlobal& global, QString& message);

// Registers a variable of the device named deviceName with the dispatcher (register, bit and counts
// from its offset and type; zeroed as the view leaves when it switches something,
// native/support/pd/LeaveZeros.h); null for a variable that cannot be polled (no offset, a type
// without a size).
DYN_CWatch* addVariableOf(DYN_CDispatcher& dispatcher, DYN_CNotify* receiver, const QString& deviceName,
                           const CVarType& var, int endian);

} // namespace tvk::native
