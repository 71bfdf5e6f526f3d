/*
 * Turns the grid's rows into a duplicate report, generated names and declaration text, with
 * wording chosen by language. The functions keep no state between calls: the rows come in as an
 * argument, and generateNames is the one that changes them. duplicateReport runs appendPairs
 * twice, once keyed on address and kind and once on name, then joins the results. declarationText
 * strings together what declarationLine gives for each row and takes names as they stand, so
 * generateNames has to run first where names are still empty.
 */
#include "views/plcvars/rules/PlcTable.h"

#include <algorithm>
#include <optional>

#include <QHash>

namespace tvk::plcvars {

namespace {

const QLatin1String kCrLf("\r\n");
const QLatin1Char kTab('\t');

struct HeaderRow {
    const char* german;
    const char* english;
    int widthTwips;
};

// Indexed by the Column values, so the order here must follow that enum. The strings are UTF-8
// bytes (\xc3\xa4 is one "ä"), which is why columnHeader reads them with fromUtf8.
const HeaderRow kHeaders[ColumnCount] = {
    {"Position", "Position", 900},
    {"Busklemme", "Busterminal", 1500},
    {"Kanal", "Channel", 1050},
    {"Kanalart", "Channeltype", 1180},
    {"Bitl\xc3\xa4nge", "Bitsize", 900},
    {"Adresse", "Address", 900},
    {"Variabelname", "Variablename", 1850},
    {"Kommentar", "Comment", 5000},
};

// "I" for the input kinds, "Q" for the output kinds, else "M". The declaration also takes the
// whole kind word in capitals or small letters; the generated names only the spelling of the grid.
QString nameDirection(const QString& kind)
{
    if (kind == QLatin1String("Output") || kind == QLatin1String("Data Out"))
        return QStringLiteral("Q");
    if (kind == QLatin1String("Input") || kind == QLatin1String("Data In"))
        return QStringLiteral("I");
    return QStringLiteral("M");
}

QString declarationDirection(const QString& kind)
{
    // Exact spellings only. A kind typed as "OUTPUT" is declared with Q here, while nameDirection
    // gives M for the same cell.
    for (const char* k : {"Output", "OUTPUT", "output", "Data Out"}) {
        if (kind == QLatin1String(k))
            return QStringLiteral("Q");
    }
    for (const char* k : {"Input", "INPUT", "input", "Data In"}) {
        if (kind == QLatin1String(k))
            return QStringLiteral("I");
    }
    return QStringLiteral("M");
}

// The pairs of rows that share a key, in the order of the old row-by-row comparison: for each row
// i, every other row j of its group, ascending. Rows without a key (nullopt) pair with nothing.
// At most maxPairs pairs are written; the return is the number of all pairs.
template <class KeyOf>
qint64 appendPairs(QString& list, const PlcRows& rows, KeyOf keyOf, int maxPairs)
{
    QHash<QString, int> groupOf;
    std::vector<std::vector<int>> members;
    // -1 marks a row without a key; the listing loop below skips it.
    std::vector<int> rowGroup(rows.size(), -1);
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::optional<QString> key = keyOf(rows[i]);
        if (!key)
            continue;
        auto it = groupOf.find(*key);
        if (it == groupOf.end()) {
            // The hash stores an index into members, and rows are visited in ascending order, so
            // each group's row list is already sorted.
            it = groupOf.insert(*key, static_cast<int>(members.size()));
            members.emplace_back();
        }
        members[static_cast<size_t>(*it)].push_back(static_cast<int>(i));
        rowGroup[i] = *it;
    }
    qint64 pairs = 0;
    // A group of n rows has n × (n - 1) ordered pairs. Counting from the sizes keeps the total
    // right when the list is cut, and 64 bits are needed: 50000 rows with one key give 2499950000
    // pairs, more than an int holds.
    for (const std::vector<int>& group : members)
        pairs += static_cast<qint64>(group.size()) * static_cast<qint64>(group.size() - 1);
    qint64 written = 0;
    // Walking rows instead of groups keeps the report in row order: keys A, B, A, B give 1-->3,
    // 2-->4, 3-->1, 4-->2.
    for (size_t i = 0; i < rows.size() && written < maxPairs; ++i) {
        if (rowGroup[i] < 0)
            continue;
        for (int j : members[static_cast<size_t>(rowGroup[i])]) {
            if (j == static_cast<int>(i))
                continue;
            // The outer condition is tested only between rows, so a large group has to stop at the
            // limit here as well.
            if (written == maxPairs)
                break;
            list += QStringLiteral("  %1-->%2").arg(i + 1).arg(j + 1);
            ++written;
        }
    }
    // What the caller gets is the number of pairs left out of the list: three rows with one key
    // make 6 pairs, and with maxPairs 4 the result is 2.
    return pairs - written;
}

// A key of two cells that no pair of other cells gives.
QString pairKey(const QString& a, const QString& b)
{
    // The length of the first cell keeps the border between the two: "a" with "bc" gives "1:abc",
    // "ab" with "c" gives "2:abc". Without it both would be "abc" and count as duplicates.
    return QString::number(a.size()) + QLatin1Char(':') + a + b;
}

} // namespace

int languageOfText(const QString& text)
{
    // Blanks around the number are accepted. An empty text, other text or a number too large for
    // an int gives German, but a readable number such as 7 is returned as it is and is then an
    // unknown language.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : kGerman;
}

int languageOfDWord(uint32_t value)
{
    // The high 16 bits are dropped before the sign is taken: 0x00010001 gives 1 and 0x0000FFFF
    // gives -1.
    return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFFu));
}

LanguageTexts textsFor(int language)
{
    LanguageTexts t;
    if (language == kGerman) {
        t.doubleAddress = QStringLiteral("Doppelte Adressen in den Zeilen: ");
        t.doubleName = QStringLiteral("Doppelte Variablen in den Zeilen: ");
        t.menuAdd = QStringLiteral("Globale Variable hinzuf\u00fcgen");
        t.menuGenerate = QStringLiteral("Globale Variable generieren");
        t.addRow = QStringLiteral("Leere Zeile hinzuf\u00fcgen");
        t.menuDelete = QStringLiteral("Letzte Zeile l\u00f6schen");
        t.noComment = QStringLiteral("Kein Info");
        t.morePairs = QStringLiteral("... und %1 weitere Paare");
    } else if (language == kEnglish) {
        t.doubleAddress = QStringLiteral("Double address in the rows: ");
        t.doubleName = QStringLiteral("Double variable in the rows: ");
        t.menuAdd = QStringLiteral("Add Global Variable");
        t.menuGenerate = QStringLiteral("Generate Globale Variable");
        t.addRow = QStringLiteral("Add Row");
        t.menuDelete = QStringLiteral("Delete Final Row");
        t.noComment = QStringLiteral("No Info");
        t.morePairs = QStringLiteral("... and %1 more pairs");
    } else {
        // Even an unknown language needs the "%1" here, because duplicateReport puts the count of
        // unlisted pairs into this text with arg.
        t.morePairs = QStringLiteral("+%1");
    }
    return t;
}

QString columnHeader(int column, int language)
{
    if (column < 0 || column >= ColumnCount)
        return {};
    return QString::fromUtf8(language == kEnglish ? kHeaders[column].english : kHeaders[column].german);
}

int columnWidthTwips(int column)
{
    return column < 0 || column >= ColumnCount ? 0 : kHeaders[column].widthTwips;
}

QString duplicateReport(const PlcRows& rows, const LanguageTexts& texts, int maxPairs)
{
    // A negative limit counts as 0: no pair is listed, but the pairs are still counted for the
    // last line.
    maxPairs = std::max(maxPairs, 0);
    const auto withMore = [&texts](QString list, qint64 more) {
        if (more > 0)
            list += kCrLf + texts.morePairs.arg(more);
        return list;
    };
    QString addresses;
    // An empty address still forms a key, so two rows of the same kind without an address are
    // reported; empty names, in contrast, give no key.
    const qint64 moreAddresses = appendPairs(
        addresses, rows,
        [](const PlcRow& r) { return std::optional<QString>(pairKey(r[ColAddress], r[ColKind])); }, maxPairs);
    QString names;
    const qint64 moreNames = appendPairs(
        names, rows,
        [](const PlcRow& r) { return r[ColName].isEmpty() ? std::nullopt : std::optional<QString>(r[ColName]); },
        maxPairs);
    // Both tests are needed: with a limit of 0 the list is empty although duplicates exist, and
    // the message then consists of the prefix and the count line.
    const QString addressMessage =
        addresses.isEmpty() && moreAddresses == 0 ? QString() : withMore(texts.doubleAddress + addresses, moreAddresses);
    const QString nameMessage = names.isEmpty() && moreNames == 0 ? QString() : withMore(texts.doubleName + names, moreNames);
    if (nameMessage.isEmpty())
        return addressMessage;
    if (addressMessage.isEmpty())
        return nameMessage;
    return nameMessage + kCrLf + addressMessage;
}

void generateNames(PlcRows& rows, int language)
{
    if (!isKnownLanguage(language))
        return;
    const QString noComment = textsFor(language).noComment;
    QString prefix;   // carried over a row whose type gives none
    for (PlcRow& row : rows) {
        // The prefix is updated even for a row that keeps its own name, since a later row of
        // another type, such as "INT32", takes over the last prefix. Before the first known type
        // it is empty.
        const QString& type = row[ColType];
        if (type == QLatin1String("BIT"))
            prefix = QStringLiteral("b");
        else if (type == QLatin1String("UINT8") || type == QLatin1String("INT16"))
            prefix = QStringLiteral("i");
        // mid(4, 6) skips "Pos " and takes up to six characters of the number. "Pos 3",
        // "QT3976-0000", "Input", channel 1 and type INT16 give "iPos3QT3976ICh1".
        const QString name = prefix + QStringLiteral("Pos") + row[ColPosition].mid(4, 6) + row[ColTerminal].left(6)
                             + nameDirection(row[ColKind]) + QStringLiteral("Ch") + row[ColChannel];
        if (row[ColName].isEmpty())
            row[ColName] = name;
        if (row[ColComment].isEmpty())
            row[ColComment] = noComment;
    }
}

bool isDeclarableType(const QString& type)
{
    // Each type accepted here needs its own branch in declarationLine; without one, the line would
    // be written as live with no size letter and no PLC type. declarableTypesText names the same
    // three to the user.
    return type == QLatin1String("BIT") || type == QLatin1String("UINT8") || type == QLatin1String("INT16");
}

QString declarableTypesText(int language)
{
    return language == kEnglish ? QStringLiteral("BIT, UINT8 or INT16") : QStringLiteral("BIT, UINT8 oder INT16");
}

namespace {

// A text put inside a comment "(* ... *)": the marks that would end the comment or open another
// are broken apart, so that no text of a row becomes a live declaration.
QString inComment(const QString& text)
{
    // The inserted blank cannot form a new mark, so one pass for each is enough: "(*)" becomes "(*
    // )" and then "( * )".
    QString t = text;
    t.replace(QStringLiteral("*)"), QStringLiteral("* )"));
    t.replace(QStringLiteral("(*"), QStringLiteral("( *"));
    return t;
}

} // namespace

QString declarationLine(const PlcRow& row, int language)
{
    const QString& type = row[ColType];
    QString size;
    QString plcType;
    QString address = row[ColAddress];
    const bool declarable = isDeclarableType(type);
    // A bit keeps its full address: "5.3" on an output becomes "AT%QX5.3", while UINT8 gives
    // "AT%QB5" from the same cell.
    if (type == QLatin1String("BIT")) {
        size = QStringLiteral("X");
        plcType = QStringLiteral("BOOL");
    } else if (type == QLatin1String("UINT8")) {
        // A byte is addressed by its register alone: both bytes of a register share it.
        size = QStringLiteral("B");
        plcType = QStringLiteral("BYTE");
        address = address.section(QLatin1Char('.'), 0, 0);
    } else if (type == QLatin1String("INT16")) {
        size = QStringLiteral("W");
        plcType = QStringLiteral("INT");
        // Cuts at the first dot: "2.0" on an input gives "AT%IW2". An address without a dot stays
        // whole.
        address = address.section(QLatin1Char('.'), 0, 0);
    }
    const QString& name = row[ColName];
    const QString located = QStringLiteral("  AT%") + declarationDirection(row[ColKind]) + size + address;
    // Cell texts pass through inComment one by one, so the outer marks stay intact: "(*Pos 3:
    // QT3976-Channel1-No Info *)".
    const QString comment = QStringLiteral("(*") + inComment(row[ColPosition]) + QStringLiteral(": ")
                            + inComment(row[ColTerminal].left(6)) + QStringLiteral("-Channel") + inComment(row[ColChannel])
                            + QLatin1Char('-') + inComment(row[ColComment]) + QStringLiteral(" *)");
    if (!declarable) {
        // The row as a comment: the PLC reads the other declarations, the reader sees this one and why.
        const QString why = language == kEnglish
                                ? QStringLiteral("\"%1\" has no PLC type (%2)").arg(inComment(type), declarableTypesText(language))
                                : QStringLiteral("\"%1\" hat keinen SPS-Typ (%2)").arg(inComment(type), declarableTypesText(language));
        // The row's usual comment follows after the closing mark, not inside it, so comments never
        // nest. It is not passed through inComment again, which would break its own marks.
        return kTab + QStringLiteral("(* ") + inComment(name) + kTab + inComment(located) + kTab + QStringLiteral(" : ") + why
               + QStringLiteral(" *)") + kTab + comment + kCrLf;
    }
    QString line = kTab + name + kTab;
    // The extra tabs here and for INT below only line up the columns; they depend on the length of
    // the name and do not change the declaration.
    if (name.size() < 7)
        line += kTab;
    line += located + kTab + QStringLiteral(" : ") + plcType + QLatin1Char(';') + kTab;
    if (name.size() >= 7 && plcType == QLatin1String("INT"))
        line += kTab;
    return line + comment + kCrLf;
}

QString declarationText(const PlcRows& rows, int language)
{
    QString lines;
    for (const PlcRow& row : rows)
        lines += declarationLine(row, language);
    // Each line already ends in CR LF, so the one added after them leaves an empty line before
    // END_VAR. No line end follows END_VAR; for the saved file, the rules in DeclarationFile.h add
    // it.
    return QStringLiteral("VAR_GLOBAL") + kCrLf + kCrLf + lines + kCrLf + QStringLiteral("END_VAR");
}

} // namespace tvk::plcvars
