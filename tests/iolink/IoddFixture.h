#pragma once
// An IODD folder of the tests' own files in a temporary folder.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ext/iolink/iodd/IoddFolder.h"

namespace tvk::test {

inline QString ioddData(const QString& name)
{
    return QStringLiteral(TVK_SOURCE_DIR "/tests/iolink/data/") + name;
}

class IoddFolderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        folder = m_dir.path() + QStringLiteral("/IOLink/");
        QDir().mkpath(folder);
        iolink::setIoddFolder(folder);
    }
    void TearDown() override { iolink::setIoddFolder(QString()); }

    void install(const QStringList& names)
    {
        for (const QString& n : names)
            ASSERT_TRUE(QFile::copy(ioddData(n), folder + n)) << n.toStdString();
    }
    // A file of the folder made from one of the test files with text replaced.
    void installEdited(const QString& from, const QString& to, const QList<QPair<QString, QString>>& edits)
    {
        QFile in(ioddData(from));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(in.readAll());
        for (const auto& [a, b] : edits) {
            ASSERT_TRUE(text.contains(a)) << a.toStdString();
            text.replace(a, b);
        }
        QFile out(folder + to);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }
    QString root() const { return m_dir.path(); }

    QTemporaryDir m_dir;
    QString folder;
};

} // namespace tvk::test
