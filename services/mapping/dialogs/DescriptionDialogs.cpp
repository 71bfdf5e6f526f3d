/*
 * Edits the parts of a terminal description: one channel, one variable of a channel, and a
 * channel's parameter bytes. ChannelDescDialog opens VarDescDialog on an element of its own
 * variable list, and each dialog works on a reference to the caller's data. In the two dialogs
 * with a language box, a language change stores the fields before showing the other names, so data
 * is written then as well as on OK. The parameter dialog writes only once its whole text has been
 * read.
 */
#include "services/mapping/dialogs/DescriptionDialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/forms/MsgBox.h"
#include "services/mapping/dialogs/DialogParts.h"
#include "services/mapping/model/CatalogueEditing.h"
#include "services/mapping/model/DataTypes.h"
#include "services/mapping/model/TermDef.h"

namespace tvk::mapping {

namespace {

QComboBox* languageBox(QWidget* parent)
{
    auto* box = named(new QComboBox(parent), "cboLanguage");
    box->addItems({QStringLiteral("English"), QStringLiteral("German")});
    return box;
}

QSpinBox* spin(QWidget* parent, const char* name, int low, int high)
{
    auto* s = named(new QSpinBox(parent), name);
    s->setRange(low, high);
    return s;
}

QString nameIn(const QStringList& names, int language)
{
    return names.value(language);
}

// Extends a list that is too short with empty names: setting language 1 in an empty list leaves an
// empty entry 0 and the text at 1.
void setNameIn(QStringList& names, int language, const QString& text)
{
    while (names.size() <= language)
        names << QString();
    names[language] = text;
}

} // namespace

// Pairs the displayed name with the code kept in VarDesc::type. The codes have gaps, so they are
// attached to the box rows as data and a row number must not be used in their place. The table is
// built on the first call and lives on, so the reference stays valid.
const std::vector<std::pair<QString, int>>& catalogueVariableTypes()
{
    static const std::vector<std::pair<QString, int>> types = {
        {QStringLiteral("BIT"), 1},        {QStringLiteral("INT8"), 2},        {QStringLiteral("UINT8"), 3},
        {QStringLiteral("INT16"), 4},      {QStringLiteral("UINT16"), 5},      {QStringLiteral("INT32"), 6},
        {QStringLiteral("UINT32"), 7},     {QStringLiteral("INT64"), 8},       {QStringLiteral("UINT64"), 9},
        {QStringLiteral("FLOAT"), 10},     {QStringLiteral("DOUBLE"), 11},     {QStringLiteral("INT24"), 21},
        {QStringLiteral("UINT24"), 22},    {QStringLiteral("BITARR8"), 32},    {QStringLiteral("BITARR16"), 34},
        {QStringLiteral("BITARR32"), 35},  {QStringLiteral("UINT8ARR2"), 38},  {QStringLiteral("UINT16ARR2"), 36},
        {QStringLiteral("UINT32ARR2"), 37}, {QStringLiteral("UINT8ARR4"), 39},
    };
    return types;
}

VarDescDialog::VarDescDialog(VarDesc& variable, const TypeCatalogue* types, QWidget* parent)
    : QDialog(parent), m_var(variable), m_types(types)
{
    setObjectName(QStringLiteral("CTerminalVarDlg"));
    setWindowTitle(QStringLiteral("Variable"));
    auto* form = new QFormLayout;
    m_languageBox = languageBox(this);
    m_name = named(new QLineEdit(this), "txtName");
    m_size = spin(this, "spnSize", 0, 128);
    m_offset = spin(this, "spnOffset", 0, 0xFFFF);
    m_flags = spin(this, "spnFlags", 0, 0x7FFFFFFF);
    m_input = named(new QRadioButton(QStringLiteral("Input"), this), "optInput");
    m_output = named(new QRadioButton(QStringLiteral("Output"), this), "optOutput");
    m_type = named(new QComboBox(this), "cboType");
    for (const auto& [text, code] : catalogueVariableTypes())
        m_type->addItem(text, code);
    auto* direction = new QHBoxLayout;
    direction->addWidget(m_input);
    direction->addWidget(m_output);
    form->addRow(QStringLiteral("Language"), m_languageBox);
    form->addRow(QStringLiteral("Name"), m_name);
    form->addRow(QStringLiteral("Type"), m_type);
    form->addRow(QStringLiteral("Size (bits)"), m_size);
    form->addRow(QStringLiteral("Offset (bits)"), m_offset);
    form->addRow(QStringLiteral("Flags"), m_flags);
    form->addRow(QStringLiteral("Direction"), direction);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));

    m_size->setValue(m_var.size);
    m_offset->setValue(m_var.offs);
    m_flags->setValue(m_var.flags);
    (m_var.inOut == 0 ? m_input : m_output)->setChecked(true);
    // A code the table lacks gives -1 from findData(), which becomes row 0, BIT.
    m_type->setCurrentIndex(std::max(0, m_type->findData(m_var.type)));
    // Done before the signals are connected and with the fields already filled, so that nothing is
    // stored during set-up.
    showLanguage(0);
    connect(m_languageBox, &QComboBox::currentIndexChanged, this, [this](int language) {
        // store() writes the name under m_language, which showLanguage() then changes, so the
        // order matters.
        store();
        showLanguage(language);
    });
    // activated is sent for a choice by the user only, so selecting the row in code leaves the
    // stored size alone.
    connect(m_type, &QComboBox::activated, this, [this](int index) {
        const int code = m_type->itemData(index).toInt();
        m_var.type = code;
        // The size follows the type, limited to the 128 of the field. Without a type catalogue, or
        // for a code it lacks, the size stays as it is.
        if (const DataType* t = m_types ? m_types->find(code) : nullptr)
            m_size->setValue(std::min(t->bits, m_size->maximum()));
    });
}

void VarDescDialog::showLanguage(int language)
{
    m_language = language;
    m_name->setText(nameIn(m_var.names, language));
}

void VarDescDialog::store()
{
    setNameIn(m_var.names, m_language, m_name->text());
    m_var.size = m_size->value();
    m_var.offs = m_offset->value();
    m_var.flags = m_flags->value();
    // The two radio buttons share a parent and exclude each other, so asking one of them is
    // enough.
    m_var.inOut = m_output->isChecked() ? 1 : 0;
    m_var.type = m_type->currentData().toInt();
}

void VarDescDialog::accept()
{
    store();
    QDialog::accept();
}

FbParameterDialog::FbParameterDialog(ChannelDesc& channel, QWidget* parent) : QDialog(parent), m_channel(channel)
{
    setObjectName(QStringLiteral("CDefineFbParaDlg"));
    setWindowTitle(QStringLiteral("Fieldbus parameters"));
    m_text = named(new QLineEdit(this), "txtParameter");
    // Shows the stored bytes as hexadecimal text; accept() reads the text back.
    m_text->setText(bytesToHexText(reinterpret_cast<const uint8_t*>(channel.parameter.constData()),
                                   static_cast<int>(channel.parameter.size())));
    m_text->setMinimumWidth(320);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Parameter bytes"), m_text);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

void FbParameterDialog::accept()
{
    const QString text = m_text->text().trimmed();
    // Collected apart from the channel, so that an error in a later part leaves the old parameter
    // block whole.
    QByteArray bytes;
    // Runs of blanks are skipped. An empty text gives an empty block, which isCompatible() treats
    // as missing.
    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        const uint v = part.toUInt(&ok, 16);
        // The length limit keeps the value within one byte: "7" and "1F" pass, "100" is a valid
        // number but is refused.
        if (!ok || part.size() > 2) {
            forms::MsgBox::show(this, QStringLiteral("\"%1\" is not a byte: write two hexadecimal digits per byte.").arg(part),
                                windowTitle(), forms::MsgBox::Icon::Exclamation);
            return;
        }
        bytes.append(static_cast<char>(v));
    }
    m_channel.parameter = bytes;
    QDialog::accept();
}

ChannelDescDialog::ChannelDescDialog(ChannelDesc& channel, const TypeCatalogue* types, QWidget* parent)
    : QDialog(parent), m_channel(channel), m_types(types)
{
    setObjectName(QStringLiteral("CTerminalChannelDlg"));
    setWindowTitle(QStringLiteral("Channel"));
    m_languageBox = languageBox(this);
    m_name = named(new QLineEdit(this), "txtName");
    m_sizeIn = spin(this, "spnSizeIn", 0, 128);
    m_sizeOut = spin(this, "spnSizeOut", 0, 128);
    m_count = spin(this, "spnVarCount", 0, 100);
    m_list = named(new QListWidget(this), "lstVariables");
    m_edit = named(new QPushButton(QStringLiteral("Edit variable..."), this), "cmdEditVar");
    m_delete = named(new QPushButton(QStringLiteral("Delete variable"), this), "cmdDeleteVar");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Language"), m_languageBox);
    form->addRow(QStringLiteral("Name"), m_name);
    form->addRow(QStringLiteral("Input bits"), m_sizeIn);
    form->addRow(QStringLiteral("Output bits"), m_sizeOut);
    form->addRow(QStringLiteral("Variables"), m_count);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_edit);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    layout->addWidget(okCancel(this));

    m_sizeIn->setValue(channel.sizeIn);
    m_sizeOut->setValue(channel.sizeOut);
    // Set before valueChanged is connected, so opening the dialog does not resize the variable
    // list.
    m_count->setValue(static_cast<int>(channel.variables.size()));
    showLanguage(0);
    connect(m_languageBox, &QComboBox::currentIndexChanged, this, [this](int language) {
        store();
        showLanguage(language);
    });
    connect(m_count, &QSpinBox::valueChanged, this, [this](int n) {
        // Changes the channel's list at once, so the rows have to be rebuilt right after it.
        setVariableCount(m_channel, n);
        fillList();
    });
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    auto editSelected = [this] {
        const int row = m_list->currentRow();
        // A double click arrives here whatever the state of the Edit button, so the row is checked
        // again.
        if (row < 0 || row >= static_cast<int>(m_channel.variables.size()))
            return;
        // The dialog holds a reference to this element, so the list must not change while it is
        // open. The non-const access detaches a list shared with other channels, so the edit stays
        // in this one.
        VarDescDialog dialog(m_channel.variables[static_cast<size_t>(row)], m_types, this);
        if (dialog.exec() == QDialog::Accepted)
            fillList();
    };
    connect(m_edit, &QPushButton::clicked, this, editSelected);
    connect(m_list, &QListWidget::itemDoubleClicked, this, editSelected);
    connect(m_delete, &QPushButton::clicked, this, [this] {
        const int row = m_list->currentRow();
        if (row < 0 || row >= static_cast<int>(m_channel.variables.size()))
            return;
        m_channel.variables.erase(m_channel.variables.begin() + row);
        // The variable is already gone, so the count only has to follow: after one of five is
        // deleted it goes to 4. Unblocked, the valueChanged handler would set the count of
        // variables and fill the list a second time.
        const QSignalBlocker block(m_count);
        m_count->setValue(static_cast<int>(m_channel.variables.size()));
        fillList();
    });
}

void ChannelDescDialog::showLanguage(int language)
{
    m_language = language;
    m_name->setText(nameIn(m_channel.names, language));
    // The rows show the variables' names in the chosen language too, so they change with it.
    fillList();
}

void ChannelDescDialog::fillList()
{
    // Read before clear(), which loses the current row.
    const int row = m_list->currentRow();
    m_list->clear();
    for (size_t i = 0; i < m_channel.variables.size(); ++i) {
        const VarDesc& v = m_channel.variables[i];
        // Name and direction are put in by a single arg() call, so a "%3" inside a name is not
        // taken for a placeholder.
        m_list->addItem(QStringLiteral("%1 %2 [%3]")
                            .arg(i + 1)
                            .arg(nameIn(v.names, m_language), v.inOut == 0 ? QStringLiteral("in") : QStringLiteral("out")));
    }
    // Keeps the row, or moves to the new last one: after deleting row 2 of three, row 1 is
    // selected. An empty list gives -1, and so does having had no selection.
    m_list->setCurrentRow(std::min(row, m_list->count() - 1));
    // Needed besides the signal, which is not sent when the row stays the same and is not yet
    // connected during construction.
    updateButtons();
}

void ChannelDescDialog::updateButtons()
{
    const bool selected = m_list->currentRow() >= 0;
    m_edit->setEnabled(selected);
    m_delete->setEnabled(selected);
}

// Leaves the variables out, since they are edited directly in the channel.
void ChannelDescDialog::store()
{
    setNameIn(m_channel.names, m_language, m_name->text());
    m_channel.sizeIn = m_sizeIn->value();
    m_channel.sizeOut = m_sizeOut->value();
}

void ChannelDescDialog::accept()
{
    store();
    QDialog::accept();
}

} // namespace tvk::mapping
