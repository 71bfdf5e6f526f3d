#include "ext/iolink/view/PageBase.h"

#include "interfaces/ComError.h"
#include "platform/forms/MsgBox.h"

namespace tvk::iolink {

QRect dluRect(int x, int y, int w, int h)
{
    return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8);
}

void placeDlu(QWidget* w, int x, int y, int width, int height)
{
    w->setGeometry(dluRect(x, y, width, height));
}

PageBase::PageBase(CGxExtPP& master, int port, QWidget* parent)
    : QWidget(parent), m_master(master), m_port(port)
{
}

void PageBase::guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const ComError& e) {
        forms::MsgBox::show(this, QString::fromStdString(e.what()), QStringLiteral("Error"), forms::MsgBox::Icon::Critical);
    }
}

} // namespace tvk::iolink
