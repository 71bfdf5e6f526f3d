#pragma once
// The views of a table of worked cases: registers read, what the controls show, what the user does,
// and what Apply writes and says.
#include <utility>
#include <vector>
#include <QComboBox>
#include <QGroupBox>

#include "TermViewFixture.h"

namespace tvk::test {

using Regs = std::vector<std::pair<int, uint16_t>>;
using Texts = std::vector<std::pair<const char*, const char*>>;

struct ViewCase {
    const char* what;
    Regs read;                           // poked before the view opens
    std::vector<const char*> ticked;     // check boxes or options shown ticked
    std::vector<const char*> clear;      // shown clear
    Texts shown;                         // field texts shown
    std::vector<const char*> clicks;     // then clicked
    Texts entries;                       // then typed
    Regs written;                        // after Apply
    std::vector<const char*> messages = {};   // the messages Apply shows, in order
};

class AnalogViews : public TermViewTest {
protected:
    // A terminal without factory values, so that the cases set every register they read.
    static QString terminal(const char* type, int channels = 2, int suffix = 0)
    {
        return QStringLiteral("<Terminal type=\"%1\" firmware=\"1A\" channels=\"%2\" suffix=\"%3\">"
                              "<Option name=\"defaults\" value=\"off\"/></Terminal>")
            .arg(QLatin1String(type))
            .arg(channels)
            .arg(suffix);
    }

    void run(const Opening& opening, const QString& terminalXml, const std::vector<ViewCase>& cases)
    {
        station(terminalXml);
        for (const ViewCase& c : cases) {
            SCOPED_TRACE(c.what);
            for (int r = 32; r < 64; ++r)
                poke(1, 0, r, 0);
            for (const auto& [r, v] : c.read)
                poke(1, 0, r, v);
            open(opening);
            for (const char* name : c.ticked)
                EXPECT_TRUE(ticked(QLatin1String(name))) << name;
            for (const char* name : c.clear)
                EXPECT_FALSE(ticked(QLatin1String(name))) << name;
            for (const auto& [name, text] : c.shown)
                EXPECT_EQ(this->text(QLatin1String(name)), QString::fromUtf8(text)) << name;
            for (const char* name : c.clicks)
                click(QLatin1String(name));
            for (const auto& [name, text] : c.entries)
                setText(QLatin1String(name), QString::fromUtf8(text));
            forms::ScopedMsgBoxAnswer answers;
            apply();
            ASSERT_EQ(answers.messages().size(), static_cast<qsizetype>(c.messages.size()));
            for (size_t k = 0; k < c.messages.size(); ++k) {
                const auto& m = answers.messages()[static_cast<qsizetype>(k)];
                EXPECT_EQ(m.text, QString::fromUtf8(c.messages[k]));
                // A refused entry is told with an OK button and no icon.
                EXPECT_EQ(m.icon, forms::MsgBox::Icon::None) << m.text.toStdString();
                EXPECT_EQ(m.buttons, forms::MsgBox::Buttons::Ok) << m.text.toStdString();
            }
            for (const auto& [r, v] : c.written)
                EXPECT_EQ(reg(1, 0, r), v) << "R" << r << " = 0x" << std::hex << reg(1, 0, r);
        }
    }

    void choose(const QString& combo, int entry) { pickEntry(combo, entry); }
};

} // namespace tvk::test
