#include "platform/forms/ScrollingMenu.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>

namespace tvk::forms {

namespace {

// The menu's own style, answering that menus scroll; everything else is the application's style.
class ScrollingMenuStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_Menu_Scrollable)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void scrollWhenTooLong(QMenu* menu)
{
    if (!menu)
        return;
    // One style for all such menus, living as long as the application (a widget does not own the
    // style it is given); a proxy without a base style of its own follows the application's style.
    static QPointer<ScrollingMenuStyle> style;
    if (!style) {
        style = new ScrollingMenuStyle;
        style->setParent(QCoreApplication::instance());
    }
    menu->setStyle(style);
}

} // namespace tvk::forms
