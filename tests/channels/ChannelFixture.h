#pragma once
// What the channel tests share: a registry and a data folder of their own, COM ports that lead
// nowhere unless a test maps them, German as the thread language, and reading the common values.
#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/registry/RegAccess.h"
#include "support/TempDir.h"

namespace tvk::test {

class ChannelFixture : public testing::Test {
protected:
    static constexpr int kComPorts = 64;

    void SetUp() override
    {
        qputenv("TARVIK_DATA_DIR", m_data.path().toLocal8Bit());
        for (const char* name : {"TARVIK_STATIC_ROUTES", "TARVIK_NELM_TCP_PORT", "TARVIK_NELM_LOCAL_NETID"})
            qunsetenv(name);
        for (int n = 1; n <= kComPorts; ++n)
            mapComPort(n, m_data.path() + QStringLiteral("/no-such-port-%1").arg(n));
        LanguageHelper().SetThreadLanguage(7, 1);
    }

    void TearDown() override
    {
        LanguageHelper().SetThreadLanguage(7, 1);
        for (int n = 1; n <= kComPorts; ++n)
            qunsetenv(QByteArray("TARVIK_SERIAL_DEVICE_") + QByteArray::number(n));
        qunsetenv("TARVIK_NELM_TCP_PORT");
        qunsetenv("TARVIK_DATA_DIR");
    }

    static void mapComPort(int n, const QString& path)
    {
        qputenv(QByteArray("TARVIK_SERIAL_DEVICE_") + QByteArray::number(n), path.toLocal8Bit());
    }

    // A value under the common key; a null text when it is missing.
    QString common(const QString& name)
    {
        QString value;
        if (!m_reg.ReadRegString(HKEY_CURRENT_USER, devcom::commonKey(), name, value))
            return {};
        return value;
    }
    void setCommon(const QString& name, const QString& value)
    {
        ASSERT_TRUE(m_reg.WriteRegString(HKEY_CURRENT_USER, devcom::commonKey(), name, value));
    }

    // Runs what waits in the event loop, deletions of closed dialogs included.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ScopedRegistry m_scope;
    QTemporaryDir m_data;
    RegAccess m_reg;
};

} // namespace tvk::test
