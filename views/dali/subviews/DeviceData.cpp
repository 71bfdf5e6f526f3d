/*
 * Builds the list pages for one device's groups, scene levels and variables, and a page that sends
 * freely chosen commands. The three list pages work alike: a read queries the device and writes
 * the answers into the rows, and without an address it does nothing. A scene level or variable is
 * written in two steps, the value to the DTR first and then the command that uses it, followed by
 * a fresh read. Ticking a group sends its command at once.
 */
#include "views/dali/subviews/DeviceData.h"

#include <QLabel>

#include "platform/forms/Twips.h"
#include "views/dali/subviews/DaliWidgets.h"
#include "views/dali/protocol/DaliProtocol.h"
#include "views/dali/protocol/DaliStrings.h"
#include "views/dali/protocol/DaliTexts.h"

namespace tvk::dali {

namespace {

QPushButton* refreshButton(QWidget* parent)
{
    auto* b = make<QPushButton>(parent, "btnRefreshList", 3960, 5640, 1455, 375);
    b->setText(daliText(5020));
    return b;
}

// One row of the variables page. The position in kVariables is also the row number in the list, so
// the list must be filled and read in this order.
struct VariableRow {
    int textId;
    int query;
    int store;   // 0: read only
};
constexpr VariableRow kVariables[] = {{5910, cmd::QueryActualLevel, 0},       {5911, cmd::QueryMaxLevel, cmd::StoreDtrAsMax},
                                      {5912, cmd::QueryMinLevel, cmd::StoreDtrAsMin}, {5913, cmd::QueryPowerOnLevel, cmd::StoreDtrAsPowerOn},
                                      {5914, cmd::QuerySystemFailureLevel, cmd::StoreDtrAsSystemFailure},
                                      {5915, cmd::QueryFadeTimeRate, 0}};

} // namespace

configGroups::configGroups(QWidget* parent) : DaliSubView(parent)
{
    lstViewGroups = make<QListWidget>(this, "lstViewGroups", 0, 0, 5415, 5535);
    for (int g = 0; g <= 15; ++g) {
        auto* item = new QListWidgetItem(QStringLiteral("%1 %2").arg(daliText(5916)).arg(g), lstViewGroups);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    connect(refreshButton(this), &QPushButton::clicked, this, [this] { readList(); });
    connect(lstViewGroups, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // setCheckState raises itemChanged too, so without m_reading a read would send an add or
        // remove command for each box it alters. The address is -1 until one is set.
        if (m_reading || DALIAddr() < 0)
            return;
        const int g = lstViewGroups->row(item);
        sendCommand(item->checkState() == Qt::Checked ? cmd::AddToGroup : cmd::RemoveFromGroup, g);
    });
}

void configGroups::readList()
{
    if (DALIAddr() < 0)
        return;
    m_reading = true;
    for (int half = 0; half < 2; ++half) {
        int answer = 0;
        const bool got = query(half == 0 ? cmd::QueryGroups0to7 : cmd::QueryGroups8to15, answer);
        for (int bit = 0; bit < 8; ++bit) {
            // The first answer covers groups 0 to 7 and the second 8 to 15, lowest bit first: a
            // second answer of 5 (bits 0 and 2) ticks groups 8 and 10. Without an answer the eight
            // boxes are cleared.
            QListWidgetItem* item = lstViewGroups->item(half * 8 + bit);
            item->setCheckState(got && ((answer >> bit) & 1) ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_reading = false;
}

configScenes::configScenes(QWidget* parent) : DaliSubView(parent)
{
    lstViewScenes = make<QListWidget>(this, "lstViewScenes", 0, 0, 5415, 4455);
    for (int s = 0; s <= 15; ++s)
        new QListWidgetItem(QStringLiteral("%1 %2: ?").arg(daliText(5039)).arg(s), lstViewScenes);
    make<QLabel>(this, "lblCaption", 0, 4620, 1800, 255)->setText(daliText(5037) + QLatin1Char(':'));
    txtValue = make<QLineEdit>(this, "txtValue", 1920, 4590, 735, 315);
    txtValue->setMaxLength(3);
    auto* save = make<QPushButton>(this, "btnSaveToDevice", 2760, 4560, 2655, 375);
    save->setText(daliText(5917));
    connect(save, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const int level = txtValue->text().toInt(&ok);
        const int row = lstViewScenes->currentRow();
        // Three characters still allow 999, so the range is checked here; currentRow is -1 when no
        // scene is selected.
        if (ok && level >= 0 && level <= 255 && row >= 0)
            saveScene(row, level);
    });
    connect(refreshButton(this), &QPushButton::clicked, this, [this] { readList(); });
}

void configScenes::readList()
{
    if (DALIAddr() < 0)
        return;
    for (int s = 0; s <= 15; ++s) {
        int answer = 0;
        // The scene number travels as the query's data, so the list takes sixteen queries, one for
        // each row.
        const bool got = query(cmd::QuerySceneLevel, answer, s);
        lstViewScenes->item(s)->setText(QStringLiteral("%1 %2: %3").arg(daliText(5039)).arg(s).arg(
            got ? QString::number(answer) + QStringLiteral(" (") + LevelToPercentText(static_cast<int16_t>(answer)) + QLatin1Char(')')
                : QStringLiteral("?")));
    }
}

void configScenes::saveScene(int scene, int level)
{
    // The level must be in the DTR before the store command, which carries only the scene number.
    // The DTR goes to all devices, but only the page's device is told to store it.
    sendCommandTo(cmd::Dtr, level, kBroadcast, 0);
    // 255 is no level to store: it takes the device out of the scene. With scene 3, level 200
    // sends StoreDtrAsScene with 3, and 255 sends RemoveFromScene with 3.
    sendCommand(level == 255 ? cmd::RemoveFromScene : cmd::StoreDtrAsScene, scene);
    // Reads all scenes again, so the row shows what the device answers and not what was typed.
    readList();
}

configVariables::configVariables(QWidget* parent) : DaliSubView(parent)
{
    lstViewVariables = make<QListWidget>(this, "lstViewVariables", 0, 0, 5415, 4455);
    for (const VariableRow& v : kVariables)
        new QListWidgetItem(daliText(v.textId) + QStringLiteral(": ?"), lstViewVariables);
    make<QLabel>(this, "lblCaption", 0, 4620, 1800, 255)->setText(daliText(5037) + QLatin1Char(':'));
    txtValue = make<QLineEdit>(this, "txtValue", 1920, 4590, 735, 315);
    txtValue->setMaxLength(3);
    auto* save = make<QPushButton>(this, "btnSaveVariable", 2760, 4560, 2655, 375);
    save->setText(daliText(5917));
    connect(save, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const int value = txtValue->text().toInt(&ok);
        const int row = lstViewVariables->currentRow();
        // The row is tested before it indexes kVariables, as it is -1 with nothing selected. The
        // first and last rows have no store command and are left alone.
        if (!ok || value < 0 || value > 255 || row < 0 || kVariables[row].store == 0)
            return;
        // Same order as for a scene: the value goes into the DTR of all devices, then the page's
        // device alone copies it into the chosen variable.
        sendCommandTo(cmd::Dtr, value, kBroadcast, 0);
        sendCommand(kVariables[row].store);
        readList();
    });
    connect(refreshButton(this), &QPushButton::clicked, this, [this] { readList(); });
}

void configVariables::readList()
{
    if (DALIAddr() < 0)
        return;
    int row = 0;
    for (const VariableRow& v : kVariables) {
        int answer = 0;
        const bool got = query(v.query, answer);
        // The row counter advances on a failed query as well, so that each answer stays beside its
        // own name.
        lstViewVariables->item(row++)->setText(daliText(v.textId) + QStringLiteral(": ") + (got ? QString::number(answer) : QStringLiteral("?")));
    }
}

configCommands::configCommands(QWidget* parent) : DaliSubView(parent)
{
    Option1 = make<QRadioButton>(this, "Option1", 0, 0, 1800, 255);
    Option1->setText(daliText(5019));
    // The three options share one parent, so Qt keeps exactly one of them checked; the page starts
    // on broadcast.
    Option1->setChecked(true);
    Option2 = make<QRadioButton>(this, "Option2", 0, 360, 1800, 255);
    Option2->setText(daliText(5017));
    txtGroupId = make<QLineEdit>(this, "txtGroupId", 1920, 330, 615, 315);
    txtGroupId->setText(QStringLiteral("0"));
    Option3 = make<QRadioButton>(this, "Option3", 0, 720, 1800, 255);
    Option3->setText(daliText(5077));
    txtShortAddr = make<QLineEdit>(this, "txtShortAddr", 1920, 690, 615, 315);
    txtShortAddr->setText(QStringLiteral("0"));
    make<QLabel>(this, "lblCommand", 0, 1200, 1800, 255)->setText(daliText(5918) + QLatin1Char(':'));
    cboCommand = make<QComboBox>(this, "cboCommand", 0, 1500, 5415, 315);
    // The command number is kept as the entry's data, because the numbers have gaps and the
    // position in the box doesn't give it.
    for (int id : {0, 1, 2, 3, 4, 5, 6, 7, 8, 16, 32, 33, 42, 43, 44, 45, 46, 47, 64, 80, 96, 112, 128, 257})
        cboCommand->addItem(commandText(static_cast<int16_t>(id), 0), id);
    make<QLabel>(this, "lblData", 0, 1980, 1800, 255)->setText(daliText(5919) + QLatin1Char(':'));
    txtDataDec = make<QLineEdit>(this, "txtDataDec", 1920, 1950, 615, 315);
    txtDataDec->setText(QStringLiteral("0"));
    auto* send = make<QPushButton>(this, "btnSendDALICommand", 2760, 1920, 2655, 375);
    send->setText(daliText(5920));
    make<QLabel>(this, "lblDataDSI", 0, 3000, 1800, 255)->setText(QStringLiteral("DSI:"));
    txtDSIDataDec = make<QLineEdit>(this, "txtDSIDataDec", 1920, 2970, 615, 315);
    txtDSIDataDec->setText(QStringLiteral("0"));
    auto* sendDsi = make<QPushButton>(this, "btnSendDSICommand", 2760, 2940, 2655, 375);
    sendDsi->setText(daliText(5921));
    connect(send, &QPushButton::clicked, this, [this] {
        const int type = Option1->isChecked() ? kBroadcast : Option2->isChecked() ? kGroup : kShort;
        // Only the field of the chosen target is read, and broadcast uses 0. Text that is not a
        // number gives 0 as well.
        const int addr = type == kGroup ? txtGroupId->text().toInt() : type == kShort ? txtShortAddr->text().toInt() : 0;
        // The data is cut to its low byte: 300 is sent as 44.
        sendCommandTo(cboCommand->currentData().toInt(), txtDataDec->text().toInt() & 0xFF, type, addr);
    });
    // The class name is needed here: plain sendDsi would mean the local button, which hides the
    // method.
    connect(sendDsi, &QPushButton::clicked, this, [this] { DaliSubView::sendDsi(txtDSIDataDec->text().toInt() & 0xFF); });
}

} // namespace tvk::dali
