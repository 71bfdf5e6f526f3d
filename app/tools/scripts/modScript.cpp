#include "app/tools/scripts/modScript.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>
#include <QStringList>

#include "app/core/AppStrings.h"
#include "app/tools/scripts/ScriptValues.h"
#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "viewkit/Captions.h"
#include "viewkit/RegisterEntry.h"
#include "viewkit/WriteProblem.h"

namespace tvk::tools::scripts {

namespace {

QString str(int id, const char* fallback)
{
    const QString t = app::appString(id);
    return t.isEmpty() ? QString::fromUtf8(fallback) : t;
}

// A device call that failed as a call (or no device object at all) stops a run.
struct DeviceCallFailed {};

// The device error code of the write. A refused write shows up in the verify; one whose answer was
// lost may have been taken, which only the verify's read can tell.
int32_t writeOne(IHvDeviceObj* dev, int position, int table, int reg, int32_t value)
{
    if (!dev)
        throw DeviceCallFailed{};
    try {
        return dev->VbRegSyncWriteReq(position, table, reg, 1, &value);
    } catch (const ComError&) {
        throw DeviceCallFailed{};
    }
}

// The device error code of the read; cell changes only when the read succeeds.
int32_t readOne(IHvDeviceObj* dev, int position, int table, int reg, int32_t& cell)
{
    if (!dev)
        throw DeviceCallFailed{};
    try {
        return dev->VbRegSyncReadReq(position, table, reg, 1, &cell);
    } catch (const ComError&) {
        throw DeviceCallFailed{};
    }
}

// Writes one entry and reads it back: true when the register holds the value. Otherwise, when the
// verify could not read the register, `why` says so (and, after a write whose answer was lost,
// that the station may have taken it); a register that holds another value needs no words.
bool writeVerified(IHvDeviceObj* dev, int position, int table, int reg, int32_t value, int32_t languageId,
                   QString& why)
{
    const int32_t written = writeOne(dev, position, table, reg, value);
    int32_t cell = 0;
    const int32_t read = readOne(dev, position, table, reg, cell);
    why.clear();
    if (read == ComErrNo)
        return cell == value;
    why = lang::pick(languageId, QStringLiteral("R%1 nicht zurückgelesen (%2)"),
                     QStringLiteral("R%1 not read back (%2)"))
              .arg(reg)
              .arg(comErrText(read));
    if (comErrAnswerLost(written))
        why += QStringLiteral("; ") + answerLostText(written, languageId);
    else if (comErrNotSent(written))
        why += QStringLiteral("; ") + notSentText(written, languageId);
    return false;
}

// One Register element read: offset, value and description.
struct ScriptRegister {
    int32_t offset = 0;
    int32_t value = 0;
    QString description;
};

struct ScriptTable {
    int32_t number = 0;
    std::vector<ScriptRegister> registers;
};

// What a coupler table and a terminal channel hold: the coupler's tables 0 to 255 with registers
// up to 65535 (what the device object addresses), a terminal channel's registers R0 to R63.
constexpr EntryRange kCouplerTables{0, 255};
constexpr EntryRange kCouplerRegisters{0, 65535};
constexpr EntryRange kChannelRegisters{0, family::kRegsPerChannel - 1};

// How a script kind reads its Value texts: the value, and the form the text is read in.
struct ValueGrammar {
    std::optional<int32_t> (*read)(const QString&);
    EntryFormat (*format)(const QString&);
};
constexpr ValueGrammar kCouplerGrammar{&couplerValue, &couplerValueFormat};
constexpr ValueGrammar kTerminalGrammar{&terminalValue, &terminalValueFormat};

// Reads the entries of a script and says, for each that cannot be written, which it is and why.
class EntryCheck {
public:
    explicit EntryCheck(int32_t languageId) : m_language(languageId) {}

    // A number element (Nummer, Offset) of the entry `field`: its decimal value within range.
    std::optional<int32_t> number(const xml::Node& parent, const char* element, const QString& field, EntryRange range)
    {
        const xml::Node node = parent.childElement(QLatin1String(element));
        const QString name = field + QStringLiteral(", ") + QLatin1String(element);
        if (node.isNull()) {
            missing(field, element);
            return std::nullopt;
        }
        const auto v = decimalValue(node.text());
        if (!v) {
            m_refusals << unreadReason(name, node.text(), range);
            return std::nullopt;
        }
        const RegisterEntry fits = RegisterEntry::ofValue(node.text().trimmed(), *v, range);
        if (fits.refused()) {
            m_refusals << fits.reason(name, m_language);
            return std::nullopt;
        }
        return v;
    }

    // One Register element: its offset within `offsets`, its value within a register; the entry is
    // named by its register ("Register 007") or, without a readable one, by its place.
    std::optional<ScriptRegister> entry(const xml::Node& reg, const QString& prefix, int place, EntryRange offsets,
                                        const ValueGrammar& grammar)
    {
        const QString byPlace = prefix + lang::pick(m_language, QStringLiteral("Register-Eintrag %1"),
                                                    QStringLiteral("Register entry %1"))
                                             .arg(place);
        const auto o = number(reg, "Offset", byPlace, offsets);
        const QString field = o ? prefix + QStringLiteral("Register ") + paddedNumber(*o, 3) : byPlace;
        const xml::Node value = reg.childElement(QStringLiteral("Value"));
        std::optional<int32_t> v;
        // The bounds are told as the script reads the text: "10000" of a coupler script is
        // hexadecimal, so its bounds are 0x0000 and 0xFFFF.
        const EntryFormat format = value.isNull() ? EntryFormat::Decimal : grammar.format(value.text());
        const EntryRange range = scriptValueRange(format);
        if (value.isNull()) {
            missing(field, "Value");
        } else if (!(v = grammar.read(value.text()))) {
            m_refusals << unreadReason(field, value.text(), range, format);
        } else if (const RegisterEntry fits = RegisterEntry::ofValue(value.text().trimmed(), *v, range, format);
                   fits.refused()) {
            m_refusals << fits.reason(field, m_language);
            v.reset();
        }
        if (!o || !v)
            return std::nullopt;
        ScriptRegister e{*o, *v, {}};
        const xml::Node desc = reg.childElement(QStringLiteral("Desc"));
        if (!desc.isNull())
            e.description = desc.text();
        return e;
    }

    // Why a text that gives no number is refused: a decimal fraction ("12,5") is no whole number,
    // anything else no number.
    QString unreadReason(const QString& name, const QString& text, EntryRange range,
                         EntryFormat format = EntryFormat::Decimal) const
    {
        const RegisterEntry typed = RegisterEntry::read(text, EntryFormat::Decimal, range);
        if (typed.outcome() == RegisterEntry::Outcome::NotWhole)
            return typed.reason(name, m_language);
        return notANumberReason(name, text, RegisterEntry::formatLimit(range.min, format, range),
                                RegisterEntry::formatLimit(range.max, format, range), m_language);
    }

    const QStringList& refusals() const { return m_refusals; }
    int32_t language() const { return m_language; }

    // Logs why the script cannot run: each refused entry, that nothing was written, and the abort
    // line. False when nothing was refused.
    bool tell(const LogSink& log, const QString& abortLine) const
    {
        if (m_refusals.isEmpty())
            return false;
        for (const QString& r : m_refusals)
            log(r + kCrLf);
        log(nothingWrittenText(m_language) + kCrLf);
        log(abortLine);
        return true;
    }

private:
    void missing(const QString& field, const char* element)
    {
        m_refusals << captionedText(field, lang::pick(m_language, QStringLiteral("kein %1-Element"),
                                                      QStringLiteral("no %1 element"))
                                               .arg(QLatin1String(element)));
    }

    int32_t m_language;
    QStringList m_refusals;
};

// The Register entries below parent that can be written; each one that cannot is recorded in check.
std::vector<ScriptRegister> readRegisters(const xml::Node& parent, const QString& prefix, EntryRange offsets,
                                          const ValueGrammar& grammar, EntryCheck& check)
{
    std::vector<ScriptRegister> registers;
    int place = 0;
    for (const xml::Node& reg : parent.childElements(QStringLiteral("Register")))
        if (const auto e = check.entry(reg, prefix, ++place, offsets, grammar))
            registers.push_back(*e);
    return registers;
}

std::vector<ScriptTable> readCouplerTables(const xml::Node& script, EntryCheck& check)
{
    std::vector<ScriptTable> tables;
    if (script.isNull())
        return tables;
    int tablePlace = 0;
    for (const xml::Node& table : script.childElements(QStringLiteral("Table"))) {
        ++tablePlace;
        const QString byPlace = lang::pick(check.language(), QStringLiteral("Tabellen-Eintrag %1"),
                                           QStringLiteral("Table entry %1"))
                                    .arg(tablePlace);
        const auto number = check.number(table, "Nummer", byPlace, kCouplerTables);
        const QString prefix = (number ? lang::pick(check.language(), QStringLiteral("Tabelle "), QStringLiteral("Table "))
                                             + paddedNumber(*number, 3)
                                       : byPlace)
            + QStringLiteral(", ");
        tables.push_back({number.value_or(0), readRegisters(table, prefix, kCouplerRegisters, kCouplerGrammar, check)});
    }
    return tables;
}

std::vector<ScriptRegister> readTerminalRegisters(const xml::Node& script, EntryCheck& check)
{
    if (script.isNull())
        return {};
    return readRegisters(script, QString(), kChannelRegisters, kTerminalGrammar, check);
}

const QString kCouplerAbort = QStringLiteral("Error script-init ! Abort.");

QString terminalAbortLine()
{
    return str(401, "Error") + u' ' + str(744, "Script-Init") + u' ' + str(506, "Abort") + u' ' + kCrLf;
}

// One Register element of a Channel element, as the log lists it: its channel (the Channel's
// Number), offset, value and description each named, so that "46" and "0x0000" do not run together.
QString channelRegisterText(const xml::Node& channel, const xml::Node& reg)
{
    QStringList parts;
    const xml::Node number = channel.childElement(QStringLiteral("Number"));
    const QString prefix = number.isNull() ? QString() : QStringLiteral("Channel ") + number.text().trimmed() + QStringLiteral(": ");
    for (const char* name : {"Offset", "Value", "Desc"}) {
        const xml::Node child = reg.childElement(QLatin1String(name));
        if (!child.isNull() && !child.text().trimmed().isEmpty())
            parts << QLatin1String(name) + u' ' + child.text().trimmed();
    }
    return prefix + parts.join(QStringLiteral(", "));
}

// What a run leaves unwritten of a script per channel (the register export of several channels):
// the registers inside Channel elements are only listed.
QString channelsNotWrittenText(int registers, int channels, int32_t languageId)
{
    return lang::pick(languageId,
                      QStringLiteral("Nicht geschrieben: %1 Register in %2 Channel-Element(en) (ein Script je Kanal); "
                                     "Script-Init schreibt nur die Register direkt unter Script, in jeden Kanal."),
                      QStringLiteral("Not written: %1 register(s) in %2 Channel element(s) (a script per channel); "
                                     "Script-Init writes only the registers directly below Script, into every channel."))
        .arg(registers)
        .arg(channels);
}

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

QString otherTypesText(const TypeList& types, const std::vector<int>& positions, int scriptType, bool kept,
                       int32_t languageId)
{
    QStringList named;
    for (const int p : positions)
        named << QStringLiteral("%1 (QT%2)").arg(p).arg(types[static_cast<size_t>(p)] & 0x7FFF);
    return lang::pick(languageId,
                      kept ? QStringLiteral("Das Script stammt von einer QT%1; auch die Klemmen anderen Typs werden "
                                            "beschrieben: %2.")
                           : QStringLiteral("Das Script stammt von einer QT%1; die Klemmen anderen Typs werden "
                                            "ausgelassen: %2."),
                      kept ? QStringLiteral("The script comes from a QT%1; the terminals of another type are written "
                                            "as well: %2.")
                           : QStringLiteral("The script comes from a QT%1; the terminals of another type are left out: "
                                            "%2."))
        .arg(scriptType)
        .arg(named.join(QStringLiteral(", ")));
}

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

bool fCheckCouplerScript(const xml::Node& script, const LogSink& log, int32_t languageId)
{
    EntryCheck check(languageId);
    readCouplerTables(script, check);
    return !check.tell(log, kCouplerAbort + kCrLf);
}

bool fCheckTerminalScript(const xml::Node& script, const LogSink& log, int32_t languageId)
{
    EntryCheck check(languageId);
    readTerminalRegisters(script, check);
    return !check.tell(log, terminalAbortLine());
}

bool fRunCouplerScript(const xml::Node& script, IHvDeviceObj* dev, const LogSink& log, int32_t languageId)
{
    if (script.isNull()) {
        log(kCouplerAbort + kCrLf);
        return false;
    }
    EntryCheck check(languageId);
    const std::vector<ScriptTable> tables = readCouplerTables(script, check);
    if (check.tell(log, kCouplerAbort + kCrLf))
        return false;
    try {
        for (const ScriptTable& table : tables) {
            log(kCrLf + QStringLiteral("Tabelle: ") + paddedNumber(table.number, 3) + kCrLf);
            for (const ScriptRegister& entry : table.registers) {
                QString why;
                const bool verified =
                    writeVerified(dev, 0, table.number, entry.offset, entry.value, languageId, why);
                const QString line = registerLine(entry.offset, entry.value);
                if (verified) {
                    log(line + QStringLiteral("OK") + u'\t' + entry.description + kCrLf);
                    continue;
                }
                log(line + QStringLiteral("Fehler") + u'\t' + entry.description + kCrLf);
                if (!why.isEmpty())
                    log(why + u'.' + kCrLf);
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

std::optional<int> scriptTerminalType(const xml::Node& script)
{
    if (script.isNull())
        return std::nullopt;
    const xml::Node type = script.childElement(QStringLiteral("TerminalType"));
    if (type.isNull())
        return std::nullopt;
    bool ok = false;
    const int n = type.text().trimmed().toInt(&ok);
    if (!ok || n < 1 || n > 0x7FFF)
        return std::nullopt;
    return n;
}

std::vector<int> otherTypePositions(const TypeList& types, int first, int last, int type)
{
    std::vector<int> out;
    for (int i = std::max(first, 1); i <= std::min(last, 255); ++i) {
        const int32_t entry = types[static_cast<size_t>(i)];
        if (isIntelligent(entry) && (entry & 0x7FFF) != type)
            out.push_back(i);
    }
    return out;
}

std::vector<int> intelligentPositions(const TypeList& types, int first, int last)
{
    std::vector<int> out;
    for (int i = std::max(first, 1); i <= std::min(last, 255); ++i)
        if (isIntelligent(types[static_cast<size_t>(i)]))
            out.push_back(i);
    return out;
}

QString untypedScriptText(const TypeList& types, const std::vector<int>& positions, int32_t languageId)
{
    if (positions.empty())
        return lang::pick(languageId,
                          QStringLiteral("Das Script nennt keinen Klemmentyp; im Bereich ist keine intelligente Klemme."),
                          QStringLiteral("The script names no terminal type; the range holds no intelligent terminal."));
    QStringList named;
    for (const int p : positions)
        named << QStringLiteral("%1 (QT%2)").arg(p).arg(types[static_cast<size_t>(p)] & 0x7FFF);
    return lang::pick(languageId,
                      QStringLiteral("Das Script nennt keinen Klemmentyp: es wird in jede intelligente Klemme des "
                                     "Bereichs geschrieben: %1."),
                      QStringLiteral("The script names no terminal type: it is written into every intelligent "
                                     "terminal of the range: %1."))
        .arg(named.join(QStringLiteral(", ")));
}

bool fScriptInitTerminal(const xml::Node& script, IHvDeviceObj* dev, const TypeList& types, const TerminalRun& run,
                         const LogSink& log, TerminalRunOutcome* outcome)
{
    const QString abortText = terminalAbortLine();
    if (script.isNull()) {
        log(abortText);
        return false;
    }
    EntryCheck check(run.languageId);
    const std::vector<ScriptRegister> registers = readTerminalRegisters(script, check);
    if (check.tell(log, abortText))
        return false;
    // The channel whose R31 holds the code word while its registers are written.
    std::optional<std::pair<int, int>> open;
    // A clearing write of a code word that was not answered as done: the code word may stay set.
    bool codeWordMayStay = false;
    try {
        int channelRegisters = 0;
        int channelElements = 0;
        for (const xml::Node& channel : script.childElements(QStringLiteral("Channel"))) {
            ++channelElements;
            for (const xml::Node& reg : channel.childElements(QStringLiteral("Register"))) {
                ++channelRegisters;
                log(QStringLiteral("Register node read: ") + channelRegisterText(channel, reg) + kCrLf);
            }
        }

        if (run.scriptType) {
            const std::vector<int> others =
                otherTypePositions(types, run.firstPosition, run.lastPosition, *run.scriptType);
            if (!others.empty())
                log(otherTypesText(types, others, *run.scriptType, run.otherTypesKept, run.languageId) + kCrLf);
        }
        bool matched = false;
        for (int i = run.firstPosition; i <= run.lastPosition; ++i) {
            if (i < 0 || i > 255)
                throw DeviceCallFailed{};
            if (!isIntelligent(types[static_cast<size_t>(i)]))
                continue;
            if (run.scriptType && !run.otherTypesKept && (types[static_cast<size_t>(i)] & 0x7FFF) != *run.scriptType)
                continue;
            if (!matched && !run.scriptType) {
                // Said once, before the first terminal it is written into.
                log(lang::pick(run.languageId,
                               QStringLiteral("Das Script nennt keinen Klemmentyp: es wird in jede intelligente Klemme "
                                              "des Bereichs geschrieben."),
                               QStringLiteral("The script names no terminal type: it is written into every intelligent "
                                              "terminal of the range."))
                    + kCrLf);
            }
            matched = true;
            log(kCrLf + str(404, "Terminal position") + QStringLiteral(": ") + QString::number(i) + kCrLf);
            int32_t layout = 0;
            const int32_t layoutRead = readOne(dev, i, 0, family::kRegLayout, layout);
            if (layoutRead != ComErrNo) {
                // Without its layout the terminal's channels are not known: nothing is written to it.
                log(lang::pick(run.languageId,
                               QStringLiteral("R%1 nicht gelesen (%2): in diese Klemme wurde nichts geschrieben."),
                               QStringLiteral("R%1 not read (%2): nothing was written to this terminal."))
                        .arg(family::kRegLayout)
                        .arg(comErrText(layoutRead))
                    + kCrLf);
                if (!run.resumeOnIgnore)
                    throw DeviceCallFailed{};
                continue;
            }
            const int channels = (layout & 0xFF00) / 256;
            for (int c = 0; c < channels; ++c) {
                log(kCrLf + QStringLiteral("Channel: ") + QString::number(c + 1) + kCrLf);
                open = std::make_pair(i, c);
                const int32_t set = writeOne(dev, i, c, family::kRegCodeWord, run.codeWord);
                log(kCrLf + stepText(QStringLiteral("Set codeword"), set, run.languageId) + kCrLf + kCrLf);
                const RequestFate setFate = requestFate(set);
                if (setFate == RequestFate::Failed || setFate == RequestFate::NotSent) {
                    // The channel was not opened: none of its registers is written.
                    open.reset();
                    if (!run.resumeOnIgnore)
                        throw DeviceCallFailed{};
                    continue;
                }
                for (const ScriptRegister& entry : registers) {
                    QString why;
                    const bool verified = writeVerified(dev, i, c, entry.offset, entry.value, run.languageId, why);
                    const QString line = registerLine(entry.offset, entry.value);
                    if (verified) {
                        log(line + QStringLiteral("OK") + u'\t' + entry.description + kCrLf);
                        continue;
                    }
                    log(line + QStringLiteral("Ignore") + u'\t' + entry.description + kCrLf);
                    if (!why.isEmpty())
                        log(why + u'.' + kCrLf);
                    if (!run.resumeOnIgnore)
                        throw DeviceCallFailed{};
                }
                const int32_t cleared = writeOne(dev, i, c, family::kRegCodeWord, 0);
                open.reset();
                if (cleared != ComErrNo) {
                    codeWordMayStay = true;
                    if (outcome)
                        outcome->openChannels.emplace_back(i, c);
                }
                log(kCrLf + stepText(QStringLiteral("Delete codeword"), cleared, run.languageId) + kCrLf + kCrLf
                    + QString(80, u'-') + kCrLf);
            }
        }
        if (!matched)
            log(noTerminalText(run) + kCrLf);
        if (channelRegisters > 0) {
            // The run did not do all the script asks: it says what was left, and does not end as
            // if all went well.
            log(channelsNotWrittenText(channelRegisters, channelElements, run.languageId) + kCrLf);
            return false;
        }
        // A code word that may still be set is no run that went well.
        if (codeWordMayStay)
            return false;
    } catch (const DeviceCallFailed&) {
        log(abortText);
        if (open && dev) {
            // No code word stays behind in the channel the run stopped in: the closing write is sent
            // whatever became of the steps before it, and told by the same rule.
            const int32_t zero = 0;
            int32_t cleared = ComErrNotSent;
            try {
                cleared = dev->VbRegSyncWriteReq(open->first, open->second, family::kRegCodeWord, 1, &zero);
            } catch (const ComError& e) {
                cleared = e.number();
            }
            log(stepText(QStringLiteral("Delete codeword"), cleared, run.languageId) + kCrLf);
            if (cleared != ComErrNo && outcome)
                outcome->openChannels.emplace_back(open->first, open->second);
        }
        return false;
    }
    return true;
}

QString stepText(const QString& step, int32_t code, int32_t languageId)
{
    return code == ComErrNo ? step : writeProblem(languageId, step, code, comErrText(code));
}

QString stationStateText(const TerminalRunOutcome* outcome, int32_t protectionCode, int32_t languageId)
{
    QStringList open;
    if (outcome) {
        for (const auto& [position, channel] : outcome->openChannels)
            open << lang::pick(languageId, QStringLiteral("Klemme %1 Kanal %2"), QStringLiteral("terminal %1 channel %2"))
                        .arg(position)
                        .arg(channel + 1);
    }
    if (open.isEmpty() && protectionCode == ComErrNo)
        return lang::pick(languageId,
                          QStringLiteral("Zustand der Station: Schreibschutz gesetzt, kein Codewort bleibt gesetzt."),
                          QStringLiteral("State of the station: write protection set, no code word left set."));
    QStringList parts;
    if (protectionCode != ComErrNo)
        parts << lang::pick(languageId, QStringLiteral("der Schreibschutz ist vielleicht nicht gesetzt"),
                            QStringLiteral("the write protection may not be set"));
    if (!open.isEmpty())
        parts << lang::pick(languageId, QStringLiteral("das Codewort ist vielleicht noch gesetzt (R32..R63 beschreibbar) in: %1"),
                            QStringLiteral("the code word may still be set (R32..R63 writable) in: %1"))
                     .arg(open.join(QStringLiteral(", ")));
    return lang::pick(languageId, QStringLiteral("Zustand der Station: %1; erst ein Lesen, wenn sie wieder antwortet, "
                                                 "zeigt, was gilt."),
                      QStringLiteral("State of the station: %1; only a read once it answers again shows what holds."))
        .arg(parts.join(QStringLiteral("; ")));
}

} // namespace tvk::tools::scripts
