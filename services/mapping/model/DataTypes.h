#pragma once
// The data types of the model, keyed by VarTypeCode: scalars, one-dimensional arrays and structures.
// The document holds the type catalogue; the built-in table is filled in by InitDataTypes.
#include <map>
#include <vector>
#include <QString>

namespace tvk::mapping {

class Archive;

struct TypeMember {
    int type = 0;
    int bits = 0;
    int offset = 0;   // stored bit offset inside the structure
    int flags = 1;    // 1 may be expanded, 2 hidden
    QString name;
};

struct DataType {
    int code = 0;
    int bits = 0;
    QString name;
    std::vector<TypeMember> members;   // structures only
    int attribute = 0;
    int dimensions = 0;                // 0 scalar or structure, 1..4 array
    int elementType = 0;
    int lowerBounds[4] = {0, 0, 0, 0};
    int upperBounds[4] = {0, 0, 0, 0};
    int flags = 1;                     // 1 expanded into sub-variables, 2 hidden, 4 not offered
    QString declaration;
    QString iecName;

    // The IEC name when there is one, else the type's own name.
    QString displayName() const { return iecName.isEmpty() ? name : iecName; }
    // A display name "base#12345678" splits into its base and its 8-character suffix.
    QString baseName() const;
    QString nameSuffix() const;
    bool isEqual(const DataType& other) const;
    bool isSameDefinition(const DataType& other) const;
    void serialize(Archive& ar);
};

// Members compare by type and size (names aside).
bool membersEqual(const TypeMember& a, const TypeMember& b);
void serializeMember(TypeMember& member, Archive& ar);

class TypeCatalogue;
// The 32-bit layout signature of a type; the element and member types are looked up in types.
uint32_t typeSignature(const DataType& type, const TypeCatalogue& types, bool nested);

// A structure type being defined: a member goes behind the last one and the type grows by its
// size; removing one moves the members behind it up. removeStructMember is false for no such index.
void appendStructMember(DataType& type, const TypeMember& member);
bool removeStructMember(DataType& type, int index);

// The 34 built-in types in the order they are entered.
const std::vector<DataType>& builtInDataTypes();
const DataType* findBuiltInDataType(int code);

// The document's type catalogue.
class TypeCatalogue {
public:
    void initBuiltIn();
    void clear() { m_types.clear(); }
    // Copies the type into out and answers true when the code is present.
    bool lookup(int code, DataType& out) const;
    const DataType* find(int code) const;
    void assign(const DataType& type) { m_types[type.code] = type; }
    size_t size() const { return m_types.size(); }
    const std::map<int, DataType>& all() const { return m_types; }

private:
    std::map<int, DataType> m_types;
};

} // namespace tvk::mapping
