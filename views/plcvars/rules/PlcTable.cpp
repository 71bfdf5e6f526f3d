#include "views/plcvars/rules/PlcTable.h"

namespace tvk::plcvars {

namespace {

const QLatin1String kCrLf("\r\n");
const QLatin1Char kTab('\t');

struct HeaderRow {
    const char* german;
    const char* english;
    int widthTwips;
};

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

void appendPairs(QString& list, const PlcRows& rows, bool (*same)(const PlcRow&, const PlcRow&))
{
    const int n = static_cast<int>(rows.size());
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (i != j && same(rows[static_cast<size_t>(i)], rows[static_cast<size_t>(j)]))
                list += QStringLiteral("  %1-->%2").arg(i + 1).arg(j + 1);
        }
    }
}

} // namespace

int languageOfText(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : kGerman;
}

int languageOfDWord(uint32_t value)
{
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
    } else if (language == kEnglish) {
        t.doubleAddress = QStringLiteral("Double address in the rows: ");
        t.doubleName = QStringLiteral("Double variable in the rows: ");
        t.menuAdd = QStringLiteral("Add Global Variable");
        t.menuGenerate = QStringLiteral("Generate Globale Variable");
        t.addRow = QStringLiteral("Add Row");
        t.menuDelete = QStringLiteral("Delete Final Row");
        t.noComment = QStringLiteral("No Info");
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

QString duplicateReport(const PlcRows& rows, const LanguageTexts& texts)
{
    QString addresses;
    appendPairs(addresses, rows, [](const PlcRow& a, const PlcRow& b) {
        return a[ColAddress] == b[ColAddress] && a[ColKind] == b[ColKind];
    });
    QString names;
    appendPairs(names, rows, [](const PlcRow& a, const PlcRow& b) {
        return !a[ColName].isEmpty() && a[ColName] == b[ColName];
    });
    const QString addressMessage = addresses.isEmpty() ? QString() : texts.doubleAddress + addresses;
    const QString nameMessage = names.isEmpty() ? QString() : texts.doubleName + names;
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
        const QString& type = row[ColType];
        if (type == QLatin1String("BIT"))
            prefix = QStringLiteral("b");
        else if (type == QLatin1String("UINT8") || type == QLatin1String("INT16"))
            prefix = QStringLiteral("i");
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
    return type == QLatin1String("BIT") || type == QLatin1String("UINT8") || type == QLatin1String("INT16");
}

QString declarationLine(const PlcRow& row)
{
    const QString& type = row[ColType];
    QString size;
    QString plcType;
    QString address = row[ColAddress];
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
        address = address.section(QLatin1Char('.'), 0, 0);
    } else {
        return {};
    }
    const QString& name = row[ColName];
    const QString located = QStringLiteral("  AT%") + declarationDirection(row[ColKind]) + size + address;
    const QString comment = QStringLiteral("(*") + row[ColPosition] + QStringLiteral(": ") + row[ColTerminal].left(6)
                            + QStringLiteral("-Channel") + row[ColChannel] + QLatin1Char('-') + row[ColComment]
                            + QStringLiteral(" *)");
    QString line = kTab + name + kTab;
    if (name.size() < 7)
        line += kTab;
    line += located + kTab + QStringLiteral(" : ") + plcType + QLatin1Char(';') + kTab;
    if (name.size() >= 7 && plcType == QLatin1String("INT"))
        line += kTab;
    return line + comment + kCrLf;
}

QString declarationText(const PlcRows& rows)
{
    QString lines;
    for (const PlcRow& row : rows)
        lines += declarationLine(row);
    return QStringLiteral("VAR_GLOBAL") + kCrLf + kCrLf + lines + kCrLf + QStringLiteral("END_VAR");
}

} // namespace tvk::plcvars
