#pragma once
// The base of every node of the I/O configuration model: kind, identifier, name, comment, owner,
// document, disabled flag. The model has no window: nothing shows this tree.
#include <cstdint>
#include <QString>

namespace tvk::mapping {

class IoConfigDoc;
class IdMap;

// Error codes that the automation methods of the model report.
enum ModelError : uint32_t {
    kErrNoSuchChild = 0x98510001u,
    kErrCannotCreate = 0x98510003u,
    kErrWrongGroup = 0x98510004u,
    kErrPendingReferences = 0x98510006u,
};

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
    IoConfigDoc* document = nullptr;
    bool disabled = false;

    // The identifier map the item's id belongs to; none for kinds without one.
    virtual IdMap* idMap() { return nullptr; }
    // Recomputes what depends on the item's children.
    virtual void updateItem(int flag) { (void)flag; }
    virtual int itemType() const { return 0; }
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

private:
    QString m_lastErrorText;
};

} // namespace tvk::mapping
