#pragma once
// The data-type editor's dialogs: the dimensions and bounds of an array, and a new member of a
// structure type (of a chosen type, or an array of it).
#include <QDialog>

#include "services/mapping/model/DataTypes.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tvk::mapping {

class IoConfigDoc;

// Up to three dimensions of an array with their bounds (0 to 10000).
struct ArrayDimensions {
    int count = 1;
    int lower[3] = {0, 0, 0};
    int upper[3] = {0, 0, 0};
    bool noSubVariables = false;
};

// The dimensions a type has (for the dialog to start from), and the dialog's values put into a
// type: the count and bounds, and flag 1 cleared when sub-variables are suppressed.
ArrayDimensions dimensionsOf(const DataType& type);
void applyDimensions(DataType& type, const ArrayDimensions& dims);

class ArrayDimensionsDialog : public QDialog {
public:
    explicit ArrayDimensionsDialog(const ArrayDimensions& initial, QWidget* parent = nullptr);
    ArrayDimensions value() const;
    // OK: a dimension in use whose lower bound lies beyond its upper bound (an array without an
    // element) is refused, both bounds named; neither is changed to fit the other.
    void accept() override;

private:
    QSpinBox* m_count;
    QSpinBox* m_lower[3];
    QSpinBox* m_upper[3];
    QCheckBox* m_noSub;
};

// A new structure member: of type code (kind 0), or an array of it (kind 1) under a new user type
// code of the document, entered in its types. An empty name or an array without dimensions is
// refused with the message.
struct NewMember {
    TypeMember member;
    int arrayCode = 0;   // the new array type's code, 0 for none
    QString error;
};
NewMember makeStructMember(IoConfigDoc& doc, int typeCode, int kind, const QString& name, const DataType* arrayDims);

class StructMemberDialog : public QDialog {
public:
    explicit StructMemberDialog(IoConfigDoc& doc, QWidget* parent = nullptr);
    const TypeMember& member() const { return m_result.member; }
    void accept() override;
    // The type code chosen last (kept for the life of the process).
    static int lastChosenType();

private:
    void updateButtons();
    IoConfigDoc& m_doc;
    DataType m_array;   // the dimensions defined for an array member
    NewMember m_result;
    QComboBox* m_type;
    QRadioButton* m_plain;
    QRadioButton* m_arrayKind;
    QLineEdit* m_name;
    QPushButton* m_defineArray;
};

} // namespace tvk::mapping
