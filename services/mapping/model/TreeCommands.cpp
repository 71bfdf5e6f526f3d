// The tree item base's context-menu commands, its ".gce" file commands and its own icon.
#include <QFile>

#include "platform/files/BoundedRead.h"
#include "services/mapping/archive/ItemExchange.h"
#include "services/mapping/model/IoConfigDoc.h"
#include "services/mapping/model/TreeItem.h"

namespace tvk::mapping {

// Sets the entries common to tree items; TermDef calls this first and then adds its own. The check
// mark is erased explicitly because the caller may pass a menu that was filled before.
void TreeItem::updateMenu(TreeMenu& menu)
{
    menu.enable(kCmdAddMember);
    menu.enable(kCmdAdd);
    menu.enable(kCmdDelete, deletable);
    menu.enable(kCmdDisable);
    if (disabled)
        menu.checked.insert(kCmdDisable);
    else
        menu.checked.erase(kCmdDisable);
}

// Deleting and exporting go through the owner, so an item without one ignores them. Importing puts
// the new item under this one. Nothing may touch this item after dropItem.
void TreeItem::onCommand(int command, int value, const TreeUi& ui)
{
    switch (command) {
    case kCmdAddMember:
        onMemberAddCommand(value);
        break;
    case kCmdAdd:
        onAddCommand(value);
        break;
    case kCmdDelete:
        if (owner && deletable)
            owner->dropItem(*this, value, false, ui);   // this item may be destroyed now
        break;
    case kCmdExport:
        if (owner)
            owner->exportItemToFile(*this, ui);
        break;
    case kCmdImport:
        importItemFromFile(nullptr, ui);
        break;
    case kCmdDisable:
        disabled = !disabled;
        if (document)
            document->setConfigChanged();
        updateItem(1);
        break;
    default:
        break;
    }
}

// The base accepts no removal; false tells the caller that the child is still there.
bool TreeItem::dropItem(TreeItem& child, int value, bool silent, const TreeUi& ui)
{
    (void)child;
    (void)value;
    (void)silent;
    (void)ui;
    return false;
}

// False means either cancelled or failed, but only a failure shows a message.
bool TreeItem::exportItemToFile(TreeItem& item, const TreeUi& ui)
{
    const QString fileName = ui.fileName(true);
    if (fileName.isEmpty())
        return false;
    QString error;
    if (!exportItem(fileName, item, &error)) {
        ui.tell(error);
        return false;
    }
    return true;
}

// Returns -1 when the user cancels, 0 on success and otherwise importItem's error, which is shown.
// Without a relink function the question is answered with no.
int TreeItem::importItemFromFile(TreeItem* after, const TreeUi& ui)
{
    const QString fileName = ui.fileName(false);
    if (fileName.isEmpty())
        return -1;
    QString error;
    const RelinkQuestion ask = ui.relink ? RelinkQuestion(ui.relink) : RelinkQuestion([](int) { return false; });
    const int result = importItem(*this, fileName, after, 0, &error, ask);
    if (result != 0)
        ui.tell(error);
    return result;
}

bool TreeItem::loadIconFile(const QString& path)
{
    // An icon is a small picture: a file that is none (a device, a pipe, anything beyond 16 MB) is
    // not read.
    QByteArray bytes;
    if (!files::readBoundedFile(path, 16 * files::kMiB, bytes))
        return false;
    // The old icon is replaced only after a complete read, so a failed one leaves it as it was.
    iconBytes = bytes;
    return true;
}

bool TreeItem::addIconToImageList(TreeImageList* list)
{
    if (!list || iconBytes.isEmpty())
        return false;
    QImage picture = QImage::fromData(iconBytes, "BMP");
    if (picture.isNull())
        return false;
    // 16 x 14 pixels; magenta stands for transparent.
    picture = picture.scaled(16, 14).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) & 0xFFFFFFu) == 0xFF00FFu)
                picture.setPixel(x, y, 0);
    // The index returned by the list becomes the item's image and replaces the previous number.
    image = list->add(picture);
    return true;
}

} // namespace tvk::mapping
