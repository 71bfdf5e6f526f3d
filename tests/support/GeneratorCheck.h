#pragma once
// Test helper: a shipped file is what its generator script makes. The script is run with --check
// (it exits non-zero, saying why, when the file differs); skipped where python3 is not available.
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace tvk::test {

inline void expectGeneratedFileUpToDate(const QString& script)
{
    QProcess python;
    python.start(QStringLiteral("python3"), {script, QStringLiteral("--check")});
    if (!python.waitForStarted(5000))
        GTEST_SKIP() << "python3 is not available";
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

} // namespace tvk::test
