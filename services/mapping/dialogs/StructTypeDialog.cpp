/*
 * Edits a private copy of a structure type, and shows a single variable with the option of
 * removing it from its parent variable. In the structure dialog each change goes into m_type, and
 * refresh then rebuilds the list from it, so the list is never the source of the data. The
 * structure itself is not written back to the document: the caller reads it through type() once
 * the dialog is accepted. An array member's own type, however, enters the document's types as soon
 * as the member dialog accepts it.
 */
#include "services/mapping/dialogs/StructTypeDialog.h"

#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/forms/MsgBox.h"
#include "services/mapping/dialogs/DialogParts.h"
#include "services/mapping/dialogs/VariableDialogs.h"
#include "services/mapping/model/IoConfigDoc.h"
#include "services/mapping/model/VarDef.h"

namespace tvk::mapping {

namespace {

// A code the document does not hold is shown as its number, so the text is never taken from a null
// pointer.
QString typeName(const IoConfigDoc& doc, int code)
{
    const DataType* t = doc.types().find(code);
    return t ? t->name : QString::number(code);
}

} // namespace

StructTypeDialog::StructTypeDialog(IoConfigDoc& doc, const DataType& type, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_type(type)
{
    setObjectName(QStringLiteral("StructTypeDialog"));
    setWindowTitle(QStringLiteral("Structure type"));
    m_name = named(new QLineEdit(m_type.name, this), "txtTypeName");
    m_members = named(new QListWidget(this), "lstMembers");
    auto* add = named(new QPushButton(QStringLiteral("Add..."), this), "cmdAddMember");
    m_delete = named(new QPushButton(QStringLiteral("Delete"), this), "cmdDeleteMember");
    auto* array = named(new QPushButton(QStringLiteral("Array..."), this), "cmdDefineArray");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), m_name);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(m_delete);
    buttons->addWidget(array);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_members);
    layout->addLayout(buttons);
    layout->addWidget(okCancel(this));
    // The handler runs when editing of the name ends, not at each key, so m_type.name can lag
    // behind the field while the user types.
    connect(m_name, &QLineEdit::editingFinished, this, [this] { refresh(); });
    connect(m_members, &QListWidget::currentRowChanged, this, [this] { refresh(); });
    connect(add, &QPushButton::clicked, this, [this] { addMember(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteMember(); });
    connect(array, &QPushButton::clicked, this, [this] { defineArray(); });
    // Runs last because it reads the name field, the list and the Delete button, which must all
    // exist by then.
    refresh();
}

DataType StructTypeDialog::type() const
{
    // The name comes from the field again, as m_type.name may not have caught up with it yet.
    DataType t = m_type;
    t.name = m_name->text();
    return t;
}

void StructTypeDialog::refresh()
{
    m_type.name = m_name->text();
    // Read before the list is cleared, since clearing loses the current row.
    const int row = m_members->currentRow();
    // currentRowChanged is connected to this method; without the block, clearing and reselecting
    // would call it again from within itself.
    m_members->blockSignals(true);
    m_members->clear();
    for (const TypeMember& m : m_type.members)
        m_members->addItem(QStringLiteral("%1 : %2 (%3 bit)").arg(m.name, typeName(m_doc, m.type)).arg(m.bits));
    if (row >= 0 && row < m_members->count())
        m_members->setCurrentRow(row);
    m_members->blockSignals(false);
    m_delete->setEnabled(m_members->currentRow() >= 0);
}

// The dimensions belong to the structure type as a whole, not to the selected member. Cancel
// leaves m_type as it was.
void StructTypeDialog::defineArray()
{
    ArrayDimensionsDialog dialog(dimensionsOf(m_type), this);
    if (dialog.exec() == QDialog::Accepted)
        applyDimensions(m_type, dialog.value());
    refresh();
}

// The member may be read only after Accepted: that dialog closes with OK only when the member was
// built without an error.
void StructTypeDialog::addMember()
{
    StructMemberDialog dialog(m_doc, this);
    if (dialog.exec() == QDialog::Accepted)
        appendStructMember(m_type, dialog.member());
    refresh();
}

void StructTypeDialog::deleteMember()
{
    const int row = m_members->currentRow();
    // List rows and m_type.members share one order, so the row serves directly as the index of the
    // member.
    if (row < 0 || row >= static_cast<int>(m_type.members.size()))
        return;
    const QString question =
        QStringLiteral("Delete the member %1 of the structure?").arg(m_type.members[static_cast<size_t>(row)].name);
    if (forms::MsgBox::show(this, question, windowTitle(), forms::MsgBox::Icon::Question, forms::MsgBox::Buttons::YesNo,
                            forms::MsgBox::Default::Second) != forms::MsgBox::Result::Yes)
        return;
    removeStructMember(m_type, row);
    // Without this, refresh would select the member that moved up: after deleting row 1 of three,
    // the former row 2 would be current and a second click on Delete would aim at it.
    m_members->setCurrentRow(-1);
    refresh();
}

SubVariableDialog::SubVariableDialog(VarDef& variable, QWidget* parent) : QDialog(parent), m_variable(&variable)
{
    setObjectName(QStringLiteral("SubVariableDialog"));
    setWindowTitle(QStringLiteral("Variable"));
    auto* name = named(new QLineEdit(variable.name, this), "txtName");
    name->setReadOnly(true);
    const IoConfigDoc* doc = variable.document;
    // A variable without a document has no type table to look in, so its type code is shown
    // instead.
    m_type = named(new QLineEdit(doc ? typeName(*doc, variable.varType) : QString::number(variable.varType), this),
                   "txtType");
    m_type->setReadOnly(true);
    m_type->installEventFilter(this);
    auto* remove = named(new QPushButton(QStringLiteral("Remove"), this), "cmdRemove");
    // Only a variable owned by another variable can be removed here; with a different owner, or
    // none, the button stays disabled.
    remove->setEnabled(dynamic_cast<VarDef*>(variable.owner) != nullptr);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), name);
    form->addRow(QStringLiteral("Type"), m_type);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(remove);
    layout->addWidget(okCancel(this));
    connect(remove, &QPushButton::clicked, this, [this] { removeVariable(); });
}

bool SubVariableDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The type is not edited here: the field hands the focus on.
    if (watched == m_type && event->type() == QEvent::FocusIn) {
        QApplication::beep();
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The owner is tested again, so a call for a variable without a parent variable does nothing. The
// dialog then closes as accepted, just as with OK, so the caller must not take Accepted to mean
// that the variable still exists.
void SubVariableDialog::removeVariable()
{
    auto* parentVariable = m_variable ? dynamic_cast<VarDef*>(m_variable->owner) : nullptr;
    if (!parentVariable)
        return;
    VarDef* gone = m_variable;
    m_variable = nullptr;   // destroyed with its removal
    parentVariable->removeSubVariable(gone);
    accept();
}

} // namespace tvk::mapping
