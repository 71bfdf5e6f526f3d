/*
 * Keeps what the module's views share: the log, one measuring engine, the display format and the
 * texts in two languages. It also holds the steps that lead from a station node to watched
 * variables: readStationProcessData checks the node and its global mapping data, and addVariableOf
 * registers a single variable with a dispatcher. The display format is one value for the whole
 * module, so a change reaches whichever caller reads it next.
 */
#include "native/chan/ChanModule.h"

#include <array>
#include <QCoreApplication>

#include "interfaces/DevErr.h"
#include "native/support/pd/LeaveZeros.h"
#include "native/support/pd/MissingMapping.h"
#include "native/support/pd/VarTables.h"

namespace tvk::native {

NativeModule& chanModule()
{
    static NativeModule module(QStringLiteral("HvChanSrv"));
    return module;
}

DYN_CMeasure& chanMeasure()
{
    // Lives as long as the application: the engine's timer belongs to its thread.
    static DYN_CMeasure* measure = [] {
        auto* m = new DYN_CMeasure(chanModule().log());
        // The application object becomes the owner and deletes the engine at its end. It must
        // therefore exist before the first call, which has to come from its thread, and the
        // returned reference must not be used after it is gone.
        m->setParent(QCoreApplication::instance());
        return m;
    }();
    return *measure;
}

namespace {
int g_format = kHex;
}

int chanDisplayFormat()
{
    return g_format;
}

void setChanDisplayFormat(int format)
{
    // Stored without a range check; formatName shows any value other than decimal and binary as
    // "Hex.".
    g_format = format;
}

QString chanText(int id, int language)
{
    // Each row holds the English text, then the German one. The rows are looked up by id, so a new
    // text in the middle would shift those behind it. The array size must follow the number of
    // rows: too few rows would leave null pointers at the end.
    static const std::array<std::array<const char*, 2>, 31> texts{{
        {"Cancel", "Abbrechen"},
        {"Value", "Wert"},
        {"Process Data", "Prozessdaten"},
        {"History", "Verlauf"},
        {"Dec.", "Dez."},
        {"Scope View", "Verlaufsanzeige"},
        {"&Settings", "&Einstellungen"},
        {"Settings", "Einstellungen"},
        {"Display", "Anzeige"},
        {"He&xadecimal", "He&xadezimal"},
        {"De&cimal", "De&zimal"},
        {"&Binary", "&Binär"},
        {"Invalid input value", "Werteingabe ungültig"},
        {"Input line exceeded", "Eingabezeile überschritten"},
        {"", ""},
        {"Invalid character", "Ungültiges Zeichen"},
        {"Value out of range", "Wertebereich überschritten"},
        {"Out of range 0..1", "Ausserhalb 0..1"},
        {"Out of range 0..15", "Ausserhalb 0..15"},
        {"Out of range -128..127", "Ausserhalb -128..127"},
        {"Out of range 0..255", "Ausserhalb 0..255"},
        {"Out of range -32768..32767", "Ausserhalb -32768..32767"},
        {"Out of range 0..65535", "Ausserhalb 0..65535"},
        {"Out of range -2147483648..2147483647", "Ausserhalb -2147483648..2147483647"},
        {"Out of range 0..4294967295", "Ausserhalb 0..4294967295"},
        {"Write value failed", "Schreiben des Wertes fehlgeschlagen"},
        {"Out of memory", "Speicher verbraucht"},
        {"Invalid <Device>", "<Device> ungültig"},
        {"Invalid <ProcessData>", "<ProcessData> ungültig"},
        {"Trace View", "Verlaufsübersicht"},
        {"Process data could not be read (%1); grey: the values last read.",
         "Prozessdaten konnten nicht gelesen werden (%1); grau: zuletzt gelesene Werte."},
    }};
    return moduleText(texts, id, language);
}

QString formatName(int format, int language)
{
    switch (format) {
    case kDecimal:
        return chanText(kChDec, language);
    case kBinary:
        return QStringLiteral("Bin.");
    default:
        return QStringLiteral("Hex.");
    }
}

QString processDataCaption(int format, int language)
{
    return chanText(kChProcessData, language) + QStringLiteral(" (") + formatName(format, language) + QLatin1Char(')');
}

QString notReadText(int code, int language)
{
    // Fills the %1 of the text, so both language versions have to keep that placeholder.
    return chanText(kChNotRead, language).arg(comErrText(code));
}

bool readStationProcessData(const xml::Node& node, IHvDeviceObj* dev, int language, CastResult& cast,
                            ProcessDataGlobal& global, QString& message)
{
    LOG_CReport& log = chanModule().log();
    cast = CastDeviceNode(node, log);
    // When the cast fails, global is left as the caller passed it; message is set only on failure.
    if (cast.status != 0) {
        message = cast.message;
        return false;
    }
    global = PD_ParseProcessDataGlobal(node, log);
    if (global.status != 0) {
        message = mappingDataMessage(global, dev, language != 1);
        return false;
    }
    return true;
}

DYN_CWatch* addVariableOf(DYN_CDispatcher& dispatcher, DYN_CNotify* receiver, const QString& deviceName,
                          const CVarType& var, int endian)
{
    const int bits = bitSizeOf(var.type);
    // A negative offset or a type without a size cannot be watched; the caller gets null and has
    // to expect it.
    if (var.offset < 0 || bits <= 0)
        return nullptr;
    const auto onLeave = zeroedOnLeave(deviceName, var) ? DYN_CDispatcher::OnLeave::Zero : DYN_CDispatcher::OnLeave::Keep;
    // Offset 35 with 1 bit means register 2, bit 3, one word. The word count is rounded up, so 1
    // to 16 bits need one word and 32 bits need two.
    return dispatcher.AddVariable(receiver, var.offset / 16, var.offset % 16, (bits + 15) / 16, bits, var.table, endian,
                                  onLeave);
}

} // namespace tvk::native
