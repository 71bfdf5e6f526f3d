#pragma once
// The base of every node of the I/O configuration model: kind, identifier, name, comment, owner,
// document, disabled flag, icon bytes, and its archive form. The model has no window: the tree
// operations (labels, unique names, drop effects) work on the items and their siblings' names.
#include <cstdint>
#include <memory>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "services/mapping/model/TreeCommands.h"

namespace tvk::mapping {

class Archive;
class IoConfigDoc;
class IdMap;

// Error codes that the automation methods of the model report.
enum ModelError : uint32_t {
    kErrNoSuchChild = 0x98510001u,
    kErrCannotCreate = 0x98510003u,
    kErrWrongGroup = 0x98510004u,
    kErrPendingReferences = 0x98510006u,
};

// Drag-and-drop effects and the key-state bits they depend on.
enum DropEffect : int { kDropNone = 0, kDropCopy = 1, kDropMove = 2, kDropLink = 4 };
enum KeyState : int { kKeyShift = 4, kKeyControl = 8 };

class TreeItem {
public:
    TreeItem() = default;
    TreeItem(TreeItem* owner, const QString& name, const QString& comment);
    virtual ~TreeItem();
    TreeItem(const TreeItem&) = delete;
    TreeItem& operator=(const TreeItem&) = delete;

    int kind = 0;
    int id = 0;
    int image = 0;
    QString name;
    QString comment;
    TreeItem* owner = nullptr;
    int itemCode = -1;
    int carried2 = 1;
    IoConfigDoc* document = nullptr;
    int carried3 = 142;
    bool disabled = false;
    int carried4 = 0;
    bool deletable = true;
    bool chainFlag = false;
    QByteArray iconBytes;

    // The class name and version under which the item is archived as an object.
    virtual QString className() const { return QStringLiteral("CTreeItem"); }
    virtual int classSchema() const { return 1; }
    // The item's archive form; derived classes append their own data after the base part.
    virtual void serialize(Archive& ar);

    // The identifier map the item's id belongs to; none for kinds without one.
    virtual IdMap* idMap() { return nullptr; }
    // A reference to the item in an archive: its id. Read, the item takes the stored id over from
    // another item that holds it (which gets a new one); a free id, or its own, changes nothing.
    virtual void serializeReference(Archive& ar);
    // Recomputes what depends on the item's children.
    virtual void updateItem(int flag) { (void)flag; }
    virtual int itemType() const { return 0; }
    virtual void setName(const QString& text) { name = text; }
    void setId(int value) { id = value; }

    // Owners: whether a child or sibling is accepted, and the insertion of a child (true when done).
    virtual bool acceptsChild(const TreeItem& item) const { (void)item; return false; }
    virtual bool acceptsSibling(const TreeItem& item) const { (void)item; return false; }
    virtual bool insertChild(int flag, std::unique_ptr<TreeItem>& item, TreeItem* after);

    // The label of the tree entry: the name, or "[name]" when disabled; its overlay: 1 disabled,
    // 2 an owner above disabled, 0 none.
    QString label() const;
    int overlay() const;
    bool isFlaggedInChain() const;
    bool isOwnerDisabled() const;
    // Whether the item is left out of the owner chains that name a variable (groups are).
    virtual bool isHiddenInPath() const { return false; }
    // Whether something still refers to the item (or to an item below it), so that it may not be
    // deleted through automation; nothing in this system does.
    virtual bool hasPendingReferences() const { return false; }
    // Makes the name unique among the siblings' labels; true when it was changed.
    bool makeUniqueName(const QStringList& siblingLabels);
    // The effect of dropping item here with the keys given.
    virtual int dropEffect(const TreeItem& item, int keyState) const;

    // Context-menu commands: what the item offers, and running one (value is passed on to the
    // command's target). Delete hands the item to its owner's dropItem: the item may be gone after.
    virtual void updateMenu(TreeMenu& menu);
    virtual void onCommand(int command, int value, const TreeUi& ui);
    virtual void onAddCommand(int value) { (void)value; }
    virtual void onMemberAddCommand(int value) { (void)value; }
    // An owner takes a child away (a drop elsewhere, or the delete command); silent skips the
    // question. True when the child was removed (and destroyed).
    virtual bool dropItem(TreeItem& child, int value, bool silent, const TreeUi& ui);
    // The ".gce" file commands with the file name the user gives: export a child of this item,
    // import an item into this one (behind after); -1 when cancelled or nothing was inserted.
    bool exportItemToFile(TreeItem& item, const TreeUi& ui);
    int importItemFromFile(TreeItem* after, const TreeUi& ui);
    // The item's own icon: a bitmap file's bytes, and the icon added to a tree's image list (its
    // index becomes the item's image). Both false when there is nothing to take.
    bool loadIconFile(const QString& path);
    bool addIconToImageList(TreeImageList* list);

    // Keeps the failure of an automation method and answers its code, so that the method reports
    // the failure to its caller.
    virtual int32_t reportError(uint32_t code, const QString& text);
    QString lastErrorText() const { return m_lastErrorText; }

protected:
    // Takes a new identifier from idMap() and registers the item (call from the constructor of the
    // class that answers idMap()).
    void takeNewId();
    // Returns the identifier to idMap() (call from that class's destructor).
    void releaseOwnId();
    // The map whose identifiers the base part reconciles when it is read; variables keep their own
    // rules and answer none.
    virtual IdMap* archiveIdMap() { return idMap(); }
    // The item takes identifier x in map (giving up its own): another item holding x gives it up
    // and is registered under a new identifier, drawn after the map's next free one has moved on by
    // skip. Answers the item that was moved, or none.
    TreeItem* claimId(IdMap& map, int x, int skip = 0);

private:
    void registerReadId(IdMap& map, int readId);
    QString m_lastErrorText;
};

// The failure text of an automation delete refused for the child's pending references.
QString pendingReferencesText(const QString& childName);
// The name made unique among the labels given: a trailing number counts up, else "_1" is appended.
QString uniqueName(const QString& name, const QStringList& siblingLabels);
// The effect of a drop that the target accepts (or not) with the keys given.
int dropEffectFor(bool accepted, int keyState);

} // namespace tvk::mapping
