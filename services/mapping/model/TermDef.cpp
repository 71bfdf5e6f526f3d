/*
 * Builds a terminal's channels from its catalogue description and places their variables in the
 * coupler's image. The constructor finds the description by type word and creates one group per
 * channel. Later assignOffsets computes each bit offset from the layout, then lets correctBits and
 * regroupForDeviceNet adjust the result for certain types. It needs a coupler as owner and a
 * description, and does nothing without them. The hex text helpers stand apart from this.
 */
#include "services/mapping/model/TermDef.h"

#include "services/mapping/catalogue/TermDesc.h"
#include "services/mapping/model/CouplerDef.h"
#include "services/mapping/model/IoConfigDoc.h"

namespace tvk::mapping {

namespace {

// Replaces only the first %d, so "Channel %d" with 3 gives "Channel 3"; a text without %d comes
// back unchanged and all channels then share it.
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
    // The terminal stays usable without channels when the word is 0, there is no document or the
    // catalogue does not know the word; description is then null, which the other methods check.
    if (word == 0 || !document)
        return;
    description = document->catalogue().findByTypeWord(word);
    if (!description)
        return;
    image = word == 9500 ? 84 : word == 9570 ? 85 : description->image;
    if (description->isControllerGroup())
        return;
    const ChannelDesc& channel = description->busChannel(fieldbusIndex);
    // Falls back to the last name present: with a single name, index 1 becomes 0. Without names
    // this is -1, and the group name below stays empty.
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
    // The groups were created with this terminal as their owner, so they go while it is still
    // whole.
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

// Null when there is no owner or the owner is not a coupler, so callers have to check.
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
    // n bytes take 3n - 1 characters, as the last has no blank after it: "0A FF" has 5, and (5 +
    // 1) / 3 gives 2. An empty text gives 0.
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
    // Digits are read by position, every third character being skipped unseen. The rounding in
    // hexTextByteCount guarantees that both digits of the last byte exist.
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
    // Index 0 is the base for direction 0, index 1 for every other direction, since the two are
    // counted separately.
    const int base[2] = {c->terminalBitOffset(0, this) + c->bitOffset(0), c->terminalBitOffset(1, this) + c->bitOffset(1)};
    for (size_t ch = 0; ch < m_channels.size(); ++ch) {
        const auto& vars = m_channels[ch]->variables();
        for (size_t v = 0; v < vars.size() && v < layout.variables.size(); ++v) {
            const int d = vars[v]->direction == 0 ? 0 : 1;
            const int stride = d == 0 ? layout.sizeIn : layout.sizeOut;
            // With base 16, a stride of 8 and an offs of 3, the variable of channel 1 lands at 16
            // + 8 + 3 = 27.
            vars[v]->setBitOffset(base[d] + static_cast<int>(ch) * stride + layout.variables[v].offs);
        }
    }
    // Both work on the offsets just set. The corrections are relative, so running them again
    // without the loop above would move the bits twice.
    correctBits();
    regroupForDeviceNet();
}

VarDef* TermDef::variableAt(int channel, int index) const
{
    if (channel < 0 || channel >= static_cast<int>(m_channels.size()))
        return nullptr;
    const auto& vars = m_channels[static_cast<size_t>(channel)]->variables();
    return index >= 0 && index < static_cast<int>(vars.size()) ? vars[static_cast<size_t>(index)].get() : nullptr;
}

void TermDef::correctBits()
{
    // Four types whose description cannot say where their status bits really lie: a variable moves
    // one bit (across a byte boundary where it has to). Channels and variables are 0-based here; a
    // position the terminal does not hold is left alone, and nothing moves below the image's start.
    struct Shift {
        int channel;
        int variable;
        int bits;
    };
    static const std::vector<Shift> k1052{{1, 2, -1}, {0, 1, +1}, {1, 0, -1}};
    static const std::vector<Shift> k1082{{0, 1, +1}, {1, 0, -1}};
    static const std::vector<Shift> k2052{{1, 2, -1}};
    // The whole type word is compared, so a terminal with a non-zero sub type in the top byte
    // matches none of these. For 1082, offsets 1 and 2 of the two variables named become 2 and 1.
    const std::vector<Shift>* shifts = typeWord == 1052   ? &k1052
                                       : typeWord == 1082 ? &k1082
                                       : typeWord == 2052 || typeWord == 2082 ? &k2052
                                                                              : nullptr;
    if (!shifts)
        return;
    for (const Shift& s : *shifts)
        if (VarDef* v = variableAt(s.channel, s.variable))
            if (v->bitOffset() + s.bits >= 0)
                v->setBitOffset(v->bitOffset() + s.bits);
}

void TermDef::regroupForDeviceNet()
{
    // A DeviceNet coupler in the packed format (sub type 0x66) sends like variables of all
    // channels together: first every channel's first variable, then every channel's second, ...
    if (fieldbusIndex != 5 || subType() != 0x66 || !description)
        return;
    // The formulas below use n as the length of each run, so the groups must match the described
    // channel count.
    const int n = description->channelCount;
    if (n <= 0 || static_cast<int>(m_channels.size()) != n)
        return;
    // The first two digits of the type number choose the layout; a number below 10 has no second
    // digit and keeps its offsets.
    const QString digits = QString::number(typeNumber());
    if (digits.size() < 2)
        return;
    const QChar first = digits[0];
    const QChar second = digits[1];
    const ChannelDesc& layout = description->busChannel(fieldbusIndex);
    const int described = static_cast<int>(layout.variables.size());
    VarDef* anchor = variableAt(0, 0);
    if (!anchor)
        return;
    // The packed block starts where the first channel's first variable already lies.
    const int b = anchor->bitOffset();
    auto place = [this](int channel, int index, int bits) {
        if (VarDef* v = variableAt(channel, index))
            v->setBitOffset(bits);
    };
    // One bit per variable: with n = 2 and b = 8, the first variables get 8 and 9, the second ones
    // 10 and 11.
    if (first == QLatin1Char('1') && QStringLiteral("02589").contains(second) && described == 2) {
        for (int i = 0; i < n; ++i) {
            place(i, 0, b + i);
            place(i, 1, b + n + i);
        }
    } else if (first == QLatin1Char('2') && (second == QLatin1Char('2') || second == QLatin1Char('9')) && described == 4) {
        // Three runs of n bits: with n = 2 and b = 0 they start at 0, 2 and 4. The variable at
        // index 3 keeps its offset.
        for (int i = 0; i < n; ++i) {
            place(i, 0, b + i);
            place(i, 1, b + n + i);
            place(i, 2, b + 2 * n + i);
        }
    } else if (first == QLatin1Char('3') && described == 2) {
        VarDef* second0 = variableAt(0, 1);
        if (!second0)
            return;
        // Channel 0 supplies the sizes for all channels. With sizes 8 and 16, n = 2 and b = 0, the
        // first variables go to 0 and 8, the second ones to 16 and 32.
        const int s1 = anchor->bitSize;
        const int s2 = second0->bitSize;
        for (int i = 0; i < n; ++i) {
            place(i, 0, b + s1 * i);
            place(i, 1, b + s1 * n + s2 * i);
        }
    }
}

} // namespace tvk::mapping
