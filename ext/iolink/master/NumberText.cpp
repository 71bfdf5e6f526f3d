#include "ext/iolink/master/NumberText.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <QByteArray>

namespace tvk::iolink {

namespace {

bool isHexText(const QString& text)
{
    return text.contains(QLatin1String("0x")) || text.contains(QLatin1String("0X"))
           || text.contains(QLatin1String("#x")) || text.contains(QLatin1String("#X"));
}

uint64_t readHex(const QString& text)
{
    const QString rest = text.mid(2).toLower();
    uint64_t value = 0;
    int digits = 0;
    for (QChar c : rest) {
        if (digits == 16)
            break;
        int d;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d = c.unicode() - '0';
        else if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            d = c.unicode() - 'a' + 10;
        else
            break;
        value = (value << 4) | static_cast<uint64_t>(d);
        ++digits;
    }
    return value;
}

} // namespace

int64_t ParseNumberText(const QString& text)
{
    if (isHexText(text))
        return static_cast<int64_t>(readHex(text));
    const QByteArray bytes = text.toLatin1();
    errno = 0;
    return static_cast<int64_t>(std::strtoll(bytes.constData(), nullptr, 10));
}

double ParseRealText(const QString& text)
{
    if (isHexText(text))
        return static_cast<double>(readHex(text));
    // The number is read with a point as decimal separator whatever the user's locale says.
    QByteArray bytes = text.toLatin1();
    const char* begin = bytes.constData();
    while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r' || *begin == '\f' || *begin == '\v')
        ++begin;
    const char* p = begin;
    if (*p == '+' || *p == '-')
        ++p;
    bool digits = false;
    while (*p >= '0' && *p <= '9') { ++p; digits = true; }
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9') { ++p; digits = true; }
    }
    if (!digits)
        return 0.0;
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '+' || *e == '-')
            ++e;
        if (*e >= '0' && *e <= '9') {
            while (*e >= '0' && *e <= '9')
                ++e;
            p = e;
        }
    }
    bool ok = false;
    const double value = QByteArray(begin, static_cast<qsizetype>(p - begin)).toDouble(&ok);
    return ok ? value : 0.0;
}

std::array<uint8_t, 6> ParseNetId(const QString& text)
{
    std::array<uint8_t, 6> id{};
    const QByteArray bytes = text.toLatin1();
    const char* p = bytes.constData();
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            if (*p != '.')
                break;
            ++p;
        }
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(p, &end, 10);
        if (end == p)
            break;
        id[static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<unsigned long>(v) & 0xFF);
        p = end;
    }
    return id;
}

} // namespace tvk::iolink
