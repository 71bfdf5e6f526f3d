#pragma once
// A process variable: a named, typed piece of a process image, in a variable group or inside a
// larger variable (an array element or a structure member), with its links to other variables.
#include <memory>
#include <vector>

#include "services/mapping/model/TreeItem.h"
#include "services/mapping/model/VarLink.h"

namespace tvk::mapping {

class VarDef : public TreeItem {
public:
    enum Flags : int {
        kCarried1 = 0x1,
        kCarried2 = 0x2,
        kNoSubVariables = 0x4,
        kHidden = 0x8,
        kFixed = 0x10,
        kSubVariable = 0x20,
    };

    // The least number of bytes a variable's archive takes (the oldest versions included).
    static constexpr int kMinArchiveBytes = 74;

    // size 0 takes the data type's size.
    VarDef(TreeItem* owner, const QString& name, const QString& comment, int direction, int type,
           int bitSize, int byteOffset, int bitOffset, int flags, int relatedId);
    // An empty variable that an archive fills.
    VarDef() { kind = 7; itemCode = 14; }
    ~VarDef() override;

    int varType = 0;
    int bitSize = 0;
    int byteOffset = 0;
    int bitInByte = 0;
    int direction = 0;   // 0 input, 1 output
    int varFlags = 0;
    int relatedId = 0;
    bool valueMarked = false;
    int ordinal = 0;
    QString valueText;
    std::vector<VarLink> links;
    std::vector<VarLink> pendingLinks;

    QString className() const override { return QStringLiteral("CVarDef"); }
    void serialize(Archive& ar) override;
    IdMap* idMap() override;

    const std::vector<std::unique_ptr<VarDef>>& subVariables() const { return m_subVariables; }
    void createSubVariables();
    bool removeSubVariable(VarDef* sub);

    // Position.
    void setOffset(int byte, int bit);
    void setBitOffset(int bits) { setOffset(bits / 8, bits % 8); }
    int bitOffset() const { return byteOffset * 8 + bitInByte; }
    bool isAfter(const VarDef& other) const
    {
        return byteOffset > other.byteOffset || (byteOffset == other.byteOffset && bitInByte > other.bitInByte);
    }
    bool isBefore(const VarDef& other) const { return other.isAfter(*this); }
    bool isAtSamePosition(const VarDef& other) const
    {
        return byteOffset == other.byteOffset && bitInByte == other.bitInByte;
    }

    // Names up the owner chain.
    TreeItem* ownerItem() const;
    // The item n steps below the top of the variable's owner chain (0 the top), the items hidden
    // from paths left out; none when that would be the variable itself or lie below it.
    TreeItem* ancestorAt(int n) const;
    VarDef* rootVariable();
    QString pathName() const;
    QString fullName() const { return pathName(); }
    QString qualifiedName() const;

    // Links.
    bool hasLinks() const;
    bool hasLinksDeep() const;
    int findLinkTo(const VarDef& other) const;
    void linkWith(VarDef& other, int offsetHere, int offsetThere, int bitCount);
    void removeLinksTo(const VarDef& other);
    // False (nothing changed) for a fixed variable.
    bool clearLinks();
    bool clearLinksDeep();
    QString linkText(int mode) const;
    // Takes the place of other, a variable of the same shape (sizes alike at every level, sub-variable
    // counts alike): the two swap ids, this one takes the other's links (the other keeps none) and
    // its flags 0x1 and 0x2, pairwise down the sub-variables. False, with nothing changed, when the
    // shapes differ.
    bool takeOver(VarDef& other);

    // Value text (no value source in this system: the text is empty, or "><" when marked).
    bool updateValueText();
    void clearValueText();

private:
    void imageFromType();
    void readLinks(Archive& ar, int schema);
    void upgradeAxisInterface();
    void enterGeneratedType();
    void insertSub(int index, const QString& name, int type, int bits, int byteOffset, int flags);
    IdMap* archiveIdMap() override { return nullptr; }
    bool sameShape(const VarDef& other) const;
    void takePlaceOf(VarDef& other);

    std::vector<std::unique_ptr<VarDef>> m_subVariables;
};

} // namespace tvk::mapping
