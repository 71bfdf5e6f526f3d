#include "views/dali/subviews/Scenes.h"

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
    connect(sliValue, &QSlider::valueChanged, this, [this] { sliValue_Change(false); });
    connect(sliValue, &QSlider::sliderMoved, this, [this] { sliValue_Change(true); });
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
    EnableControls(false);
    prgState->setValue(0);
    blankRows();
    letEventsRun();
    for (int s = 0; s <= 15; ++s) {
        prgState->setValue(s + 1);
        letEventsRun();
        int answer = 0;
        if (query(cmd::QuerySceneLevel, answer, s)) {
            m_levels[static_cast<size_t>(s)] = answer;
            showLevel(s);
        } else {
            m_levels[static_cast<size_t>(s)] = 0;
            setRowTexts(s, QStringLiteral("?"), QStringLiteral("? %"));
        }
    }
    prgState->setValue(0);
    fitColumns();
    EnableControls(true);
}

void configScenes::showLevel(int scene)
{
    const int level = m_levels[static_cast<size_t>(scene)];
    setRowTexts(scene, QString::number(level), percentColumn(level));
}

void configScenes::loadRow(int row)
{
    if (selectedRow() < 0 || row < 0 || row > 15)
        return;
    const int level = m_levels[static_cast<size_t>(row)];
    sliValue->setValue(level);
    txtValue->setText(QString::number(level));
    lblValueSub->setText(LevelToPercentText(static_cast<int16_t>(level)));
}

void configScenes::sliValue_Change(bool scroll)
{
    if (selectedRow() < 0)
        return;
    const int value = sliValue->value();
    txtValue->setText(QString::number(value));
    lblValueSub->setText(LevelToPercentText(static_cast<int16_t>(value)));
    if (scroll)
        letEventsRun();
}

// A level taken moves the slider and is previewed on the lamp of the page's device; an emptied
// box previews nothing and leaves the slider, and so does a refused text, which the box keeps.
void configScenes::txtValue_Change()
{
    if (selectedRow() < 0 || m_valueBox->read() != NumberBox::Entry::Taken)
        return;
    const int value = *m_valueBox->value();
    sliValue->setValue(value);
    if (DALIAddr() >= 0 && DALIAddr() <= 63)
        sendCommandTo(cmd::DirectArcPower, value, kShort, DALIAddr());
}

void configScenes::btnSaveToDevice_Click()
{
    const int s = selectedRow();
    if (s < 0 || s > 15 || !m_valueBox->readyToUse())
        return;
    m_levels[static_cast<size_t>(s)] = *m_valueBox->value();
    if (sendCommand(cmd::Dtr, m_levels[static_cast<size_t>(s)]) == kOk)
        sendCommand(cmd::StoreDtrAsScene, s);
    showLevel(s);
}

} // namespace tvk::dali
