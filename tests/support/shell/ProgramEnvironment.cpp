/*
 * Runs a test against temporary folders and cleared globals. The constructor points two
 * environment variables at its folders and then resets the shared state; the destructor resets
 * once more before it removes the variables. The value accessors all work on one registry key,
 * under the current user or the machine. The state is process-wide, so two environments alive at
 * once would disturb each other.
 */
#include "support/shell/ProgramEnvironment.h"

#include "app/core/Globals.h"
#include "app/core/clsCommon.h"
#include "app/shell/OnlineHandler.h"
#include "app/station/clsProject.h"
#include "app/station/clsView.h"
#include "platform/registry/RegAccess.h"
#include "viewkit/ReportLine.h"

namespace tvk::test {

namespace {

const QString kCommonKey = QStringLiteral("SOFTWARE\\Halvren\\Tarvik_V4\\Common");

QString readCommon(uint32_t hive, const QString& name, bool* exists)
{
    QString value;
    // An empty text may also be a stored value, so the result of the read is kept apart from the
    // text.
    const bool found = RegAccess().ReadRegString(hive, kCommonKey, name, value);
    if (exists)
        *exists = found;
    return value;
}

} // namespace

void resetProgramState()
{
    setReportSink({});
    app::clsProject::release();
    app::clsCommon::release();
    app::Globals& g = app::globals();
    g.clearObjects();
    g.gtxtLogBox = nullptr;
    g.gbDeveloper = false;
    app::stationContext() = station::StationContext{};
    app::gcolViews().clear();
    LanguageHelper().SetThreadLanguage(7, 1);
}

ProgramEnvironment::ProgramEnvironment()
{
    qputenv("TARVIK_RESOURCE_DIR", m_program.path().toLocal8Bit());
    qputenv("TARVIK_DATA_DIR", m_data.path().toLocal8Bit());
    resetProgramState();
}

ProgramEnvironment::~ProgramEnvironment()
{
    // The members are destroyed after this body, so the temporary folders still exist while the
    // project and settings are released.
    resetProgramState();
    qunsetenv("TARVIK_RESOURCE_DIR");
    qunsetenv("TARVIK_DATA_DIR");
}

QString ProgramEnvironment::userValue(const QString& name, bool* exists) const
{
    return readCommon(HKEY_CURRENT_USER, name, exists);
}

void ProgramEnvironment::setUserValue(const QString& name, const QString& value) const
{
    RegAccess().WriteRegString(HKEY_CURRENT_USER, kCommonKey, name, value);
}

QString ProgramEnvironment::machineValue(const QString& name, bool* exists) const
{
    return readCommon(HKEY_LOCAL_MACHINE, name, exists);
}

void ProgramEnvironment::setMachineValue(const QString& name, const QString& value) const
{
    RegAccess().WriteRegString(HKEY_LOCAL_MACHINE, kCommonKey, name, value);
}

} // namespace tvk::test
