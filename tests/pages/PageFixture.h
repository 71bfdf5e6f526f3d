#pragma once
// A register page of TvkTermHw created by its ProgID on a station of the in-process simulated
// device, driven through its controls by objectName.
#include <QComboBox>
#include <QLineEdit>
#include <tuple>
#include <utility>
#include <vector>

#include "TermViewFixture.h"
#include "platform/forms/SpinButton.h"

namespace tvk::test {

using Regs = std::vector<std::pair<int, uint16_t>>;
using Texts = std::vector<std::pair<const char*, const char*>>;

class PageTest : public TermViewTest {
protected:
    static void SetUpTestSuite()
    {
        QString error;
        ASSERT_TRUE(com::ComponentRegistry::instance().loadLibrary(QStringLiteral(TVK_TERMHW_LIBRARY), &error))
            << error.toStdString();
    }

    static Opening page(const char* cls, const char* name, int channel = 0)
    {
        Opening o;
        o.progId = QStringLiteral("TvkTermHw.") + QLatin1String(cls);
        o.deviceName = QLatin1String(name);
        o.channel = channel;
        return o;
    }
    // A terminal without factory values.
    static QString terminal(const char* type, int channels = 1, const char* firmware = "1A")
    {
        return QStringLiteral("<Terminal type=\"%1\" firmware=\"%2\" channels=\"%3\">"
                              "<Option name=\"defaults\" value=\"off\"/></Terminal>")
            .arg(QLatin1String(type), QLatin1String(firmware))
            .arg(channels);
    }

    // Types a text into a field and leaves it.
    void type(const QString& field, const QString& text)
    {
        auto* e = ctl<QLineEdit>(field);
        e->setText(text);
        emit e->editingFinished();
    }
    QString shown(const QString& field) const { return ctl<QLineEdit>(field)->text(); }
    bool enabled(const QString& name) const { return ctl(name)->isEnabled(); }
    void choose(const QString& combo, int entry)
    {
        auto* c = ctl<QComboBox>(combo);
        c->setCurrentIndex(entry);
        emit c->activated(entry);
    }
    // Sets the registers of a channel before the page opens.
    void pokeAll(int channel, std::initializer_list<std::pair<int, uint16_t>> regs, int position = 1)
    {
        for (const auto& [r, v] : regs)
            poke(position, channel, r, v);
    }
    // The registers written, in order, as (channel, register, value).
    std::vector<std::tuple<int, int, int>> writeSequence() const
    {
        std::vector<std::tuple<int, int, int>> out;
        for (const auto& c : writes())
            out.emplace_back(c.tableOrChannel, c.first, c.data.empty() ? -1 : c.data[0] & 0xFFFF);
        return out;
    }
    int writeCount() const { return static_cast<int>(writes().size()); }
};

} // namespace tvk::test
