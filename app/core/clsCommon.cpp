#include "app/core/clsCommon.h"

#include <limits>
#include <memory>

#include "platform/registry/RegAccess.h"

namespace tvk::app {

namespace {
std::unique_ptr<clsCommon>& slot()
{
    static std::unique_ptr<clsCommon> s;
    return s;
}
const QString kLanguageValue = QStringLiteral("Language");
} // namespace

clsCommon& clsCommon::instance()
{
    if (!slot()) {
        // Two steps: the object must be in place before its creation sets the language, so that a
        // listener asking for the instance gets this one.
        slot().reset(new clsCommon());
        slot()->fLoadLanguage();
    }
    return *slot();
}

bool clsCommon::exists()
{
    return slot() != nullptr;
}

void clsCommon::release()
{
    slot().reset();
}

clsCommon::clsCommon()
    : m_companyRegKey(QStringLiteral("SOFTWARE\\Halvren\\Tarvik_V4\\Common")),
      m_companyName(QStringLiteral("Halvren"))
{
}

clsCommon::~clsCommon()
{
    fSaveLanguage();
}

void clsCommon::setDevChannel(int32_t channel)
{
    m_devChannel = channel;
    emit ChangedDevChannel(m_devChannel);
}

void clsCommon::setLanguageType(int16_t language)
{
    m_languageType = language;
    LanguageHelper helper;
    if (language == 0)
        helper.SetThreadLanguage(7, 1);
    else if (language == 1)
        helper.SetThreadLanguage(9, 1);
    emit ChangedLanguage(m_languageType);
    fSaveLanguage();
}

QString clsCommon::languageText(int language)
{
    return QString::number(language).leftJustified(2, QLatin1Char(' '));
}

int32_t clsCommon::leadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 0x80; ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        if (value > std::numeric_limits<int32_t>::max())
            return 0;   // no such language: the default
    }
    return static_cast<int32_t>(negative ? -value : value);
}

void clsCommon::fLoadLanguage()
{
    RegAccess reg;
    QString text;
    int32_t language = 0;
    if (reg.ReadRegString(HKEY_CURRENT_USER, m_companyRegKey, kLanguageValue, text))
        language = leadingNumber(text);
    else
        reg.CreateRegString(HKEY_CURRENT_USER, m_companyRegKey, kLanguageValue, QStringLiteral("0"));
    if (language < std::numeric_limits<int16_t>::min() || language > std::numeric_limits<int16_t>::max())
        language = 0;
    setLanguageType(static_cast<int16_t>(language));
    fSaveLanguage();
}

void clsCommon::fSaveLanguage()
{
    // A value that cannot be written is tried once more with its key created; either way the
    // language in use stays what it is and the next start tries again.
    RegAccess reg;
    const QString text = languageText(m_languageType);
    if (!reg.WriteRegString(HKEY_CURRENT_USER, m_companyRegKey, kLanguageValue, text))
        reg.CreateRegString(HKEY_CURRENT_USER, m_companyRegKey, kLanguageValue, text);
}

} // namespace tvk::app
