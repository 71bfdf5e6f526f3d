#pragma once
// The data-type editor's dialog of a structure type (its name, members and array dimensions), and
// the dialog of one member variable of a structure variable, which can remove it.
#include <QDialog>

#include "services/mapping/model/DataTypes.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace tvk::mapping {

class IoConfigDoc;
class VarDef;

class StructTypeDialog : public QDialog {
public:
    StructTypeDialog(IoConfigDoc& doc, const DataType& type, QWidget* parent = nullptr);
    // The type as defined so far (its name from the name field).
    DataType type() const;

private:
    // Reads the name and shows the members and the buttons' states again.
    void refresh();
    void defineArray();
    void addMember();
    void deleteMember();

    IoConfigDoc& m_doc;
    DataType m_type;
    QLineEdit* m_name;
    QListWidget* m_members;
    QPushButton* m_delete;
};

// Shows a sub-variable; Remove takes it out of its parent variable (it is destroyed) and closes.
class SubVariableDialog : public QDialog {
public:
    SubVariableDialog(VarDef& variable, QWidget* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void removeVariable();
    VarDef* m_variable;
    QLineEdit* m_type;
};

} // namespace tvk::mapping
