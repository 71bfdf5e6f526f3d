#include "views/dali/subviews/Scenes.h"

#include <QSignalBlocker>

#include "platform/forms/BusyControls.h"
#include "views/dali/protocol/DaliProtocol.h"
#include "views/dali/protocol/DaliStrings.h"
#include "views/dali/protocol/DaliTexts.h"

namespace tvk::dali {

namespace {

QStringList sceneRows()
{
    QStringList rows;
    for (int s = 0; s <= 15; ++s)
        rows << daliText(5039) + QStringLiteral(" %1").arg(s);
    return rows;
}

// The percent column of a level: the percentage and " %", or "MASK" alone for 255.
QString percentColumn(int level)
{
    const QString text = LevelToPercentText(static_cast<int16_t>(level));
    return level < 255 ? text + QStringLiteral(" %") : text;
}

} // namespace

configScenes::configScenes(QWidget* parent) : ValueListPage("lstViewScenes", sceneRows(), 5039, "btnSaveToDevice", parent)
{
    lblCaption->setText(daliText(5037) + QLatin1Char(':'));
    lblValueUnit->setText(QStringLiteral("[0...255]"));
    lblValueSubUnit->setText(QStringLiteral("[0%...100%]"));
    m_valueBox->setCaption([this] { return lblCaption->text(); });
    m_valueBox->setCompanions(sliValue, {lblValueSub});
    m_valueBox->setOnTaken([this](int level) { levelTaken(level); });
    m_valueBox->setOnRefused([this] { showHeld(); });
    connect(sliValue, &QSlider::valueChanged, this, [this] { sliValue_Change(false); });
    connect(sliValue, &QSlider::sliderMoved, this, [this] { letEventsRun(); });
    connect(txtValue, &QLineEdit::textChanged, this, [this] { txtValue_Change(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveToDevice_Click(); });
    connect(btnRefreshList, &QPushButton::clicked, this, [this] { addressChanged(); });
}

void configScenes::addressChanged()
{
    ReadScenes();
    selectRow(0);
    loadRow(0);
}

void configScenes::ReadScenes()
{
    forms::BusyControls busy(readControls());
    prgState->setValue(0);
    blankRows();
    letEventsRun();
    beginRead();
    for (int s = 0; s <= 15; ++s) {
        prgState->setValue(s + 1);
        letEventsRun();
        int answer = 0;
        if (query(cmd::QuerySceneLevel, answer, s)) {
            m_levels[static_cast<size_t>(s)] = answer;
            showLevel(s);
        } else if (silent()) {
            // The station does not answer: the scenes from here on were not read and stay blank.
            for (int rest = s; rest <= 15; ++rest)
                m_levels[static_cast<size_t>(rest)] = kNotRead;
            break;
        } else {
            // No answer of the device: the level is unknown, offered to no edit or save.
            m_levels[static_cast<size_t>(s)] = kNotRead;
            setRowTexts(s, QStringLiteral("?"), QStringLiteral("? %"));
        }
    }
    prgState->setValue(0);
    fitColumns();
    busy.release();
}

void configScenes::showLevel(int scene)
{
    const int level = m_levels[static_cast<size_t>(scene)];
    if (level == kNotRead) {
        setRowTexts(scene, QStringLiteral("?"), QStringLiteral("? %"));
        return;
    }
    setRowTexts(scene, QString::number(level), percentColumn(level));
}

void configScenes::loadRow(int row)
{
    if (selectedRow() < 0 || row < 0 || row > 15)
        return;
    const int level = m_levels[static_cast<size_t>(row)];
    if (level == kNotRead) {
        m_valueBox->show(std::nullopt);   // no level to edit or preview
        return;
    }
    sliValue->setValue(level);   // a level other than the slider's is previewed
    m_valueBox->show(level);
    lblValueSub->setText(LevelToPercentText(static_cast<int16_t>(level)));
}

// The slider is live: each position it takes (moved by the user, or by a row loaded) shows in the
// box and is previewed on the lamp.
void configScenes::sliValue_Change(bool)
{
    if (selectedRow() < 0)
        return;
    const int value = sliValue->value();
    m_valueBox->show(value);
    lblValueSub->setText(LevelToPercentText(static_cast<int16_t>(value)));
    preview(value);
}

// After a refused text the slider and the percentage show the selected scene's level as the device
// holds it, or "?" with the slider disabled when it is not known.
void configScenes::showHeld()
{
    const int s = selectedRow();
    const int level = s >= 0 && s <= 15 ? m_levels[static_cast<size_t>(s)] : kNotRead;
    if (level == kNotRead) {
        sliValue->setEnabled(false);
        lblValueSub->setText(QStringLiteral("?"));
        return;
    }
    const QSignalBlocker quiet(sliValue);
    sliValue->setValue(level);
    sliValue->setEnabled(true);
    lblValueSub->setText(LevelToPercentText(static_cast<int16_t>(level)));
}

// The lamp shows the level being edited; a preview that failed is told (the scene keeps what it
// holds whatever became of it: only "Save to device" stores).
void configScenes::preview(int level)
{
    if (DALIAddr() >= 0 && DALIAddr() <= 63)
        ignoreResult(sendToLamp(daliText(5039) + QStringLiteral(" %1, ").arg(selectedRow()) + daliText(5037), cmd::DirectArcPower, level),
                     "a preview that failed is told by the send; the scene keeps what it holds");
}

// The slider and the percent follow each number of the box as it is typed; the level is previewed
// when the entry is taken (levelTaken). An emptied box or a refused text, which the box keeps,
// previews nothing.
void configScenes::txtValue_Change()
{
    if (selectedRow() < 0 || m_valueBox->read() != NumberBox::Entry::Taken)
        return;
    const int value = *m_valueBox->value();
    const QSignalBlocker quiet(sliValue);
    sliValue->setValue(value);
    lblValueSub->setText(LevelToPercentText(static_cast<int16_t>(value)));
}

void configScenes::levelTaken(int level)
{
    if (selectedRow() < 0)
        return;
    txtValue_Change();
    preview(level);
}

// The row shows what the device holds: the level once the store went through; the level it had when
// the store was not sent (a DTR not confirmed sends no store); "?" when the store may have gone out
// without being confirmed. Each failure is told.
void configScenes::btnSaveToDevice_Click()
{
    const int s = selectedRow();
    if (s < 0 || s > 15 || !m_valueBox->readyToUse())
        return;
    const int level = *m_valueBox->value();
    const auto i = static_cast<size_t>(s);
    const int dtr = sendCommand(cmd::Dtr, level);
    if (dtr != kOk) {
        // The store did not go out, whatever became of the DTR: the scene keeps its level.
        tellChangeFailed(rowName(s), dtr, false);
    } else {
        switch (change(rowName(s), cmd::StoreDtrAsScene, s)) {
        case SendFate::Done:
            m_levels[i] = level;
            break;
        case SendFate::NotSent:
            break;
        case SendFate::NotKnown:
            m_levels[i] = kNotRead;
            break;
        }
    }
    showLevel(s);
}

} // namespace tvk::dali
