/*
 * Provides the base that native modules build on: a named module with log and message boxes, and
 * helpers that check the arguments of a refresh. Load parses UserData, ReadLanguageId takes the
 * language from it, CastDeviceNode gets the document behind a node, and moduleText looks up a text
 * in that language.
 */
#include "native/support/NativeModule.h"

#include "platform/forms/MsgBox.h"

namespace tvk::native {

NativeModule::NativeModule(const QString& name, bool writeLogFile) : m_name(name)
{
    if (writeLogFile)
        m_log.SetFileName(name + QStringLiteral(".log"));
}

// A null owner is refused and the previous one stays in use.
bool NativeModule::SetMsgBoxOwner(QWidget* owner)
{
    if (!owner)
        return false;
    m_owner = owner;
    return true;
}

void NativeModule::MsgBoxError(const QString& text) const
{
    forms::MsgBox::show(m_owner, text, m_name + QStringLiteral(": Error"), forms::MsgBox::Icon::Critical);
}

void NativeModule::MsgBoxWarning(const QString& text) const
{
    forms::MsgBox::show(m_owner, text, m_name + QStringLiteral(": Warning"), forms::MsgBox::Icon::Exclamation);
}

void NativeModule::MsgBoxInfo(const QString& text) const
{
    forms::MsgBox::show(m_owner, text, m_name + QStringLiteral(": Info"), forms::MsgBox::Icon::Information);
}

int CUserDataXml::Load(const QVariant& userData, QString& message)
{
    if (!userData.isValid() || userData.isNull()) {
        message = QStringLiteral("No UserData");
        return -1;
    }
    // Preset for both failures below; it also remains after success, so callers must go by the
    // return value.
    message = QStringLiteral("Invalid UserData");
    // Starts from a fresh document, so nothing of an earlier load remains.
    m_doc = xml::Document();
    if (!m_doc.loadXML(userData.toString()))
        return -1;
    m_root = m_doc.documentElement();
    if (m_root.isNull())
        return -1;
    return 0;
}

// Succeeds when the node belongs to a document that is not empty. Otherwise the failure is logged
// and the status is nonzero, which is what callers test.
CastResult CastDeviceNode(const xml::Node& node, LOG_CReport& log)
{
    CastResult r;
    if (!node.isNull()) {
        r.document = node.ownerDocument();
        if (!r.document.isEmpty())
            return r;
    }
    log.Printf("Cast of DeviceNode failed: invalid argument (0x%08X)\n",
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(&node)));
    r.status = -32768;
    r.message = QStringLiteral("Cast of DeviceNode failed.");
    return r;
}

// A missing element and a text that is not a number both give 0; " 7 " is trimmed and gives 7.
int ReadLanguageId(const CUserDataXml& userData)
{
    const xml::Node n = userData.document().selectSingleNode(QStringLiteral("/Params/LanguageId"));
    if (n.isNull())
        return 0;
    bool ok = false;
    const int v = n.text().trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Ids below kSharedColumnTexts are the column titles common to modules; the id kSharedColumnTexts
// itself is ownTexts[0]. An id outside both tables gives an empty string, and a language other
// than 1 gives English.
QString moduleText(std::span<const std::array<const char*, 2>> ownTexts, int id, int language)
{
    static const std::array<std::array<const char*, 2>, kSharedColumnTexts> columns{{
        {"Pos", "Pos"},
        {"Type", "Typ"},
        {"Channel", "Kanal"},
        {"I-Address", "E-Adresse"},
        {"Bitsize", "Bitlänge"},
        {"O-Address", "A-Adresse"},
    }};
    const char* const* pair = nullptr;
    if (id >= 0 && id < kSharedColumnTexts)
        pair = columns[static_cast<size_t>(id)].data();
    else if (id >= kSharedColumnTexts && id - kSharedColumnTexts < static_cast<int>(ownTexts.size()))
        pair = ownTexts[static_cast<size_t>(id - kSharedColumnTexts)].data();
    return pair ? QString::fromUtf8(pair[language == 1 ? 1 : 0]) : QString();
}

} // namespace tvk::native
