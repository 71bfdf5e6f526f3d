#pragma once
// The coupler script dialog: applies a coupler script to the bus coupler at position 0 and then
// offers to reboot it. The write protection lifted for the run comes back either way: the reboot
// restores it, and a No to the reboot question sets it again.
#include "app/tools/scripts/ScriptDialogBase.h"

namespace tvk::tools::scripts {

class frmScriptInitCoupler : public ScriptDialogBase {
    Q_OBJECT
public:
    explicit frmScriptInitCoupler(QWidget* parent = nullptr);

protected:
    std::function<bool(const LogSink&)> prepareRun() override;
    void afterRun(bool ok) override;

private:
    void InitLanguage();
};

} // namespace tvk::tools::scripts
