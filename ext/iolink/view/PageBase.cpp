/*
 * Supplies the pages' shared base: the borrowed master, the port number and one place where failed
 * calls become a message.
 */
#include "ext/iolink/view/PageBase.h"


#include "interfaces/ComError.h"
#include "platform/forms/MsgBox.h"
#include "interfaces/Language.h"

namespace tvk::iolink {

QString refusalTitle()
{
    return lang::pick(LanguageHelper::current(), QStringLiteral("Fehler"), QStringLiteral("Error"));
}

PageBase::PageBase(CGxExtPP& master, int port, QWidget* parent)
    : QWidget(parent), m_master(master), m_port(port)
{
}

// Catches ComError only; what the handler did before failing stays done, and the caller continues
// afterwards.
void PageBase::guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const ComError& e) {
        forms::MsgBox::show(this, QString::fromStdString(e.what()), QStringLiteral("Error"), forms::MsgBox::Icon::Critical);
    }
}

} // namespace tvk::iolink
