#pragma once
// The sixteen scene levels of one device. A new address reads QUERY SCENE LEVEL of each and loads
// scene 0 into the editor; the editor's value goes to the lamp as a preview as the slider moves and
// when a level typed is taken (Return, leaving the box), and
// "Save to device" stores it with DTR and STORE THE DTR AS SCENE (255 takes the device out of the
// scene).
#include <array>

#include "views/dali/subviews/ValueListPage.h"

namespace tvk::dali {

class configScenes : public ValueListPage {
    Q_OBJECT
public:
    explicit configScenes(QWidget* parent = nullptr);

    void ReadScenes();
    int sceneLevel(int scene) const { return m_levels.at(static_cast<size_t>(scene)); }

protected:
    void addressChanged() override;
    void rowClicked(int row) override { loadRow(row); }

private:
    void loadRow(int row);
    void sliValue_Change(bool scroll);
    void txtValue_Change();
    void levelTaken(int level);
    void preview(int level);
    void btnSaveToDevice_Click();
    void showLevel(int scene);
    void showHeld();

    static constexpr int kNotRead = -1;   // a scene the read did not reach (the station went silent)
    std::array<int, 16> m_levels{};
};

} // namespace tvk::dali
