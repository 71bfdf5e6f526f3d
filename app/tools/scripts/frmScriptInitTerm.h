#pragma once
// The terminal script dialog: applies a terminal script to every channel of every intelligent
// terminal in a range of positions. The range defaults to the positions up to the last intelligent
// terminal of the coupler's type list (read once when the dialog loads). The write protection lifted
// for a run is set again after it, whatever its outcome. "Resume on ignore" starts unticked. A
// script that names its terminal type is written only into terminals of that type unless the user
// ticks that the others be written as well; the dialog names them before Start.
#include <memory>
#include <optional>

#include "app/tools/scripts/ScriptDialogBase.h"

class QCheckBox;
class QLabel;

namespace tvk::forms {
class NumericEdit;
class SpinButton;
}

namespace tvk::tools::scripts {

class frmScriptInitTerm : public ScriptDialogBase {
    Q_OBJECT
public:
    explicit frmScriptInitTerm(QWidget* parent = nullptr);

    const TypeList& typeList() const { return m_types; }

    // The change handler of the end position: the start position may not pass it.
    void fpEndPos_Change();

protected:
    void loadOnce() override;
    std::function<bool(const LogSink&)> prepareRun() override;
    void afterRun(bool ok) override;
    void scriptChanged() override;

private:
    void InitLanguage();
    // Says which terminals of the range are of another type than the script's, before Start.
    void showOtherTypes();
    // The position typed in the field, from 1 to last; otherwise the log names the field and the
    // range, the field takes the focus, and nothing.
    std::optional<int> positionEntry(forms::NumericEdit* field, const QString& name, qint64 last);

    TypeList m_types{};
    std::shared_ptr<TerminalRunOutcome> m_outcome;   // of the last run
    QGroupBox* m_frmSettings = nullptr;
    QLabel* m_lblStartPos = nullptr;
    QLabel* m_lblEndPos = nullptr;
    forms::NumericEdit* m_fpStartPos = nullptr;
    forms::NumericEdit* m_fpEndPos = nullptr;
    forms::SpinButton* m_UpDownStartPos = nullptr;
    forms::SpinButton* m_UpDownEndPos = nullptr;
    QCheckBox* m_chkResume = nullptr;
    QCheckBox* m_chkOtherTypes = nullptr;
    QLabel* m_lblOtherTypes = nullptr;
};

} // namespace tvk::tools::scripts
