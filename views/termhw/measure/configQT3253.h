#pragma once
// The page of the three-phase power measurement terminal QT3253 (one channel per phase): seven
// bits of R32, the energy scaling R35 as a list, minimum input voltage, current-transformer ratio,
// deleting time of the minimum and maximum values and the measuring cycle time (R39, one value for
// the whole terminal: read at channel 0, written to all three channels). The code-word bracket is
// always R31 of channel 0. Below, the change of the terminal's user code word and the commands that
// delete or save the energy consumption (EnergyCommands), their code words typed into password
// fields.
#include <map>
#include <QString>

#include "views/termhw/measure/EnergyCommands.h"
#include "views/termhw/measure/MeasurePage.h"

class QLineEdit;

namespace tvk::termhw {

class configQT3253 : public MeasurePage {
    Q_OBJECT
public:
    explicit configQT3253(QWidget* parent = nullptr);

    static constexpr int kChannels = 3;

protected:
    void InitLanguage() override;
    void showExtra() override;
    void writeBlock(const std::vector<int>& channels) override;
    QString fieldText(int row, const EditField& f) const override;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    QLineEdit* codeWordBox(int index) const;
    // A box's text for a command, and a box emptied by the page.
    QString codeWordText(int index);
    void clearCodeWord(int index);
    // Shows again what a box emptied on entering held, when no key was typed in it since.
    void restoreUntyped(QLineEdit* box);
    EnergyCommands commands();
    std::vector<int> commandChannels() const;
    void cmdCodeword_Click();
    void cmdDeleteEnergy_Click();
    void cmdSaveEnergy_Click();

    // The text each code-word box held when entering emptied it, while no key is typed in it.
    std::map<QLineEdit*, QString> m_beforeEntry;
};

} // namespace tvk::termhw
