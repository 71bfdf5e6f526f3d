#include "services/mapping/model/TermDef.h"

#include "services/mapping/catalogue/TermDesc.h"
#include "services/mapping/model/CouplerDef.h"
#include "services/mapping/model/IoConfigDoc.h"

namespace tvk::mapping {

namespace {

QString formatChannelName(const QString& format, int number)
{
    QString text = format;
    const int at = text.indexOf(QLatin1String("%d"));
    if (at >= 0)
        text.replace(at, 2, QString::number(number));
    return text;
}

} // namespace

TermDef::TermDef(CouplerDef* coupler_, uint32_t word, const QString& name_, const QString& comment_, int englishOnly)
    : TreeItem(coupler_, name_, comment_)
{
    kind = 6;
    takeNewId();
    itemCode = 12;
    typeWord = word;
    languageIndex = (englishOnly == 0 && document && document->applicationLanguage() == 1031) ? 1 : 0;
    if (coupler_)
        fieldbusIndex = coupler_->fieldbusIndex();
    if (word == 0 || !document)
        return;
    description = document->catalogue().findByTypeWord(word);
    if (!description)
        return;
    image = word == 9500 ? 84 : word == 9570 ? 85 : description->image;
    if (description->isControllerGroup())
        return;
    const ChannelDesc& channel = description->busChannel(fieldbusIndex);
    const int lang = std::min<int>(languageIndex, static_cast<int>(channel.names.size()) - 1);
    for (int c = 0; c < description->channelCount; ++c) {
        const QString groupName = lang >= 0 ? formatChannelName(channel.names[lang], c + 1) : QString();
        auto group = std::make_unique<VarGrpDef>(this, VarGrpDef::kChannel, groupName, QString(), false);
        for (size_t i = 0; i < channel.variables.size(); ++i) {
            const VarDesc& v = channel.variables[i];
            const QString varName = v.names.isEmpty() ? QString() : v.names[std::min<int>(languageIndex, v.names.size() - 1)];
            group->insertAt(static_cast<int>(i), std::make_unique<VarDef>(group.get(), varName, QString(), v.inOut, v.type,
                                                                          v.size, 0, 0, v.flags, 0));
        }
        m_channels.push_back(std::move(group));
    }
}

TermDef::~TermDef()
{
    m_channels.clear();
    releaseOwnId();
}

IdMap* TermDef::idMap()
{
    return document ? &document->terminalIds() : nullptr;
}

void TermDef::updateItem(int flag)
{
    if (flag)
        if (CouplerDef* c = coupler())
            c->updateItem(1);
}

CouplerDef* TermDef::coupler() const
{
    return dynamic_cast<CouplerDef*>(owner);
}

QString bytesToHexText(const uint8_t* bytes, int count)
{
    static const char digits[] = "0123456789ABCDEF";
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += QLatin1Char(' ');
        text += QLatin1Char(digits[bytes[i] >> 4]);
        text += QLatin1Char(digits[bytes[i] & 0xF]);
    }
    return text;
}

int hexTextByteCount(const QString& text)
{
    return (static_cast<int>(text.size()) + 1) / 3;
}

bool hexTextToBytes(const QString& text, uint8_t* buffer, int& size)
{
    const int count = hexTextByteCount(text);
    if (count > size)
        return false;
    size = count;
    const QString upper = text.toUpper();
    auto digit = [](QChar c) {
        const int v = QStringLiteral("0123456789ABCDEF").indexOf(c);
        return v < 0 ? 0 : v;   // a character that is no digit counts as 0
    };
    for (int i = 0; i < count; ++i)
        buffer[i] = static_cast<uint8_t>(digit(upper[3 * i]) * 16 + digit(upper[3 * i + 1]));
    return true;
}

void TermDef::assignOffsets()
{
    CouplerDef* c = coupler();
    if (!c || !description)
        return;
    const ChannelDesc& layout = description->busChannel(*c);
    const int base[2] = {c->terminalBitOffset(0, this) + c->bitOffset(0), c->terminalBitOffset(1, this) + c->bitOffset(1)};
    for (size_t ch = 0; ch < m_channels.size(); ++ch) {
        const auto& vars = m_channels[ch]->variables();
        for (size_t v = 0; v < vars.size() && v < layout.variables.size(); ++v) {
            const int d = vars[v]->direction == 0 ? 0 : 1;
            const int stride = d == 0 ? layout.sizeIn : layout.sizeOut;
            vars[v]->setBitOffset(base[d] + static_cast<int>(ch) * stride + layout.variables[v].offs);
        }
    }
}

} // namespace tvk::mapping
