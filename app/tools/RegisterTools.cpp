/*
 * Keeps one list that pairs view names with functions creating their windows, and hands it to the
 * shell's internal views. Registration walks the list and then adds the script tools;
 * unregistration walks the same list and then removes them, so a window added to the list is
 * covered on both sides.
 */
#include "app/tools/RegisterTools.h"

#include <functional>
#include <utility>

#include "app/core/ViewOpening.h"
#include "app/tools/frmCommonLocalUserSetting.h"
#include "app/tools/frmCommonSetting.h"
#include "app/tools/frmControllerSetting.h"
#include "app/tools/frmProcData.h"
#include "app/tools/frmTable.h"
#include "app/tools/scripts/ScriptDialogBase.h"

namespace tvk::tools {

namespace {

const std::pair<const char*, std::function<QWidget*()>>* windows(int& count)
{
    // Built on the first call and kept until the program ends, so the returned pointer stays
    // valid. Each call of a list function creates a new window.
    static const std::pair<const char*, std::function<QWidget*()>> list[] = {
        {"CommonSetting", [] { return new frmCommonSetting; }},
        {"CommonLocalUserSetting", [] { return new frmCommonLocalUserSetting; }},
        {"ProcessData", [] { return new frmProcData; }},
        {"TableView", [] { return new frmTable; }},
        {"ControllerSetting", [] { return new frmControllerSetting; }},
    };
    count = static_cast<int>(std::size(list));
    return list;
}

} // namespace

void registerToolWindows()
{
    int count = 0;
    const auto* list = windows(count);
    for (int i = 0; i < count; ++i)
        app::InternalViews::registerWindow(QString::fromLatin1(list[i].first), list[i].second);
    scripts::registerScriptTools();
}

void unregisterToolWindows()
{
    int count = 0;
    const auto* list = windows(count);
    for (int i = 0; i < count; ++i)
        app::InternalViews::unregisterWindow(QString::fromLatin1(list[i].first));
    scripts::unregisterScriptTools();
}

} // namespace tvk::tools
