#include "ext/iolink/view/PageBase.h"

#include <QApplication>
#include <QFontMetrics>

#include "interfaces/ComError.h"
#include "platform/forms/MsgBox.h"

namespace tvk::iolink {

QRect dluRect(int x, int y, int w, int h)
{
    // A dialog unit is a quarter of the font's average character width across and an eighth of
    // its height down, so the forms keep their proportions in the font they are shown in.
    const QFontMetrics metrics(QApplication::font());
    const int cx = qMax(metrics.averageCharWidth(), 6);
    const int cy = qMax(metrics.height(), 13);
    return QRect(x * cx / 4, y * cy / 8, w * cx / 4, h * cy / 8);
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
