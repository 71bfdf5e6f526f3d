/*
 * Reads a device's variables row by row, shows them in the list and lets the first seven be edited
 * and saved. m_nValues keeps what the device is known to hold, with -1 for unknown; showValue
 * draws the list from it and lstViewVariables_ItemClick loads the editor from it. Slider and box
 * then follow each other without touching it, until a save. A new address has to be read first,
 * then row 0 selected, then loaded, since the loading needs the value read and the slider's
 * handler asks for the selected row.
 */
#include "views/dali/subviews/Variables.h"

#include <cmath>
#include <QLocale>
#include <QSignalBlocker>

#include "platform/forms/BusyControls.h"
#include "views/dali/protocol/DaliProtocol.h"
#include "views/dali/protocol/DaliStrings.h"
#include "views/dali/protocol/DaliTexts.h"

namespace tvk::dali {

namespace {

struct VariableRow {
    const char* key;
    int textId;
    int query;
};
// The position is the row number in m_nValues, in the list, in the kFadeRate to kVersion constants
// and, for the first seven, in kEdit, so a row cannot be moved here alone. The random address's
// query is not taken from here, as readRow asks for its three bytes itself.
constexpr VariableRow kTable[configVariables::kRows] = {
    {"ACTUAL DIM LEVEL", 5052, cmd::QueryActualLevel},   {"POWER ON LEVEL", 5053, cmd::QueryPowerOnLevel},
    {"SYSTEM FAILURE LEVEL", 5054, cmd::QuerySystemFailureLevel}, {"MIN LEVEL", 5055, cmd::QueryMinLevel},
    {"MAX LEVEL", 5056, cmd::QueryMaxLevel},             {"FADE RADE", 5057, cmd::QueryFadeTimeRate},
    {"FADE TIME", 5058, cmd::QueryFadeTimeRate},         {"RANDOM ADDRESS", 5059, cmd::QueryRandomH},
    {"STATUS INFORMATION", 5060, cmd::QueryStatus},      {"VERSION NUMBER", 5061, 151},
    {"DEVICE TYPE", 5137, 153},                          {"PHYSICAL MIN LEVEL", 5062, 154}};

// How the editable rows 0..6 are edited and stored.
struct EditRow {
    int min, max, smallStep, largeStep, ticks;
    const char* unit;
    const char* subUnit;
    int caret;
    int store;   // the command after the DTR; direct arc power (no DTR) for the actual level
};
constexpr EditRow kEdit[7] = {
    {0, 255, 1, 25, 10, "[0...255]", "[0%...100%]", 3, cmd::DirectArcPower},
    {0, 255, 1, 25, 10, "[0...255]", "[0%...100%]", 3, cmd::StoreDtrAsPowerOn},
    {0, 255, 1, 25, 10, "[0...255]", "[0%...100%]", 3, cmd::StoreDtrAsSystemFailure},
    {0, 255, 1, 25, 10, "[0...255]", "[0%...100%]", 3, cmd::StoreDtrAsMin},
    {0, 255, 1, 25, 10, "[0...255]", "[0%...100%]", 3, cmd::StoreDtrAsMax},
    {1, 15, 1, 3, 3, "[1...15]", "[Steps/s]", 2, cmd::StoreDtrAsFadeRate},
    {0, 15, 1, 2, 2, "[0...15]", "[s]", 2, cmd::StoreDtrAsFadeTime}};
constexpr int kFadeRate = 5;
constexpr int kFadeTime = 6;
constexpr int kRandom = 7;
constexpr int kStatusRow = 8;
constexpr int kVersion = 9;

// Rounds to tenths and drops a zero after the decimal point: 357.796 gives 357.8, while 253 is
// first written 253.0 and then cut to 253. The point is the locale's, so a decimal comma is cut
// the same way.
QString oneDecimal(double value)
{
    const double rounded = std::nearbyint(value * 10.0) / 10.0;   // a half to the even neighbour
    QString text = QLocale().toString(rounded, 'f', 1);
    const QChar point = QLocale().decimalPoint().at(0);
    if (text.endsWith(QLatin1Char('0')) && text.contains(point)) {
        text.chop(1);
        if (text.endsWith(point))
            text.chop(1);
    }
    return text;
}

// The level column: the percentage and " %", or "MASK" alone from 255 on.
QString levelColumn(int value)
{
    const QString text = LevelToPercentText(static_cast<int16_t>(std::min(value, 255)));
    return value < 255 ? text + QStringLiteral(" %") : text;
}

QStringList variableRows()
{
    QStringList rows;
    for (const VariableRow& r : kTable)
        rows << daliText(r.textId).toUpper();
    return rows;
}

} // namespace

// Steps per second as 506 divided by the root of 2 to the code: code 1 gives 357.8, code 4 gives
// 126.5 and code 15 gives 2.8. Code 0 has no rate here and gives an empty text.
QString FadeRateText(int32_t code)
{
    if (code < 1 || code > 15)
        return {};
    return oneDecimal(506.0 / std::sqrt(std::pow(2.0, code)));
}

// Seconds as half the root of 2 to the code, so two codes more double the time: 0 gives 0.5, 1
// gives 0.7, 2 gives 1 and 15 gives 90.5.
QString FadeTimeText(int32_t code)
{
    if (code < 0 || code > 15)
        return {};
    return oneDecimal(0.5 * std::sqrt(std::pow(2.0, code)));
}

QString configVariables::keyOf(int row)
{
    return row >= 0 && row < kRows ? QString::fromLatin1(kTable[row].key) : QString();
}

configVariables::configVariables(QWidget* parent)
    : ValueListPage("lstViewVariables", variableRows(), 5064, "btnSaveVariable", parent)
{
    lblCaption->setText(daliText(5051) + QLatin1Char(':'));
    prgState->setRange(0, kRows);
    m_valueBox->setCaption([this] {
        const int row = selectedRow();
        return row >= 0 && row < kRows ? daliText(kTable[row].textId) : lblCaption->text();
    });
    m_valueBox->setCompanions(sliValue, {lblValueSub});
    for (int row = 0; row < kRows; ++row)
        m_list->topLevelItem(row)->setData(0, Qt::UserRole, keyOf(row));
    m_valueBox->setOnRefused([this] { showHeld(); });
    connect(sliValue, &QSlider::valueChanged, this, [this] { sliValue_Change(); });
    connect(txtValue, &QLineEdit::textChanged, this, [this] { txtValue_Change(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveVariable_Click(); });
    connect(btnRefreshList, &QPushButton::clicked, this, [this] { addressChanged(); });
}

void configVariables::addressChanged()
{
    ReadVariables();
    selectRow(0);
    lstViewVariables_ItemClick(0);
}

QString configVariables::converted(int row, int value)
{
    if (row == kFadeRate)
        return FadeRateText(value);
    if (row == kFadeTime)
        return FadeTimeText(value);
    return LevelToPercentText(static_cast<int16_t>(value));
}

void configVariables::ReadVariables()
{
    forms::BusyControls busy(readControls());
    prgState->setValue(0);
    blankRows();
    letEventsRun();
    beginRead();
    // Silence does not end the loop: readRow still runs for each row left and, while the station
    // is silent, marks its value unknown, so no number of the device read before stays behind.
    for (int row = 0; row < kRows; ++row) {
        prgState->setValue(row + 1);
        letEventsRun();
        readRow(row);
    }
    prgState->setValue(0);
    fitColumns();
    busy.release();
}

void configVariables::readRow(int row)
{
    int32_t& stored = m_nValues[static_cast<size_t>(row)];
    int answer = 0;
    if (row == kRandom) {
        int h = 0, m = 0, l = 0;
        const bool gotH = query(cmd::QueryRandomH, h);
        const bool gotM = query(cmd::QueryRandomM, m);
        const bool gotL = query(cmd::QueryRandomL, l);
        // Three bytes make one 24-bit number: 18, 52 and 86 give 18 * 65536 + 52 * 256 + 86 =
        // 1193046. One byte missing makes the whole address unknown.
        stored = gotH && gotM && gotL ? h * 65536 + m * 256 + l : -1;
        if (!silent())   // not read: the station does not answer, the row stays blank
            showValue(row);
        return;
    }
    // For the two fade rows the same answer carries both codes: 116 (0x74) gives rate 4 from the
    // low half and time 7 from the high half, 112 / 16.
    const bool got = query(kTable[row].query, answer);
    if (silent()) {
        stored = -1;   // not read: the row stays blank, its value unknown
        return;
    }
    // No answer of the device: its value is unknown, offered to no edit or save, and shown as no
    // value (never as the 0 of a level or a fade time).
    if (!got)
        stored = -1;
    else if (row == kFadeRate)
        stored = answer & 0x0F;
    else if (row == kFadeTime)
        stored = (answer & 0xF0) / 16;
    else
        stored = answer;
    showValue(row);
}

void configVariables::showValue(int row)
{
    const int32_t stored = m_nValues[static_cast<size_t>(row)];
    if (stored < 0) {
        if (row == kRandom)
            setRowTexts(row, QStringLiteral("?"), QStringLiteral("?? ?? ??"));
        else if (row == kStatusRow)
            setRowTexts(row, QStringLiteral("???? ????"), QStringLiteral(" "));
        else if (row == kVersion)
            setRowTexts(row, QStringLiteral("V?.?"), QStringLiteral(" "));
        else if (row == kFadeRate)
            setRowTexts(row, QStringLiteral("?"), QStringLiteral(" Steps/s"));
        else if (row == kFadeTime)
            setRowTexts(row, QStringLiteral("?"), QStringLiteral("? s"));
        else if (row == 10)
            setRowTexts(row, QStringLiteral("?"), QStringLiteral(" "));
        else
            setRowTexts(row, QStringLiteral("?"), QStringLiteral("? %"));
        return;
    }
    switch (row) {
    case kRandom:
        setRowTexts(row, QString::number(stored),
                    fByteToHex2(stored >> 16) + QLatin1Char(' ') + fByteToHex2((stored >> 8) & 0xFF) + QLatin1Char(' ')
                        + fByteToHex2(stored & 0xFF));
        break;
    case kFadeRate:
        setRowTexts(row, QString::number(stored), FadeRateText(stored) + QStringLiteral(" Steps/s"));
        break;
    case kFadeTime:
        setRowTexts(row, QString::number(stored), FadeTimeText(stored) + QStringLiteral(" s"));
        break;
    case kStatusRow:
        setRowTexts(row, fByteToBin(stored), QStringLiteral(" "));
        break;
    case kVersion:
        // High half before the point, low half after it: 21 (0x15) shows 1.5.
        setRowTexts(row, QStringLiteral("%1.%2").arg(stored >> 4).arg(stored & 0x0F), QStringLiteral(" "));
        break;
    case 10:
        setRowTexts(row, QString::number(stored), QStringLiteral(" "));
        break;
    default:
        setRowTexts(row, QString::number(stored), levelColumn(stored));
        break;
    }
}

void configVariables::lstViewVariables_ItemClick(int row)
{
    if (row < 0 || row >= kRows)
        return;
    fraVariables->setTitle(daliText(kTable[row].textId));
    const bool editable = row < 7;
    for (QWidget* w : std::initializer_list<QWidget*>{lblCaption, txtValue, lblValueUnit, lblValueSub, lblValueSubUnit, sliValue, btnSave})
        w->setVisible(editable);
    if (!editable)
        return;
    const EditRow& e = kEdit[row];
    lblValueUnit->setText(QString::fromLatin1(e.unit));
    lblValueSubUnit->setText(QString::fromLatin1(e.subUnit));
    // The box gets its range before the slider does: a slider at 200 put on 0 to 15 moves to 15
    // and writes that into the box through sliValue_Change, where it has to be judged by the new
    // row's range.
    m_valueBox->setRange(e.min, e.max);
    sliValue->setRange(e.min, e.max);
    sliValue->setSingleStep(e.smallStep);
    sliValue->setPageStep(e.largeStep);
    sliValue->setTickInterval(e.ticks);
    const int stored = m_nValues[static_cast<size_t>(row)];
    // A value the row does not know (a failed save, a device's answer beyond the range) leaves the
    // box empty until the user types one; the slider stands at the range's start.
    const bool known = stored >= e.min && stored <= e.max;
    // The slider moves before the box is shown, because its change writes a number into the box.
    // For an unknown value show then has the last word and empties it; the other way round the
    // range's start would stand there like a value of the device.
    sliValue->setValue(known ? stored : e.min);
    m_valueBox->show(known ? std::optional<int>(stored) : std::nullopt);
    lblValueSub->setText(known ? converted(row, stored) : QString());
}

// After a refused text the slider and the converted value show the row's value as the device holds
// it, or "?" with the slider disabled when it is not known.
void configVariables::showHeld()
{
    const int row = selectedRow();
    if (row < 0 || row >= 7)
        return;
    const EditRow& e = kEdit[row];
    const int stored = m_nValues[static_cast<size_t>(row)];
    if (stored < e.min || stored > e.max) {
        sliValue->setEnabled(false);
        lblValueSub->setText(QStringLiteral("?"));
        return;
    }
    // Without the blocker the slider's change would write the held value over the refused text,
    // which has to stay in the box.
    const QSignalBlocker quiet(sliValue);
    sliValue->setValue(stored);
    sliValue->setEnabled(true);
    lblValueSub->setText(converted(row, stored));
}

// Setting the text runs txtValue_Change, which sets the slider to the value it already has; Qt
// signals no change for that, so the round ends there.
void configVariables::sliValue_Change()
{
    const int row = selectedRow();
    if (row < 0 || row >= 7)
        return;
    const int value = sliValue->value();
    txtValue->setText(QString::number(value));
    lblValueSub->setText(converted(row, value));
}

// A value taken moves the slider; an emptied box leaves it, and so does a refused text, which the box
// keeps as typed. Nothing is sent before the save.
void configVariables::txtValue_Change()
{
    const int row = selectedRow();
    if (row < 0 || row >= 7 || m_valueBox->read() != NumberBox::Entry::Taken)
        return;
    // The slider may signal back here: read has already made the text plain ("007" is now 7), so
    // sliValue_Change writes the same text and nothing more follows.
    sliValue->setValue(*m_valueBox->value());
    lblValueSub->setText(converted(row, *m_valueBox->value()));
}

void configVariables::btnSaveVariable_Click()
{
    const int i = selectedRow();
    if (i < 0 || i >= 7 || !m_valueBox->readyToUse())
        return;
    const int value = *m_valueBox->value();
    SendFate fate = SendFate::NotSent;
    // The actual level goes out in the command itself. The store commands carry no value, so the
    // DTR has to hold it first, and a DTR not confirmed stops the store.
    if (i == 0) {
        fate = change(rowName(i), cmd::DirectArcPower, value);
    } else if (const int dtr = sendCommand(cmd::Dtr, value); dtr != kOk) {
        // The store did not go out, whatever became of the DTR: the device keeps its value.
        tellChangeFailed(rowName(i), dtr, false);
    } else {
        fate = change(rowName(i), kEdit[i].store, 0);
    }
    // With 254 held and 200 saved, a level row shows 200 when done, "?" when not known and still
    // 254 when not sent, which is also the fate a failed DTR leaves.
    if (fate == SendFate::Done)
        m_nValues[static_cast<size_t>(i)] = value;
    else if (fate == SendFate::NotKnown)
        m_nValues[static_cast<size_t>(i)] = -1;
    showValue(i);
}

} // namespace tvk::dali
