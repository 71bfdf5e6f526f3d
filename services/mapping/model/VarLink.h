#pragma once
// One side of a link between two variables: the partner's document-wide id, the bit range on this
// side and the partner's bit offset, and the partner's name as stored for an export.
#include <QString>

namespace tvk::mapping {

class Archive;
class IoConfigDoc;
class VarDef;

struct VarLink {
    int id = 0;
    int bitOffset = 0;
    int bitCount = 0;
    QString name;
    int partnerOffset = 0;

    bool isSet() const { return id != 0; }
    bool isLinkTo(int other) const { return id == other; }
    void set(int partner, int offset, int count)
    {
        id = partner;
        bitOffset = offset;
        bitCount = count;
        partnerOffset = 0;
        name.clear();
    }
    void clear() { set(0, 0, 0); }
    // The linked variable in the document; none when it is not there.
    VarDef* linkedVariable(const IoConfigDoc* doc) const;
    void serialize(Archive& ar, const IoConfigDoc* doc);
};

} // namespace tvk::mapping
