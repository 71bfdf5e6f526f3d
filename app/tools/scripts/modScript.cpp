#include "app/tools/scripts/modScript.h"

#include <optional>
#include <utility>

#include "app/core/AppStrings.h"
#include "app/tools/scripts/ScriptValues.h"
#include "interfaces/ComError.h"
#include "interfaces/DeviceFamily.h"
#include "viewkit/Captions.h"
#include "viewkit/RegisterEntry.h"

namespace tvk::tools::scripts {

namespace {

QString str(int id, const char* fallback)
{
    const QString t = app::appString(id);
    return t.isEmpty() ? QString::fromUtf8(fallback) : t;
}

// A device call that failed as a call (or no device object at all) stops a run.
struct DeviceCallFailed {};

void writeOne(IHvDeviceObj* dev, int position, int table, int reg, int32_t value)
{
    if (!dev)
        throw DeviceCallFailed{};
    try {
        dev->VbRegSyncWriteReq(position, table, reg, 1, &value);   // the code is not tested: a failed
    } catch (const ComError&) {                                       // write shows up in the verify
        throw DeviceCallFailed{};
    }
}

void readOne(IHvDeviceObj* dev, int position, int table, int reg, int32_t& cell)
{
    if (!dev)
        throw DeviceCallFailed{};
    try {
        dev->VbRegSyncReadReq(position, table, reg, 1, &cell);
    } catch (const ComError&) {
        throw DeviceCallFailed{};
    }
}

// One Register element read: offset, value and description.
struct ScriptRegister {
    int32_t offset = 0;
    int32_t value = 0;
    QString description;
};

// Nothing when Offset or Value is missing or does not convert, or when the value does not fit a
// register; then `refusal` says why a value that converts does not fit.
std::optional<ScriptRegister> readEntry(const xml::Node& reg, std::optional<int32_t> (*valueOf)(const QString&),
                                        int32_t languageId, QString& refusal)
{
    const xml::Node offset = reg.childElement(QStringLiteral("Offset"));
    const xml::Node value = reg.childElement(QStringLiteral("Value"));
    if (offset.isNull() || value.isNull())
        return std::nullopt;
    const auto o = decimalValue(offset.text());
    const auto v = valueOf(value.text());
    if (!o || !v)
        return std::nullopt;
    const RegisterEntry fits = RegisterEntry::ofValue(value.text().trimmed(), *v, kScriptWord);
    if (fits.refused()) {
        refusal = fits.reason(QStringLiteral("Register ") + paddedNumber(*o, 3), languageId);
        return std::nullopt;
    }
    ScriptRegister e{*o, *v, {}};
    const xml::Node desc = reg.childElement(QStringLiteral("Desc"));
    if (!desc.isNull())
        e.description = desc.text();
    return e;
}

// Reads the entry or stops the run, after logging why a value does not fit.
ScriptRegister entryOrStop(const xml::Node& reg, std::optional<int32_t> (*valueOf)(const QString&), int32_t languageId,
                           const LogSink& log)
{
    QString refusal;
    const std::optional<ScriptRegister> entry = readEntry(reg, valueOf, languageId, refusal);
    if (entry)
        return *entry;
    if (!refusal.isEmpty())
        log(refusal + kCrLf);
    throw DeviceCallFailed{};
}

const QString kCouplerAbort = QStringLiteral("Error script-init ! Abort.");

// A run whose range held no intelligent terminal writes nothing; it says so.
QString noTerminalText(const TerminalRun& run)
{
    return lang::pick(run.languageId,
                      QStringLiteral("Keine Klemme im Bereich %1 bis %2 passt zum Script (keine intelligente Klemme); "
                                     "es wurde nichts geschrieben."),
                      QStringLiteral("No terminal in the range %1 to %2 matched the script (no intelligent terminal); "
                                     "nothing was written."))
        .arg(run.firstPosition)
        .arg(run.lastPosition);
}

} // namespace

bool fGetScriptDesc(const xml::Node& script, QString& description)
{
    description.clear();
    if (script.isNull())
        return false;
    const xml::Node desc = script.childElement(QStringLiteral("Desc"));
    if (!desc.isNull())
        description = desc.text();
    return true;
}

xml::Node scriptElement(const xml::Document& document)
{
    const xml::Node root = document.documentElement();
    return !root.isNull() && root.nodeName() == QLatin1String("Script") ? root : xml::Node();
}

bool fRunCouplerScript(const xml::Node& script, IHvDeviceObj* dev, const LogSink& log, int32_t languageId)
{
    if (script.isNull()) {
        log(kCouplerAbort + kCrLf);
        return false;
    }
    try {
        for (const xml::Node& table : script.childElements(QStringLiteral("Table"))) {
            const xml::Node number = table.childElement(QStringLiteral("Nummer"));
            const auto tableNo = number.isNull() ? std::nullopt : decimalValue(number.text());
            if (!tableNo)
                throw DeviceCallFailed{};
            log(kCrLf + QStringLiteral("Tabelle: ") + paddedNumber(*tableNo, 3) + kCrLf);
            for (const xml::Node& reg : table.childElements(QStringLiteral("Register"))) {
                const ScriptRegister entry = entryOrStop(reg, &couplerValue, languageId, log);
                writeOne(dev, 0, *tableNo, entry.offset, entry.value);
                int32_t cell = 0;
                readOne(dev, 0, *tableNo, entry.offset, cell);
                const QString line = registerLine(entry.offset, entry.value);
                if (cell == entry.value) {
                    log(line + QStringLiteral("OK") + u'\t' + entry.description + kCrLf);
                    continue;
                }
                log(line + QStringLiteral("Fehler") + u'\t' + entry.description + kCrLf);
                log(kCouplerAbort + kCrLf);
                return false;
            }
        }
    } catch (const DeviceCallFailed&) {
        log(kCouplerAbort + kCrLf);
        return false;
    }
    return true;
}

int32_t readTypeList(IHvDeviceObj* dev, TypeList& list)
{
    if (!dev)
        return E_POINTER;
    TypeList cells = list;
    try {
        const int32_t err = dev->VbRegSyncReadReq(0, 9, 0, 255, cells.data());
        list = cells;
        return err;
    } catch (const ComError& e) {
        return e.number();
    }
}

bool isIntelligent(int32_t entry)
{
    return entry != 0 && entry != 0xFFFF && (entry & 0x8000) == 0;
}

int defaultLastPosition(const TypeList& list)
{
    int last = 1;
    for (int i = 1; i <= 255; ++i) {
        const int32_t entry = list[static_cast<size_t>(i)];
        if (entry == 0 || entry == 0xFFFF)
            break;
        // The count runs on with every terminal; an intelligent one sets the value to its position.
        ++last;
        if ((entry & 0x8000) == 0)
            last = i;
    }
    return last;
}

bool fScriptInitTerminal(const xml::Node& script, IHvDeviceObj* dev, const TypeList& types, const TerminalRun& run,
                         const LogSink& log)
{
    const QString abortText = str(401, "Error") + u' ' + str(744, "Script-Init") + u' ' + str(506, "Abort") + u' '
        + kCrLf;
    if (script.isNull()) {
        log(abortText);
        return false;
    }
    // The channel whose R31 holds the code word while its registers are written.
    std::optional<std::pair<int, int>> open;
    try {
        const xml::NodeList registers = script.childElements(QStringLiteral("Register"));
        for (const xml::Node& channel : script.childElements(QStringLiteral("Channel")))
            for (const xml::Node& reg : channel.childElements(QStringLiteral("Register")))
                log(QStringLiteral("Register node read: ") + reg.text() + kCrLf);

        bool matched = false;
        for (int i = run.firstPosition; i <= run.lastPosition; ++i) {
            if (i < 0 || i > 255)
                throw DeviceCallFailed{};
            if (!isIntelligent(types[static_cast<size_t>(i)]))
                continue;
            matched = true;
            log(kCrLf + str(404, "Terminal position") + QStringLiteral(": ") + QString::number(i) + kCrLf);
            int32_t layout = 0;
            readOne(dev, i, 0, family::kRegLayout, layout);
            const int channels = (layout & 0xFF00) / 256;
            for (int c = 0; c < channels; ++c) {
                log(kCrLf + QStringLiteral("Channel: ") + QString::number(c + 1) + kCrLf);
                open = std::make_pair(i, c);
                writeOne(dev, i, c, family::kRegCodeWord, run.codeWord);
                log(kCrLf + QStringLiteral("Set codeword") + kCrLf + kCrLf);
                for (const xml::Node& reg : registers) {
                    const ScriptRegister entry = entryOrStop(reg, &terminalValue, run.languageId, log);
                    writeOne(dev, i, c, entry.offset, entry.value);
                    int32_t cell = 0;
                    readOne(dev, i, c, entry.offset, cell);
                    const QString line = registerLine(entry.offset, entry.value);
                    if (cell == entry.value) {
                        log(line + QStringLiteral("OK") + u'\t' + entry.description + kCrLf);
                        continue;
                    }
                    log(line + QStringLiteral("Ignore") + u'\t' + entry.description + kCrLf);
                    if (!run.resumeOnIgnore)
                        throw DeviceCallFailed{};
                }
                writeOne(dev, i, c, family::kRegCodeWord, 0);
                open.reset();
                log(kCrLf + QStringLiteral("Delete codeword") + kCrLf + kCrLf + QString(80, u'-') + kCrLf);
            }
        }
        if (!matched)
            log(noTerminalText(run) + kCrLf);
    } catch (const DeviceCallFailed&) {
        log(abortText);
        if (open && dev) {
            // No code word stays behind in the channel the run stopped in.
            const int32_t zero = 0;
            try {
                dev->VbRegSyncWriteReq(open->first, open->second, family::kRegCodeWord, 1, &zero);
            } catch (const ComError&) {
            }
        }
        return false;
    }
    return true;
}

} // namespace tvk::tools::scripts
