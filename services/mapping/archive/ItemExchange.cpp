/*
 * Carries one tree item between documents as bytes, through a file or the clipboard. Both exports
 * take their bytes from exportItemBytes; both imports pass through readItemBytes and then
 * insertRead, which puts the item under the target and settles its links. The document's pending
 * list ties these steps together: it is emptied before a read, and looked at only once the item is
 * inserted. A read must therefore be followed by its own insertion before the next one starts.
 */
#include "services/mapping/archive/ItemExchange.h"

#include <QHash>
#include <QSet>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/files/BoundedRead.h"
#include "platform/files/WholeFile.h"

#include "services/mapping/model/IoConfigDoc.h"
#include "services/mapping/model/TermDef.h"
#include "services/mapping/model/VarDef.h"
#include "services/mapping/model/VarGrpDef.h"
#include "services/mapping/model/couplers/FieldbusCouplers.h"

namespace tvk::mapping {

namespace {

// A tree item of no other kind than the base: a file name.
class FileNameDef : public TreeItem {
public:
    FileNameDef() { kind = 33; }
    QString className() const override { return QStringLiteral("CFileNameDef"); }
};

// Lets the registry create a plain tree item under the base class name; it adds no data of its
// own.
class BaseItem : public TreeItem {
public:
    QString className() const override { return QStringLiteral("CTreeItem"); }
};

ItemClassRegistry buildRegistry()
{
    // These strings are the names stored in exports, so they must stay as they are even if a C++
    // class is renamed. Each schema must equal what the item's classSchema() returns, because
    // readObject refuses an export whose number differs.
    ItemClassRegistry r;
    r.add(QStringLiteral("CTreeItem"), 1, [] { return std::make_unique<BaseItem>(); });
    r.add(QStringLiteral("CFileNameDef"), 1, [] { return std::make_unique<FileNameDef>(); });
    r.add(QStringLiteral("CVarDef"), 1, [] { return std::make_unique<VarDef>(); });
    r.add(QStringLiteral("CVarGrpDef"), 1, [] { return std::make_unique<VarGrpDef>(); });
    r.add(QStringLiteral("CTermDef"), 1, [] { return std::make_unique<TermDef>(); });
    addCouplerClasses(r);
    return r;
}

// Sets the document's import state for the duration of a read.
class ImportScope {
public:
    ImportScope(IoConfigDoc* doc, int option) : m_doc(doc)
    {
        if (m_doc) {
            // Drops what an earlier import left, so that insertRead counts only the variables of
            // this one.
            m_doc->pendingLinks().clear();
            m_doc->setImport(true, option);
        }
    }
    // Leaves the pending list alone, since insertRead needs it after the read. Being a destructor,
    // it also ends the import state when an exception leaves the read.
    ~ImportScope()
    {
        if (m_doc)
            m_doc->setImport(false, 0);
    }

private:
    IoConfigDoc* m_doc;
};

// Owns the item through read: when the item is refused, it is deleted on return and the document
// is not marked as modified.
int insertRead(TreeItem& target, ItemReadResult read, TreeItem* after, QString* error, const RelinkQuestion& ask)
{
    if (!read.item) {
        if (error)
            *error = read.error;
        return -1;
    }
    if (!target.acceptsChild(*read.item)) {
        if (error)
            *error = QStringLiteral("the item \"%1\" (class %2) cannot be inserted here")
                         .arg(read.item->name, read.item->className());
        return -1;
    }
    if (!target.insertChild(1, read.item, after)) {
        if (error)
            *error = QStringLiteral("the item could not be inserted");
        return -1;
    }
    if (IoConfigDoc* doc = target.document) {
        doc->setModifiedFlag(true);
        const int pending = static_cast<int>(doc->pendingLinks().size());
        // The question is put only when variables are waiting, and it gets the number of
        // variables, not of links.
        if (pending > 0 && (!ask || ask(pending)))
            resolvePendingLinks(*doc);
        // Matters when the user declines: the variables must forget their unresolved links too.
        // After a resolution the list is already empty and the loop does nothing.
        for (VarDef* v : doc->pendingLinks())
            v->pendingLinks.clear();
        doc->pendingLinks().clear();
    }
    return 0;
}

} // namespace

int resolvePendingLinks(IoConfigDoc& document)
{
    // The first two variables of the document of each full name, in the document's order (a link
    // takes the first of its name that is not the variable itself): a link is resolved by one
    // look-up, however many variables and links there are.
    QHash<QString, std::pair<VarDef*, VarDef*>> byName;
    document.variableIds().forEach([&](int, TreeItem* item) {
        if (auto* v = dynamic_cast<VarDef*>(item)) {
            // A new entry starts with two null pointers. Of three variables with the same full
            // name, the third is ignored.
            auto& [first, second] = byName[v->fullName()];
            if (!first)
                first = v;
            else if (!second)
                second = v;
        }
    });
    // Which variable links to which id, for the variables whose links this resolution has looked at.
    QSet<const VarDef*> known;
    QSet<std::pair<const VarDef*, int>> linked;
    const auto linksTo = [&](const VarDef* from, int id) {
        // A variable's links are loaded into the set at the first question about it, so later
        // questions need no walk through its list.
        if (!known.contains(from)) {
            known.insert(from);
            for (const VarLink& l : from->links)
                linked.insert({from, l.id});
        }
        return linked.contains({from, id});
    };
    const auto addLink = [&](VarDef* from, const VarLink& link) {
        from->links.push_back(link);
        // A variable not loaded yet needs no entry here, because linksTo will find the new link in
        // its list. A loaded one does, or the set would miss it.
        if (known.contains(from))
            linked.insert({from, link.id});
    };
    int made = 0;
    const std::vector<VarDef*> pending = document.pendingLinks();
    for (VarDef* v : pending) {
        for (const VarLink& link : v->pendingLinks) {
            if (link.name.isEmpty())
                continue;
            const auto named = byName.constFind(link.name);
            if (named == byName.cend())
                continue;
            // A variable never links to itself: if v is the first of that name the second is
            // taken, and without a second the link is dropped.
            VarDef* partner = named->first != v ? named->first : named->second;
            if (!partner)
                continue;
            VarLink own;
            own.set(partner->id, link.bitOffset, link.bitCount);
            own.partnerOffset = link.partnerOffset;
            addLink(v, own);
            // The back link mirrors the offsets. With bitOffset 4, bitCount 2 and partnerOffset
            // 16, v gets offset 4 and partner offset 16, while the partner gets offset 16 and
            // partner offset 4, both 2 bits long.
            if (!linksTo(partner, v->id)) {
                VarLink back;
                back.set(v->id, link.partnerOffset, link.bitCount);
                back.partnerOffset = link.bitOffset;
                addLink(partner, back);
            }
            // Counts a resolved name once, whether or not a back link was added.
            ++made;
        }
        v->pendingLinks.clear();
    }
    document.pendingLinks().clear();
    if (made)
        document.setConfigChanged();
    return made;
}

const ItemClassRegistry& itemClasses()
{
    // Built at the first call and constant afterwards; C++ guarantees that concurrent first calls
    // build it once.
    static const ItemClassRegistry registry = buildRegistry();
    return registry;
}

QByteArray exportItemBytes(TreeItem& item)
{
    IoConfigDoc* doc = item.document;
    if (doc)
        doc->setExportFlag(true);
    Archive ar(doc);
    // readItemBytes reads these three parts in the same order, so a change here needs the same
    // change there.
    ar.writeU32(kItemExportMagic);
    ar.writeI32(item.kind);
    ar.writeObject(&item);
    if (doc)
        doc->setExportFlag(false);
    return ar.data();
}

ItemReadResult readItemBytes(const QByteArray& data, IoConfigDoc* document, int importOption)
{
    ItemReadResult result;
    ImportScope scope(document, importOption);
    Archive ar(data, document);
    try {
        // The checks in this block raise the archive's own error, so a wrong magic, an empty
        // export and damaged data all end in the one handler and reach the caller as text.
        if (ar.readU32() != kItemExportMagic)
            ar.fail(ArchiveError::BadIndex, QStringLiteral("not an exported item (wrong magic number)"));
        ar.readI32();   // the kind, repeated by the item itself
        result.item = ar.readObject(itemClasses());
        if (!result.item)
            ar.fail(ArchiveError::BadIndex, QStringLiteral("the export holds no item"));
    } catch (const ArchiveError& e) {
        // The reader raises only this error; the partly read item is dropped.
        result.item.reset();
        result.error = e.text();
    }
    return result;
}

bool exportItem(const QString& fileName, TreeItem& item, QString* error)
{
    QString why;
    // The bytes are complete before the file function is called, so an error while serializing
    // leaves the file untouched.
    if (!files::writeWholeFile(fileName, exportItemBytes(item), &why)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(fileName, why);
        return false;
    }
    return true;
}

int importItem(TreeItem& target, const QString& fileName, TreeItem* after, int importOption, QString* error,
               const RelinkQuestion& ask)
{
    QByteArray bytes;
    if (!files::readBoundedFile(fileName, kMaxItemFileBytes, bytes, error))
        return -1;
    ItemReadResult read = readItemBytes(bytes, target.document, importOption);
    // Only read errors get the file name in front; a refusal by the target is reported without it.
    if (!read.item)
        read.error = QStringLiteral("%1: %2").arg(fileName, read.error);
    return insertRead(target, std::move(read), after, error, ask);
}

bool exportItemToClipboard(TreeItem& item)
{
    // The cast gives null both without an application object and with a console-only one, as the
    // clipboard belongs to the GUI application.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(kItemClipboardFormat), exportItemBytes(item));
    // The clipboard takes ownership of mime, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
    return true;
}

int importItemFromClipboard(TreeItem& target, TreeItem* after, int importOption, QString* error,
                            const RelinkQuestion& ask)
{
    const QMimeData* mime = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        ? QGuiApplication::clipboard()->mimeData()
        : nullptr;
    if (!mime || !mime->hasFormat(QLatin1String(kItemClipboardFormat))) {
        if (error)
            *error = QStringLiteral("the clipboard holds no exported item");
        return -1;
    }
    return insertRead(target, readItemBytes(mime->data(QLatin1String(kItemClipboardFormat)), target.document, importOption),
                      after, error, ask);
}

} // namespace tvk::mapping
