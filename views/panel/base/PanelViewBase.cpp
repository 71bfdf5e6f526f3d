#include "views/panel/base/PanelViewBase.h"

#include "platform/forms/ControlNames.h"
#include "platform/forms/Hourglass.h"
#include "viewkit/Captions.h"
#include "viewkit/ScrolledWindow.h"
#include "views/panel/base/PanelStrings.h"

namespace tvk::panel {

PanelViewBase::PanelViewBase(QWidget* parent) : ViewBase(parent)
{
    createScrolledWindow();
}

QWidget* PanelViewBase::surface() const
{
    return scrolledWindow()->contents();
}

void PanelViewBase::takeRefreshArguments(const xml::Node& node, const DevComPtr& objDevCom, const QVariant& userData)
{
    keepRefreshArguments(node, objDevCom);
    m_link = panelLinkOf(objDevCom);
    const Params params = Params::parse(userData).params;
    m_companyId = params.CompanyId;
    m_languageId = params.LanguageId;
    applyEnglishCaptions(this, m_languageId, panelStrings(), englishCaptions());
    fitControlsToText();
}

bool PanelViewBase::ReadImage(int count)
{
    if (!isOnline() || !m_link)
        return !isOnline();
    forms::Hourglass hourglass;
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    try {
        m_link->ReadDpramBytes(0, count, bytes.data());
    } catch (const ComError&) {
        // Byte by byte, to keep what can be read before the failing address.
        for (int a = 0; a < count; ++a) {
            try {
                m_link->ReadDpramByte(a, bytes[static_cast<size_t>(a)]);
            } catch (const ComError&) {
                return false;
            }
            m_image.load(a, bytes[static_cast<size_t>(a)]);
        }
        return true;
    }
    for (int a = 0; a < count; ++a)
        m_image.load(a, bytes[static_cast<size_t>(a)]);
    return true;
}

bool PanelViewBase::WriteImage(int below)
{
    if (!m_link)
        return !isOnline();
    forms::Hourglass hourglass;
    for (int a : m_image.changedAddresses(below)) {
        try {
            m_link->WriteDpramByte(a, m_image.at(a));
        } catch (const ComError&) {
            return false;
        }
        m_image.load(a, m_image.at(a));
    }
    return true;
}

std::optional<std::array<uint8_t, 6>> PanelViewBase::readNetId()
{
    if (!m_link)
        return std::nullopt;
    std::vector<uint8_t> buffer(7, 0);
    try {
        m_link->PLCIntfRead(0, 0, 33, 3, buffer);
    } catch (const ComError&) {
        return std::nullopt;
    }
    std::array<uint8_t, 6> id{};
    std::copy_n(buffer.begin(), 6, id.begin());
    return id;
}

bool PanelViewBase::step(const std::function<void()>& statement)
{
    if (!m_link)
        return false;
    try {
        statement();
        return true;
    } catch (const ComError&) {
        return false;
    }
}

QLabel* PanelViewBase::label(QWidget* parent, const QString& name, const QString& text, int l, int t, int w, int h)
{
    auto* c = forms::makeControl<QLabel>(parent, name, l, t, w, h);
    c->setText(text);
    return c;
}

QCheckBox* PanelViewBase::check(QWidget* parent, const QString& name, const QString& text, int l, int t, int w, int h)
{
    auto* c = forms::makeControl<QCheckBox>(parent, name, l, t, w, h);
    c->setText(text);
    return c;
}

QPushButton* PanelViewBase::button(QWidget* parent, const QString& name, const QString& text, int l, int t, int w, int h)
{
    auto* c = forms::makeControl<QPushButton>(parent, name, l, t, w, h);
    c->setText(text);
    return c;
}

} // namespace tvk::panel
