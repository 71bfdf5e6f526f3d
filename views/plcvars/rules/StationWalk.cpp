/*
 * Flattens the station document into grid rows with nested loops over devices, channels and
 * variables. Each inner loop is bounded twice, by a count derived from the terminal name and by
 * the elements present. The channel count and family digit live outside the device loop, so the
 * order of the devices matters: a name without a usable digit works with the values left by an
 * earlier one. Name and comment cells stay empty, which is the state generateNames fills.
 */
#include "views/plcvars/rules/StationWalk.h"

namespace tvk::plcvars {

namespace {

// The digit at a 0-based index of the name, or -1.
int digitAt(const QString& name, int index)
{
    if (index >= name.size() || !name.at(index).isDigit())
        return -1;
    return name.at(index).digitValue();
}

// Channels of a terminal; -1 when the name gives no number.
int channelCount(const QString& name)
{
    // Full names are compared first because their digit would mislead: the 6th character of
    // QT3976-0000 is 6, not 1, and that of QV25x2-0000 is 2, not 16.
    if (name == QLatin1String("QT3976-0000"))
        return 1;
    if (name == QLatin1String("QV25x2-0000") || name == QLatin1String("QV15x2-0000"))
        return 16;
    if (name == QLatin1String("QV25x4-0000") || name == QLatin1String("QV15x4-0000"))
        return 32;
    if (name == QLatin1String("QV25x8-0000") || name == QLatin1String("QV15x8-0000"))
        return 64;
    return digitAt(name, 5);
}

int variableCount(const QString& name, int family)
{
    // These names must be tested before the family, since QT3976-0000 has family 3 and would
    // otherwise get 4.
    if (name == QLatin1String("QT5801-0000") || name == QLatin1String("QT5871-0000"))
        return 8;
    if (name == QLatin1String("QT3976-0000"))
        return 7;
    return family == 3 || family == 4 ? 4 : 1;
}

bool isCoupler(const xml::Node& device)
{
    // A missing or unreadable Pos does not count as 0, so such a device is walked as a terminal.
    bool ok = false;
    const int pos = device.attribute(QStringLiteral("Pos")).trimmed().toInt(&ok);
    return ok && pos == 0;
}

} // namespace

bool isListedVariable(const QString& name)
{
    return name == QLatin1String("Output") || name == QLatin1String("Data Out") || name == QLatin1String("Input")
           || name == QLatin1String("Data In");
}

PlcRows readStationRows(const xml::Document& document, int language)
{
    PlcRows rows;
    const xml::Node station = document.documentElement();
    if (station.isNull() || station.nodeName() != QLatin1String("Station"))
        return rows;
    const xml::NodeList devicesElements = station.childElements(QStringLiteral("Devices"));
    if (devicesElements.empty())
        return rows;
    int channels = 0;
    int family = 0;
    // With several Devices elements the last one is used; the check above ensures that there is
    // one.
    for (const xml::Node& device : devicesElements.back().childElements(QStringLiteral("Device"))) {
        // Skipped before the counts are read, so the coupler's name cannot pass its digits on to
        // the first terminal.
        if (isCoupler(device))
            continue;
        const QString name = device.attribute(QStringLiteral("Name"));
        // 0 is a valid count and replaces the old one; only -1 keeps it.
        if (const int c = channelCount(name); c >= 0)
            channels = c;
        if (const int f = digitAt(name, 2); f >= 0)
            family = f;
        const QString position = QStringLiteral("Pos ") + device.attribute(QStringLiteral("Pos"));
        const xml::NodeList channelElements =
            device.childElement(QStringLiteral("ProcessData")).childElements(QStringLiteral("Channel"));
        const int variables = variableCount(name, family);
        for (int c = 0; c < channels && c < static_cast<int>(channelElements.size()); ++c) {
            const xml::Node& channel = channelElements[static_cast<size_t>(c)];
            QString channelText;
            if (isKnownLanguage(language)) {
                bool ok = false;
                const int number = channel.attribute(QStringLiteral("Number")).trimmed().toInt(&ok);
                // The document numbers channels from 0, so "0" is shown as "1". An unreadable
                // Number leaves the cell empty but keeps the row.
                if (ok)
                    channelText = QString::number(number + 1);
            }
            const xml::NodeList variableElements = channel.childElements(QStringLiteral("Variable"));
            for (int v = 0; v < variables && v < static_cast<int>(variableElements.size()); ++v) {
                const xml::Node& variable = variableElements[static_cast<size_t>(v)];
                const QString variableName = variable.attribute(QStringLiteral("Name"));
                // A variable with another name still uses up one of the places: with a count of 1,
                // only the first element is ever looked at.
                if (!isListedVariable(variableName))
                    continue;
                PlcRow row;
                row[ColPosition] = position;
                row[ColTerminal] = name;
                row[ColChannel] = channelText;
                row[ColKind] = variableName;
                row[ColType] = variable.attribute(QStringLiteral("Type"));
                row[ColAddress] = variable.attribute(QStringLiteral("Offset"));
                rows.push_back(row);
            }
        }
    }
    return rows;
}

} // namespace tvk::plcvars
