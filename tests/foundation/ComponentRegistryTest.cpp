/*
 * Exercises a process-wide registry that creates QObjects by name, alias or class id, and a store
 * of objects that the program and its loaded libraries share by name. The registry is one instance
 * for the whole run, so a class registered by a test is taken out again by a scope guard.
 * Libraries from the test folder add their own classes when loaded, and these tests do not remove
 * them. Failures come back as null, false or a report entry, which the tests check along with the
 * error or log text.
 */
#include <memory>
#include <QLibrary>
#include <QObject>
#include <QUuid>
#include <gtest/gtest.h>

#include "platform/com/ComponentRegistry.h"
#include "platform/com/ProcessShared.h"

using tvk::com::ComponentRegistry;

namespace {

// It has no Q_OBJECT macro, so qobject_cast cannot tell it from QObject; the tests use
// dynamic_cast instead.
class Widgetish : public QObject {};

const QUuid kTestClsid(QStringLiteral("{0b1c2d3e-4f50-4617-8293-a4b5c6d7e8f9}"));

// Registers for one scope. The destructor also runs when a failed ASSERT leaves the test early, so
// the name does not leak into the next test.
struct Registered {
    Registered()
    {
        ComponentRegistry::instance().registerClass<Widgetish>(
            QStringLiteral("Test.Widgetish"), kTestClsid, {QStringLiteral("Test.Widgetish.1")});
    }
    ~Registered() { ComponentRegistry::instance().unregisterClass(QStringLiteral("Test.Widgetish")); }
};

} // namespace

TEST(ComponentRegistry, CreatesByProgIdAliasAndClassId)
{
    Registered r;
    auto& reg = ComponentRegistry::instance();
    // The exact name, the same name in lower case, and the alias all lead to the same class.
    for (const QString& name : {QStringLiteral("Test.Widgetish"), QStringLiteral("test.widgetish"),
                                QStringLiteral("Test.Widgetish.1")}) {
        // The caller owns what create returns, so a unique_ptr deletes it.
        std::unique_ptr<QObject> o(reg.create(name));
        EXPECT_NE(dynamic_cast<Widgetish*>(o.get()), nullptr) << name.toStdString();
    }
    std::unique_ptr<QObject> byId(reg.create(kTestClsid));
    EXPECT_NE(dynamic_cast<Widgetish*>(byId.get()), nullptr);
    EXPECT_TRUE(reg.isRegistered(QStringLiteral("TEST.WIDGETISH")));
}

TEST(ComponentRegistry, UnknownProgIdIsAnErrorForTheCaller)
{
    QString error;
    EXPECT_EQ(ComponentRegistry::instance().create(QStringLiteral("Nobody.Registers.This"), &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("Nobody.Registers.This")));
    EXPECT_FALSE(ComponentRegistry::instance().isRegistered(QStringLiteral("Nobody.Registers.This")));
    // A fresh random id matches no registration, so the lookup by class id must return null too.
    EXPECT_EQ(ComponentRegistry::instance().create(QUuid::createUuid(), &error), nullptr);
}

TEST(ComponentRegistry, SecondRegistrationOfTheSameNameIsRefused)
{
    Registered r;
    // Either key alone blocks a registration: first the name, differing only in case, then the
    // class id under an unused name.
    EXPECT_FALSE(ComponentRegistry::instance().registerClass<QObject>(QStringLiteral("test.WIDGETISH"), QUuid()));
    EXPECT_FALSE(ComponentRegistry::instance().registerClass<QObject>(QStringLiteral("Other.Name"), kTestClsid));
    std::unique_ptr<QObject> o(ComponentRegistry::instance().create(QStringLiteral("Test.Widgetish")));
    // Had a refused call replaced the entry, create would return a plain QObject and this cast
    // would give null.
    EXPECT_NE(dynamic_cast<Widgetish*>(o.get()), nullptr);
}

TEST(ComponentRegistry, LoadsTheFolderAndSkipsBrokenLibraries)
{
    auto& reg = ComponentRegistry::instance();
    QStringList logged;
    const auto report = reg.loadLibraries(QStringLiteral(TVK_TEST_COMPONENT_DIR),
                                          [&](const QString& line) { logged << line; });
    EXPECT_TRUE(report.loaded.contains(QStringLiteral("libtvktest_good.so")));
    ASSERT_EQ(report.failed.size(), 2) << report.failed.join('\n').toStdString();
    // One line is logged for each of the two failures and none for the library that loaded.
    EXPECT_EQ(logged.size(), 2);
    // The filter matches part of an entry, so an entry may hold more than the file name.
    EXPECT_TRUE(report.failed.filter(QStringLiteral("libtvktest_garbage.so")).size() == 1);
    EXPECT_TRUE(report.failed.filter(QStringLiteral("libtvktest_noentry.so")).size() == 1);

    auto info = reg.find(QStringLiteral("TestLib.Thing.1"));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->library, QStringLiteral("libtvktest_good.so"));
    std::unique_ptr<QObject> thing(reg.create(QUuid(QStringLiteral("{5d0c8f3e-2a41-4c55-9a0e-7f1b2c3d4e5f}"))));
    ASSERT_NE(thing, nullptr);
    // This name is set on the library's side, so it shows that the library's own factory made the
    // object.
    EXPECT_EQ(thing->objectName(), QStringLiteral("thing from library"));

    // Loading again neither fails nor registers twice.
    const auto again = reg.loadLibraries(QStringLiteral(TVK_TEST_COMPONENT_DIR));
    EXPECT_TRUE(again.loaded.contains(QStringLiteral("libtvktest_good.so")));
}

TEST(ComponentRegistry, MissingFolderIsReportedNotFatal)
{
    QStringList logged;
    const auto report = ComponentRegistry::instance().loadLibraries(
        QStringLiteral("/nonexistent/tarvik/components"), [&](const QString& l) { logged << l; });
    EXPECT_TRUE(report.loaded.isEmpty());
    // A missing folder gives a single log line and an empty list, and the call still returns
    // normally.
    EXPECT_EQ(logged.size(), 1);
}

// A component library has its own copy of the statics its code is built with; an object found by
// name is the process's: the library and the program reach the same one, made once.
TEST(ProcessShared, ALoadedLibraryAndTheProgramShareAnObjectByName)
{
    // QLibrary's destructor does not unload, and nothing here calls unload, so the resolved
    // function stays valid throughout the test.
    QLibrary library(QStringLiteral(TVK_TEST_COMPONENT_DIR "/libtvktest_good.so"));
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    using Get = int* (*)();
    // The lookup needs the plain, unmangled symbol name. The cast is unchecked: the type written
    // here must match the library's function.
    const auto fromLibrary = reinterpret_cast<Get>(library.resolve("tvktest_shared_number"));
    ASSERT_TRUE(fromLibrary);
    int& ours = tvk::com::processShared<int>("tvk.test.sharedNumber");
    ours = 42;
    // Addresses are compared because two separate copies could hold equal values; the 42 written
    // through ours must then be readable through the library's pointer.
    EXPECT_EQ(fromLibrary(), &ours);
    EXPECT_EQ(*fromLibrary(), 42);
    // The name selects the object, not the type: another int under another name lives elsewhere.
    EXPECT_NE(&tvk::com::processShared<int>("tvk.test.otherNumber"), &ours);
}
