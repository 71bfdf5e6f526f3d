#pragma once
// The program's state in temporary folders, for tests that run the shell's own classes: the
// registry, the program folder and the user data folder are fresh temporary folders; the report
// sink, the settings object, the project, the globals, the view records and the thread language
// start afresh and are cleared again at the end.
#include <QString>
#include <QTemporaryDir>

#include "support/TempDir.h"

namespace tvk::test {

class ProgramEnvironment {
public:
    ProgramEnvironment();
    ~ProgramEnvironment();

    QString programFolder() const { return m_program.path(); }
    QString dataFolder() const { return m_data.path(); }
    QString registryFolder() const { return m_registry.path(); }
    // A value of the common key of the current user or the machine ("" when missing; exists tells).
    QString userValue(const QString& name, bool* exists = nullptr) const;
    void setUserValue(const QString& name, const QString& value) const;
    QString machineValue(const QString& name, bool* exists = nullptr) const;
    void setMachineValue(const QString& name, const QString& value) const;

private:
    ScopedRegistry m_registry;
    QTemporaryDir m_program;
    QTemporaryDir m_data;
};

// Clears what the program keeps between calls (see ProgramEnvironment).
void resetProgramState();

} // namespace tvk::test
