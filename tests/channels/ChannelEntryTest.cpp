// The number fields of both channel dialogs (the device-access dialog also sets up the panel link):
// a time-out of 0 or less, a number beyond the field or an emptied field is refused by name and
// range, and neither OK nor Test stores or hands on anything.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "ChannelFixture.h"
#include "app/channels/frmParamHvDcCOM.h"
#include "app/channels/frmParamHvDcNelmGX3.h"
#include "platform/devcom/NelmDeviceObj.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "support/TypedKeys.h"

using namespace tvk;
using forms::ScopedMsgBoxAnswer;

namespace {

struct SerialKind {
    using Dialog = channels::frmParamHvDcCOM;
    using Channel = devcom::SerialDeviceObj;
    static void prepare(Dialog*) {}
};
struct NelmKind {
    using Dialog = channels::frmParamHvDcNelmGX3;
    using Channel = devcom::NelmDeviceObj;
    // The net id field shows no stored net id: one is typed, so that only the numbers are at stake.
    static void prepare(Dialog* dialog)
    {
        forms::findControl<QLineEdit>(dialog, QStringLiteral("editIpAddr"), 0)->setText(QStringLiteral("127.0.0.1.1.1"));
    }
};

template <class Kind>
class ChannelEntry : public test::ChannelDialogFixture<typename Kind::Dialog, typename Kind::Channel> {};

using Kinds = testing::Types<SerialKind, NelmKind>;
TYPED_TEST_SUITE(ChannelEntry, Kinds);

} // namespace

TYPED_TEST(ChannelEntry, ATimeOutOfZeroOrLessOrAnEmptiedFieldIsRefusedAndNothingIsStored)
{
    const struct {
        const char* field;
        const char* text;
        const char* button;
        int language;
        const char* message;
    } cases[] = {
        {"fpLITimeOut", "0", "cmdOK", 7, "Timeout: \"0\" liegt nicht zwischen 1 und 2147483647. Es wurde nichts geschrieben."},
        {"fpLITimeOut", "-5", "cmdTest", 7,
         "Timeout: \"-5\" liegt nicht zwischen 1 und 2147483647. Es wurde nichts geschrieben."},
        {"fpLITimeOut", "99999999999", "cmdOK", 9,
         "Timeout: \"99999999999\" is not between 1 and 2147483647. Nothing was written."},
        {"fpLITimeOut", "", "cmdOK", 9,
         "Timeout: no value entered; enter a number between 1 and 2147483647. Nothing was written."},
        {"fpLImultiPoint", "", "cmdTest", 7,
         "Multipoint: kein Wert eingegeben; erwartet wird eine Zahl zwischen 0 und 255. Es wurde nichts geschrieben."},
        // The telegram carries the multipoint address in one byte.
        {"fpLImultiPoint", "300", "cmdOK", 7, "Multipoint: \"300\" liegt nicht zwischen 0 und 255. Es wurde nichts geschrieben."},
        {"fpLImultiPoint", "256", "cmdTest", 9, "Multipoint: \"256\" is not between 0 and 255. Nothing was written."},
        {"fpLImultiPoint", "-1", "cmdOK", 9, "Multipoint: \"-1\" is not between 0 and 255. Nothing was written."},
        // Typed key by key, a comma or a letter stays in the field: it never leaves another number.
        {"fpLITimeOut", "12,5", "cmdOK", 7,
         "Timeout: \"12,5\" ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen 1 und 2147483647. "
         "Es wurde nichts geschrieben."},
        {"fpLImultiPoint", "3a", "cmdOK", 9,
         "Multipoint: \"3a\" is not a number; enter a number between 0 and 255. Nothing was written."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " \"" << c.text << "\" " << c.button);
        LanguageHelper().SetThreadLanguage(c.language, 1);
        this->setCommon(QStringLiteral("Timeout"), QStringLiteral("400"));
        this->setCommon(QStringLiteral("MultiPoint"), QStringLiteral("2"));
        this->open();
        TypeParam::prepare(this->m_dialog.data());
        const int32_t timeoutBefore = this->m_channel->params().timeout();
        // As a user types: the old text replaced, then Return.
        auto* field = this->template control<QLineEdit>(c.field);
        test::typeOver(field, QString::fromLatin1(c.text));
        QTest::keyClick(field, Qt::Key_Return);
        ScopedMsgBoxAnswer answers;
        this->template control<QPushButton>(c.button)->click();
        this->settle();
        ASSERT_EQ(answers.messages().size(), 1) << "the refusal, and no test of the channel";
        EXPECT_EQ(answers.messages()[0].text, QString::fromLatin1(c.message));
        ASSERT_FALSE(this->m_dialog.isNull()) << "the dialog stays open";
        EXPECT_TRUE(this->common(QStringLiteral("Device")).isNull());
        EXPECT_EQ(this->common(QStringLiteral("Timeout")), QStringLiteral("400"));
        EXPECT_EQ(this->common(QStringLiteral("MultiPoint")), QStringLiteral("2"));
        EXPECT_EQ(this->m_channel->params().timeout(), timeoutBefore);
        if (!*c.text)
            EXPECT_EQ(field->text(), QString::fromLatin1(QByteArray(c.field) == "fpLITimeOut" ? "400" : "2"))
                << "an emptied field shows the stored value again";
        delete this->m_dialog.data();
    }
    // The least time-out and the highest multipoint address are taken.
    LanguageHelper().SetThreadLanguage(7, 1);
    this->open();
    TypeParam::prepare(this->m_dialog.data());
    test::typeOver(this->template control<QLineEdit>("fpLITimeOut"), QStringLiteral("1"));
    test::typeOver(this->template control<QLineEdit>("fpLImultiPoint"), QStringLiteral("255"));
    ScopedMsgBoxAnswer answers;
    this->template control<QPushButton>("cmdOK")->click();
    this->settle();
    EXPECT_TRUE(answers.messages().isEmpty());
    EXPECT_TRUE(this->m_dialog.isNull());
    EXPECT_EQ(this->common(QStringLiteral("Timeout")), QStringLiteral("1"));
    EXPECT_EQ(this->common(QStringLiteral("MultiPoint")), QStringLiteral("255"));
    EXPECT_EQ(this->m_channel->params().timeout(), 1);
}
