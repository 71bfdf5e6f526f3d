#pragma once
// What the channel tests share: a registry and a data folder of their own, COM ports that lead
// nowhere unless a test maps them, German as the thread language, and reading the common values;
// for the dialogs, a dialog opened on a channel object and the simulated station.
#include <initializer_list>
#include <memory>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

#include "interfaces/DeviceObj.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/MsgBox.h"
#include "platform/registry/RegAccess.h"
#include "platform/xml/Xml.h"
#include "support/SimProcess.h"
#include "support/TypedKeys.h"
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

    // The message of a channel test that reached the station.
    static void expectTestSucceeded(const forms::MsgBoxMessage& m)
    {
        EXPECT_EQ(m.text, QStringLiteral("Communication with coupler successful"));
        EXPECT_EQ(m.title, QStringLiteral("Test communication"));
        EXPECT_EQ(m.icon, forms::MsgBox::Icon::Information);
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

// A channel dialog opened as the main window opens it, on the fixture's own channel object of the
// given kind or on another one; deleted at the end if it is still open.
template <class Dialog, class Channel>
class ChannelDialogFixture : public ChannelFixture {
protected:
    void TearDown() override
    {
        delete m_dialog.data();
        ChannelFixture::TearDown();
    }

    // Starts the simulated station program with a station file (the demo station by default).
    void startStation(const QString& stationFile = QStringLiteral("demo.xml"))
    {
        m_sim = std::make_unique<SimProcess>(stationFile);
        ASSERT_TRUE(m_sim->ok()) << qPrintable(m_sim->error());
    }

    void open(DevComPtr device = {})
    {
        m_device = device ? device : m_channel;
        m_dialog = new Dialog;
        xml::Node node;
        QVariant userData = QStringLiteral("Halvren");
        EXPECT_FALSE(m_dialog->RefreshData(node, m_device, userData).isValid());
        EXPECT_TRUE(m_dialog->isVisible());
        EXPECT_FALSE(m_dialog->isModal());
        // What the dialog loads beside the window (the serial port scan) is there.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !m_dialog || !m_dialog->loading(); }, 10000));
    }

    template <typename T>
    T* control(const char* name, int index = -1)
    {
        T* c = forms::findControl<T>(m_dialog.data(), QString::fromLatin1(name), index);
        EXPECT_TRUE(c) << name << " " << index;
        return c;
    }

    // A caption of the dialog: the control by name (and index in its array), and its text.
    struct Caption {
        const char* name;
        int index;
        const char* text;
    };
    // The dialog opened in English shows its title and each caption given (a frame's title, a
    // label's or a button's text).
    void expectEnglishCaptions(const char* title, std::initializer_list<Caption> captions)
    {
        LanguageHelper().SetThreadLanguage(9, 1);
        open();
        EXPECT_EQ(m_dialog->windowTitle(), QString::fromUtf8(title));
        for (const Caption& c : captions) {
            SCOPED_TRACE(testing::Message() << c.name << " " << c.index);
            QWidget* w = control<QWidget>(c.name, c.index);
            if (!w)
                continue;
            QString shown;
            if (auto* frame = qobject_cast<QGroupBox*>(w))
                shown = frame->title();
            else if (auto* label = qobject_cast<QLabel*>(w))
                shown = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(w))
                shown = button->text();
            else
                ADD_FAILURE() << "no caption to compare";
            EXPECT_EQ(shown, QString::fromUtf8(c.text));
        }
    }

    // "Test..." has an access key in both languages that no other control of the dialog carries.
    // In both languages every button of the dialog carries an access key, and none is carried by
    // another control of the same page (a tab page, or the dialog when it has none).
    void expectEveryButtonHasAnAccessKeyOfItsOwn()
    {
        for (const int language : {7, 9}) {
            SCOPED_TRACE(language);
            LanguageHelper().SetThreadLanguage(language, 1);
            open();
            auto* test = control<QPushButton>("cmdTest");
            ASSERT_TRUE(test);
            for (QPushButton* button : m_dialog->template findChildren<QPushButton*>()) {
                SCOPED_TRACE(button->objectName().toStdString());
                EXPECT_FALSE(QKeySequence::mnemonic(button->text()).isEmpty()) << button->text().toStdString();
                QWidget* page = button->parentWidget();
                while (page != m_dialog.data() && !qobject_cast<QStackedWidget*>(page->parentWidget()))
                    page = page->parentWidget();
                EXPECT_EQ(controlsWithAccessKeyOf(page, button->text()), QStringList{button->objectName()});
            }
            delete m_dialog.data();
        }
        LanguageHelper().SetThreadLanguage(7, 1);
    }

    std::shared_ptr<Channel> m_channel = std::make_shared<Channel>();
    DevComPtr m_device;
    QPointer<Dialog> m_dialog;
    std::unique_ptr<SimProcess> m_sim;
};

} // namespace tvk::test
