#include "app/tools/scripts/frmScriptInitCoupler.h"

#include <QGroupBox>

#include "app/core/Globals.h"
#include "app/core/ToolWindows.h"
#include "app/core/clsCommon.h"
#include "platform/forms/MsgBox.h"
#include "viewkit/ScrolledWindow.h"

namespace tvk::tools::scripts {

frmScriptInitCoupler::frmScriptInitCoupler(QWidget* parent)
    : ScriptDialogBase(Kind{QStringLiteral("Frame2"), QStringLiteral("Scripts/Coupler"), QString(),
                            QStringLiteral("Coupler XML Script *.xml"), QStringLiteral("Script Log")},
                       parent)
{
    setObjectName(QLatin1String(app::ToolWindows::kScriptInitCoupler));
    buildCommon(2040, 2580);
    setWindowTitle(english() ? QStringLiteral("Coupler Script-Init") : QStringLiteral("Koppler Script Init"));
    if (english())
        InitLanguage();
    container()->ArrangeConstituentControls();
}

void frmScriptInitCoupler::InitLanguage()
{
    initCommonLanguage();
}

std::function<bool(const LogSink&)> frmScriptInitCoupler::prepareRun()
{
    const xml::Node script = scriptNode();
    DevComPtr dev = devCom();
    const int32_t language = languageId();
    // A script with an entry that cannot be written leaves the coupler untouched: no protection
    // lifted, no register written, no reboot question.
    if (!fCheckCouplerScript(script, [this](const QString& text) { log(text); }, language))
        return {};
    return [script, dev, language](const LogSink& log) { return fRunCouplerScript(script, dev.get(), log, language); };
}

void frmScriptInitCoupler::afterRun(bool ok)
{
    // The protection set again, told by the one rule, and the state the station is left in.
    const auto protect = [this] {
        const int32_t protection = service()->WriteProtectionReq(device(), -1);
        setStatus(protection);
        log(QStringLiteral("\r\n") + stepText(QStringLiteral("Set write protection"), protection, languageId())
            + QStringLiteral("\r\n"));
        log(stationStateText(nullptr, protection, languageId()) + QStringLiteral("\r\n"));
    };
    // A run that stopped asks for no reboot: its settings are not whole.
    if (!ok) {
        protect();
        return;
    }
    const QString question = scriptString(728, "You have to reboot to activate new settings !") + QStringLiteral("\n\n")
        + scriptString(403, "Reboot ?");
    const auto answer = forms::MsgBox::show(this, question, scriptString(741, "Script"), forms::MsgBox::Icon::None,
                                            forms::MsgBox::Buttons::YesNo);
    if (answer != forms::MsgBox::Result::Yes) {
        // Without a reboot nothing else restores the protection.
        protect();
        return;
    }
    setStatus(service()->ResetSoftwareReq(device()));
    // At the developer level the protection is lifted again at once (callers rely on it).
    const auto& shellService = app::globals().gobjService;
    if (app::clsCommon::instance().AccessLevel() == 1 && shellService)
        setStatus(shellService->WriteProtectionReq(device(), 0));
}

} // namespace tvk::tools::scripts
