#pragma once
// Saves a message box as the user would see it (its text, title, icon and buttons) to
// $TARVIK_SHOTS_DIR/<name>.png, so that its texts can be looked at in both languages; nothing when
// the variable is unset.
#include <QDir>
#include <QMessageBox>
#include <QString>

#include "platform/forms/MsgBox.h"

namespace tvk::test {

inline void saveBoxPicture(const forms::MsgBoxMessage& shown, const QString& name)
{
    const QString folder = qEnvironmentVariable("TARVIK_SHOTS_DIR");
    if (folder.isEmpty())
        return;
    static const QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Critical, QMessageBox::Question,
                                             QMessageBox::Warning, QMessageBox::Information};
    QMessageBox::StandardButtons buttons;
    for (forms::MsgBox::Result r : forms::MsgBox::buttonsOf(shown.buttons)) {
        switch (r) {
        case forms::MsgBox::Result::Ok: buttons |= QMessageBox::Ok; break;
        case forms::MsgBox::Result::Cancel: buttons |= QMessageBox::Cancel; break;
        case forms::MsgBox::Result::Abort: buttons |= QMessageBox::Abort; break;
        case forms::MsgBox::Result::Retry: buttons |= QMessageBox::Retry; break;
        case forms::MsgBox::Result::Ignore: buttons |= QMessageBox::Ignore; break;
        case forms::MsgBox::Result::Yes: buttons |= QMessageBox::Yes; break;
        case forms::MsgBox::Result::No: buttons |= QMessageBox::No; break;
        }
    }
    QMessageBox box(icons[static_cast<int>(shown.icon)], shown.title, shown.text, buttons);
    box.show();
    box.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace tvk::test
