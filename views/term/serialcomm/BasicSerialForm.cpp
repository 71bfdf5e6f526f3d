#include "views/term/serialcomm/BasicSerialForm.h"

namespace tvk::term::serial {

SerialForm basicSerialForm(std::vector<Feature> features, const QString& tab1German, int tab1EnglishId)
{
    SerialForm f;
    f.optionArray = QStringLiteral("opt6551Frame");
    const QString frames = QStringLiteral("QT6551_Frame");
    f.lengthFrame = {frames, 0};
    f.featureFrame = {frames, 1};
    f.baudFrame = {frames, 2};
    f.dataFrame = {frames, 3};
    f.stopFrame = {frames, 4};
    f.baudOptions = {0, 1, 2, 3, 4, 5, 6};
    f.lengthOptions = lengthOptions(LengthRule::Basic);
    f.features = std::move(features);
    f.tab1German = tab1German;
    f.tab1EnglishId = tab1EnglishId;
    return f;
}

SerialLayout basicLayout(std::vector<BoxBit> features)
{
    return {0x7, {0, 1, 2, 3, 4, 5, 6}, 1, std::move(features), LengthRule::Basic};
}

} // namespace tvk::term::serial
