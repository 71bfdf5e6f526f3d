#pragma once
// The page of one DALI device: its light level by slider (sent as it moves) or text (sent when the
// entry is taken), as direct arc power; the lamp commands, go to scene and nine queries.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "views/dali/subviews/DaliSubView.h"
#include "views/dali/subviews/NumberBox.h"

namespace tvk::dali {

class configLightControl : public DaliSubView {
    Q_OBJECT
public:
    explicit configLightControl(QWidget* parent = nullptr);

    int lightLevel() const { return m_level; }
    // The level the lamp holds as far as the page knows (sent and confirmed), or nothing.
    std::optional<int> heldLevel() const { return m_held; }

private:
    void txtLightLevel_Change();
    void showLevel(int level);
    void levelTaken(int level);
    void sliLightLevel_Change();
    void btnSendQuery_Click();
    // Sends the level to the lamp and notes what the lamp holds after it.
    void sendLevel(int level);
    // Sends a lamp command or a scene called and shows what is known of the lamp's level after it.
    void sendLampCommand(const QString& operation, int command);
    // The box, the slider and the percentage show the level the lamp holds, or an empty box, "?" and
    // a disabled slider when it is not known.
    void showLamp();
    // After a refused text: the slider and the percentage show the level the lamp holds, or "?".
    void showHeld();

    QLineEdit* txtLightLevel;
    QSlider* sliLightLevel;
    QLabel* lblLightLevelPerCent;
    QComboBox* cboGotoScene;
    QComboBox* cboQuery;
    QLabel* lblQueryAnswer;
    std::vector<QWidget*> m_commandControls;
    std::optional<NumberBox> m_levelBox;
    int m_level = 0;
    std::optional<int> m_held;
};

} // namespace tvk::dali
