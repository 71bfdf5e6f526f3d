/*
 * Collects array bounds and new structure members and turns them into data types. dimensionsOf and
 * applyDimensions carry the bounds between a DataType and the array dialog. The member dialog
 * keeps the bounds in m_array until OK, when makeStructMember checks the input, builds the member
 * and, for an array, enters a new type in the document. A refused input leaves the dialog open
 * with a message. The type chosen last is shared by all member dialogs of the process.
 */
#include "services/mapping/dialogs/VariableDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/forms/MsgBox.h"
#include "services/mapping/dialogs/DialogParts.h"
#include "services/mapping/model/IoConfigDoc.h"

namespace tvk::mapping {

namespace {

// Preselected in the next member dialog. It is set on each OK, even if the member is then refused.
int g_lastChosenType = 1;

} // namespace

ArrayDimensionsDialog::ArrayDimensionsDialog(const ArrayDimensions& initial, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDefineVarArray"));
    setWindowTitle(QStringLiteral("Array"));
    m_count = new QSpinBox(this);
    m_count->setObjectName(QStringLiteral("spnDimensions"));
    m_count->setRange(1, 3);
    // A count outside the range is pulled in, so 0 shows as 1 and 4 as 3.
    m_count->setValue(std::clamp(initial.count, 1, 3));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Dimensions"), this), 0, 0);
    grid->addWidget(m_count, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Lower bound"), this), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Upper bound"), this), 1, 2);
    for (int d = 0; d < 3; ++d) {
        m_lower[d] = new QSpinBox(this);
        m_upper[d] = new QSpinBox(this);
        m_lower[d]->setObjectName(QStringLiteral("spnLower%1").arg(d + 1));
        m_upper[d]->setObjectName(QStringLiteral("spnUpper%1").arg(d + 1));
        // The range must be set before the values: a spin box starts with 0 to 99 and would cut an
        // upper bound of 500 to 99. Stored bounds outside 0 to 10000 are pulled to the nearest
        // limit.
        for (QSpinBox* s : {m_lower[d], m_upper[d]})
            s->setRange(0, 10000);
        m_lower[d]->setValue(initial.lower[d]);
        m_upper[d]->setValue(initial.upper[d]);
        grid->addWidget(new QLabel(QStringLiteral("Dimension %1").arg(d + 1), this), d + 2, 0);
        grid->addWidget(m_lower[d], d + 2, 1);
        grid->addWidget(m_upper[d], d + 2, 2);
    }
    m_noSub = new QCheckBox(QStringLiteral("No sub-variables"), this);
    m_noSub->setObjectName(QStringLiteral("chkNoSubVariables"));
    m_noSub->setChecked(initial.noSubVariables);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_noSub);
    layout->addWidget(okCancel(this));
}

void ArrayDimensionsDialog::accept()
{
    // Only the dimensions in use are checked: with a count of 2, a third pair of 5 and 0 passes.
    // Equal bounds are valid, as 3 to 3 is one element. The first bad pair ends the check, so one
    // message appears per OK.
    for (int d = 0; d < m_count->value() && d < 3; ++d) {
        if (m_lower[d]->value() <= m_upper[d]->value())
            continue;
        const QString text = QStringLiteral("Dimension %1, Lower bound: \"%2\" lies beyond Upper bound (\"%3\"). "
                                            "Nothing was taken.")
                                 .arg(d + 1)
                                 .arg(m_lower[d]->value())
                                 .arg(m_upper[d]->value());
        forms::MsgBox::show(this, text, windowTitle(), forms::MsgBox::Icon::Exclamation);
        m_lower[d]->setFocus();
        return;
    }
    QDialog::accept();
}

// Returns all three pairs of bounds, including those beyond the count, so callers must go by
// count.
ArrayDimensions ArrayDimensionsDialog::value() const
{
    ArrayDimensions v;
    v.count = m_count->value();
    for (int d = 0; d < 3; ++d) {
        v.lower[d] = m_lower[d]->value();
        v.upper[d] = m_upper[d]->value();
    }
    v.noSubVariables = m_noSub->isChecked();
    return v;
}

// A type without dimensions gives the defaults, one dimension from 0 to 0. noSubVariables is not
// derived from the type's flags, so the check box starts cleared each time.
ArrayDimensions dimensionsOf(const DataType& type)
{
    ArrayDimensions initial;
    if (type.dimensions > 0) {
        initial.count = std::min(type.dimensions, 3);
        for (int d = 0; d < 3; ++d) {
            initial.lower[d] = type.lowerBounds[d];
            initial.upper[d] = type.upperBounds[d];
        }
    }
    return initial;
}

// Changes only the dimensions, bounds and flag 1; the type's bits and element type stay as they
// are. Flag 1 is cleared here but never set, so flags of 7 become 6 with noSubVariables and stay 7
// without it.
void applyDimensions(DataType& type, const ArrayDimensions& dims)
{
    type.dimensions = dims.count;
    for (int d = 0; d < 3; ++d) {
        type.lowerBounds[d] = dims.lower[d];
        type.upperBounds[d] = dims.upper[d];
    }
    if (dims.noSubVariables)
        type.flags &= ~1;
}

NewMember makeStructMember(IoConfigDoc& doc, int typeCode, int kind, const QString& name, const DataType* arrayDims)
{
    NewMember r;
    if (name.isEmpty()) {
        r.error = QStringLiteral("Enter a name for the member.");
        return r;
    }
    const DataType* element = doc.types().find(typeCode);
    if (!element) {
        r.error = QStringLiteral("The type %1 is not known.").arg(typeCode);
        return r;
    }
    r.member.name = name;
    // A plain member refers to the chosen type by its code and copies its size; the document gets
    // no new type.
    if (kind == 0) {
        r.member.type = typeCode;
        r.member.bits = element->bits;
        return r;
    }
    // The copy brings along dimensions, bounds and flags; code, name, element type and size are
    // replaced below.
    DataType array = arrayDims ? *arrayDims : DataType();
    array.code = doc.takeUserTypeCode();
    // Flag 4 marks the type as an array, which keeps it out of the type list of the member dialog.
    array.flags |= 4;
    if (array.dimensions <= 0) {
        r.error = QStringLiteral("Define the dimensions of the array first.");
        return r;
    }
    array.elementType = typeCode;
    // Element type INT and member Speed give the name INT_Speed.
    array.name = element->name + QLatin1Char('_') + name;
    // Each dimension multiplies the size by its element count, both bounds included: 16 bits with
    // 0 to 9 and 1 to 4 give 16 * 10 * 4 = 640. Inverted bounds count as 0 elements. The product
    // needs 64 bits, since 32 bits with two dimensions of 0 to 10000 already give 3200640032; it
    // is capped at the largest int below.
    long long bits = element->bits;
    for (int d = 0; d < std::min(array.dimensions, 4); ++d)
        bits *= std::max(0, array.upperBounds[d] - array.lowerBounds[d] + 1);
    array.bits = static_cast<int>(std::min<long long>(bits, 0x7FFFFFFF));
    // Flag 2 follows the element type, whatever the copied dimensions carried.
    array.flags = (array.flags & ~2) | (element->flags & 2);
    // Entered only after the last check, so a refused member leaves no array type behind.
    doc.types().assign(array);
    r.member.type = array.code;
    r.member.bits = array.bits;
    r.arrayCode = array.code;
    return r;
}

int StructMemberDialog::lastChosenType()
{
    return g_lastChosenType;
}

StructMemberDialog::StructMemberDialog(IoConfigDoc& doc, QWidget* parent) : QDialog(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("CAddStructMember"));
    setWindowTitle(QStringLiteral("Structure member"));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("cboType"));
    // Every type the catalogue offers: the built-in ones in their order, then those defined since.
    for (const DataType& t : builtInDataTypes()) {
        // Name and flags come from the document's entry for the code; a built-in type that the
        // document does not hold is left out.
        const DataType* held = doc.types().find(t.code);
        if (held && !(held->flags & 4))
            m_type->addItem(held->name, held->code);
    }
    for (const auto& [code, t] : doc.types().all())
        if (!findBuiltInDataType(code) && !(t.flags & 4))
            m_type->addItem(t.name, code);
    // findData gives -1 when this document lacks the type chosen last; the first entry is then
    // selected.
    m_type->setCurrentIndex(std::max(0, m_type->findData(g_lastChosenType)));
    m_plain = new QRadioButton(QStringLiteral("Member of this type"), this);
    m_plain->setObjectName(QStringLiteral("optMember"));
    m_arrayKind = new QRadioButton(QStringLiteral("Array of this type"), this);
    m_arrayKind->setObjectName(QStringLiteral("optArray"));
    m_plain->setChecked(true);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txtMemberName"));
    m_defineArray = new QPushButton(QStringLiteral("Array..."), this);
    m_defineArray->setObjectName(QStringLiteral("cmdDefineArray"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Type"), m_type);
    auto* kind = new QHBoxLayout;
    kind->addWidget(m_plain);
    kind->addWidget(m_arrayKind);
    kind->addWidget(m_defineArray);
    form->addRow(QStringLiteral("Kind"), kind);
    form->addRow(QStringLiteral("Name"), m_name);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
    // One connection is enough: the two radio buttons exclude each other, so switching either way
    // toggles this one.
    connect(m_plain, &QRadioButton::toggled, this, [this] { updateButtons(); });
    // The bounds wait in m_array, so reopening the array dialog starts from them, and switching
    // the kind to and fro does not lose them.
    connect(m_defineArray, &QPushButton::clicked, this, [this] {
        ArrayDimensionsDialog dialog(dimensionsOf(m_array), this);
        if (dialog.exec() == QDialog::Accepted)
            applyDimensions(m_array, dialog.value());
    });
    updateButtons();
}

void StructMemberDialog::updateButtons()
{
    m_defineArray->setEnabled(m_arrayKind->isChecked());
}

// Each OK replaces m_result, including its error, so a corrected input is judged afresh. The array
// dimensions are passed for a plain member too, where they are ignored.
void StructMemberDialog::accept()
{
    const int code = m_type->currentData().toInt();
    g_lastChosenType = code;
    m_result = makeStructMember(m_doc, code, m_arrayKind->isChecked() ? 1 : 0, m_name->text(), &m_array);
    if (!m_result.error.isEmpty()) {
        forms::MsgBox::show(this, m_result.error, windowTitle(), forms::MsgBox::Icon::Exclamation);
        return;
    }
    QDialog::accept();
}

} // namespace tvk::mapping
