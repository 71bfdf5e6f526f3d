/*
 * Builds the descriptions that serial views share: plain data for the form and for the register
 * layout, with nothing kept between calls. basicSerialForm fills in the frames through setFrames,
 * while the caller supplies the feature boxes and the tab text.
 */
#include "views/term/serialcomm/BasicSerialForm.h"

namespace tvk::term::serial {

SerialForm basicSerialForm(std::vector<Feature> features, const QString& tab1German, int tab1EnglishId)
{
    SerialForm f;
    f.optionArray = QStringLiteral("opt6551Frame");
    setFrames(f, QStringLiteral("QT6551_Frame"));
    f.baudOptions = {0, 1, 2, 3, 4, 5, 6};
    f.lengthOptions = lengthOptions(LengthRule::Basic);
    // The parameter is passed by value, so the move empties only this function's own copy.
    f.features = std::move(features);
    f.tab1German = tab1German;
    f.tab1EnglishId = tab1EnglishId;
    return f;
}

void setFrames(SerialForm& f, const QString& array)
{
    f.lengthFrame = {array, 0};
    f.featureFrame = {array, 1};
    f.baudFrame = {array, 2};
    f.dataFrame = {array, 3};
    f.stopFrame = {array, 4};
}

std::vector<Feature> nineFeatures(const char* box0German, int box0EnglishId, const char* box0English)
{
    // Boxes 1 to 8 have either an English text id or, with id 0, the English text itself; box 0
    // takes both from the caller.
    return {
        {0, box0German, box0EnglishId, box0English},
        {1, "Alternatives Ausgabeformat", 2961, ""},
        {2, "Statusbyte einen Zyklus später", 2998, ""},
        {3, "XON/XOFF beim Senden der Daten", 2995, ""},
        {4, "XON/XOFF beim Empfang der Daten", 2996, ""},
        {5, "Kontinuierliches Senden der FIFO Daten", 3441, ""},
        {6, "Erweitertes Prozessdateninterface", 0, "Extended process data interface"},
        {7, "Transferratenoptimierung", 0, "Transfer rate optimization"},
        {8, "Punkt zu Punkt Verbindung (RS422)", 0, "Point to point connection (RS422)"},
    };
}

SerialLayout basicLayout(std::vector<BoxBit> features)
{
    return {0x7, {0, 1, 2, 3, 4, 5, 6}, 1, std::move(features), LengthRule::Basic};
}

} // namespace tvk::term::serial
