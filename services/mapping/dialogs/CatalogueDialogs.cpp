/*
 * Implements the catalogue editor and the two dialogs it leads to. The editor lists the catalogue
 * in its own order and passes one description at a time to TermDescDialog, which works on a
 * reference: fieldbus ticks and channel copies reach the description at once, the other fields
 * when OK is pressed and the check passes. New and copied descriptions stay outside the catalogue
 * until a position for them is found, while existing ones are edited in place and then entered
 * again. Rows of the lists double as indexes, so a list has to be refilled after its source
 * changes.
 */
#include "services/mapping/dialogs/CatalogueDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/forms/FileDialogs.h"
#include "platform/forms/MsgBox.h"
#include "services/mapping/dialogs/DialogParts.h"
#include "services/mapping/catalogue/DescriptionArchive.h"
#include "services/mapping/catalogue/GroupTable.h"
#include "services/mapping/catalogue/TermDescriptions.h"
#include "services/mapping/dialogs/DescriptionDialogs.h"
#include "services/mapping/model/CatalogueEditing.h"
#include "services/mapping/model/IoConfigDoc.h"

namespace tvk::mapping {

namespace {

// Indexed by fieldbus number, as busSupported and busChannels are. The rows of the fieldbus list
// follow the same order, so moving a name here would label another bus's data.
const char* const kBusNames[kFieldbusCount] = {"II/O Raylink", "Profibus DP", "InterBus-S", "Serial", "CANopen",
                                               "DeviceNet",    "VD-YBus",     "Ethernet",   "Sercos", "USB"};

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    return named(new QPushButton(text, parent), name);
}

void message(QWidget* parent, const QString& text)
{
    forms::MsgBox::show(parent, text, QString(), forms::MsgBox::Icon::Exclamation);
}

} // namespace

CopyChannelFromDialog::CopyChannelFromDialog(const TermDescriptions& catalogue, const TermDesc* editing, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CTermCopyChannelFromDlg"));
    setWindowTitle(QStringLiteral("Copy channels from"));
    m_list = named(new QListWidget(this), "lstTerminals");
    for (const auto& d : catalogue.terminals()) {
        if (d.get() == editing)
            continue;
        // Grows in step with the list rows. Because the edited description is left out, a row
        // number here is not an index into the catalogue.
        m_entries.push_back(d.get());
        m_list->addItem(QStringLiteral("%1\t(group: %2)").arg(d->abbreviation).arg(d->group));
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(okCancel(this));
}

const TermDesc* CopyChannelFromDialog::chosen() const
{
    // A row can be current without OK having been pressed, so the dialog result is tested as well;
    // before exec() has returned with OK the answer is null.
    const int row = m_list->currentRow();
    if (result() != QDialog::Accepted || row < 0 || row >= static_cast<int>(m_entries.size()))
        return nullptr;
    return m_entries[static_cast<size_t>(row)];
}

TermDescDialog::TermDescDialog(TermDesc& desc, TermDescriptions& catalogue, const TypeCatalogue* types, QWidget* parent)
    : QDialog(parent), m_desc(desc), m_catalogue(catalogue), m_types(types)
{
    setObjectName(QStringLiteral("CTerminalTypeDlg"));
    setWindowTitle(QStringLiteral("Terminal description"));
    m_languageBox = named(new QComboBox(this), "cboLanguage");
    m_languageBox->addItems({QStringLiteral("English"), QStringLiteral("German")});
    m_name = named(new QLineEdit(this), "txtName");
    m_name->setMinimumWidth(300);
    m_abbreviation = named(new QLineEdit(this), "txtAbbreviation");
    m_type = named(new QSpinBox(this), "spnType");
    // The type number fills the lower 24 bits of the type word.
    m_type->setRange(0, 0xFFFFFF);
    m_subType = named(new QSpinBox(this), "spnSubType");
    m_subType->setRange(0, 127);
    m_bitTerm = named(new QCheckBox(QStringLiteral("Bit terminal"), this), "chkBitTerm");
    m_channels = named(new QSpinBox(this), "spnChannels");
    m_channels->setRange(0, 10);
    m_group = named(new QComboBox(this), "cboGroup");
    // The group number travels as item data, so it is independent of the row the group has in the
    // box.
    for (const GroupRow& row : groupTable())
        m_group->addItem(QLatin1String(row.key), row.number);
    m_table9 = named(new QLabel(this), "lblTable9");
    m_buses = named(new QListWidget(this), "lstFieldbus");
    // Row and fieldbus number are the same here; the handlers below index the description's arrays
    // with the row.
    for (int bus = 0; bus < kFieldbusCount; ++bus) {
        auto* item = new QListWidgetItem(QLatin1String(kBusNames[bus]), m_buses);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(desc.busSupported[static_cast<size_t>(bus)] ? Qt::Checked : Qt::Unchecked);
    }
    m_copySource = named(new QSpinBox(this), "spnCopySource");
    m_copySource->setRange(0, kFieldbusCount - 1);
    m_channel = button(this, "cmdChannel", QStringLiteral("Channel..."));
    m_parameters = button(this, "cmdParameters", QStringLiteral("Parameters..."));
    m_copyFrom = button(this, "cmdCopyFrom", QString());
    m_copyChannel = button(this, "cmdCopyChannel", QStringLiteral("Copy channel..."));
    m_copyAll = button(this, "cmdCopyAll", QStringLiteral("Copy all..."));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Language"), m_languageBox);
    form->addRow(QStringLiteral("Name"), m_name);
    form->addRow(QStringLiteral("Abbreviation"), m_abbreviation);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(m_type);
    typeRow->addWidget(new QLabel(QStringLiteral("Sub-type"), this));
    typeRow->addWidget(m_subType);
    form->addRow(QStringLiteral("Type number"), typeRow);
    form->addRow(QStringLiteral("Channels"), m_channels);
    form->addRow(QString(), m_bitTerm);
    form->addRow(QStringLiteral("Group"), m_group);
    form->addRow(QStringLiteral("Table 9 entry"), m_table9);
    auto* busButtons = new QVBoxLayout;
    for (QPushButton* b : {m_channel, m_parameters, m_copyFrom, m_copyChannel, m_copyAll})
        busButtons->addWidget(b);
    busButtons->addWidget(m_copySource);
    busButtons->addStretch();
    auto* busRow = new QHBoxLayout;
    busRow->addWidget(m_buses);
    busRow->addLayout(busButtons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(busRow);
    layout->addWidget(okCancel(this));

    // Filled before the signals are connected, so that the initial values do not run the handlers.
    showFields();
    connect(m_languageBox, &QComboBox::currentIndexChanged, this, [this](int language) {
        // The text still belongs to the previous language, so it is stored before m_language
        // changes; the other way round an English name would land in the German entry.
        storeQuietly();
        m_language = language;
        showFields();
    });
    connect(m_buses, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // A tick goes straight into the description. The ticks set during construction do not come
        // through here, as the connection is made after them.
        m_desc.busSupported[static_cast<size_t>(m_buses->row(item))] = item->checkState() == Qt::Checked ? 1 : 0;
        updateButtons();
    });
    connect(m_buses, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    connect(m_copySource, &QSpinBox::valueChanged, this, [this] { updateButtons(); });
    auto editChannel = [this] {
        const int bus = selectedBus();
        // Needed for the double click, which also works on an unticked bus; the Channel button is
        // disabled there.
        if (bus < 0 || !m_desc.busSupported[static_cast<size_t>(bus)])
            return;
        // The name typed so far is saved first, because showFields() below loads the name field
        // again from the description.
        storeQuietly();
        ChannelDescDialog dialog(m_desc.busChannels[static_cast<size_t>(bus)], m_types, this);
        dialog.exec();
        showFields();
    };
    connect(m_channel, &QPushButton::clicked, this, editChannel);
    connect(m_buses, &QListWidget::itemDoubleClicked, this, editChannel);
    connect(m_parameters, &QPushButton::clicked, this, [this] {
        // Index 1 is fixed: updateButtons() enables the button only while row 1, Profibus DP, is
        // current and ticked.
        FbParameterDialog dialog(m_desc.busChannels[1], this);
        dialog.exec();
    });
    connect(m_copyFrom, &QPushButton::clicked, this, [this] {
        const int bus = selectedBus();
        const auto source = static_cast<size_t>(m_copySource->value());
        if (bus < 0)
            return;
        // Copies the whole channel description, parameter block included, within this one
        // terminal.
        m_desc.busChannels[static_cast<size_t>(bus)] = m_desc.busChannels[source];
        // Ticking the row runs the itemChanged handler, which marks the bus as supported and
        // updates the buttons. The button is enabled only for an unticked row, so the state does
        // change and the signal is sent.
        m_buses->item(bus)->setCheckState(Qt::Checked);
    });
    // Serves both copy buttons: with all set it takes the channels and support flags of every
    // fieldbus, otherwise only those of the selected one. Since the flag comes along, copying from
    // a description that does not support the bus clears the tick here.
    auto copyFrom = [this](bool all) {
        CopyChannelFromDialog dialog(m_catalogue, &m_desc, this);
        dialog.exec();
        const TermDesc* from = dialog.chosen();
        if (!from)
            return;
        if (all) {
            m_desc.busChannels = from->busChannels;
            m_desc.busSupported = from->busSupported;
        } else if (const int bus = selectedBus(); bus >= 0) {
            m_desc.busChannels[static_cast<size_t>(bus)] = from->busChannels[static_cast<size_t>(bus)];
            m_desc.busSupported[static_cast<size_t>(bus)] = from->busSupported[static_cast<size_t>(bus)];
        }
        // The flags already hold the new state, so the rows only have to follow it. With signals
        // blocked the itemChanged handler does not run for each row, and the buttons are updated
        // once at the end.
        const QSignalBlocker block(m_buses);
        for (int b = 0; b < kFieldbusCount; ++b)
            m_buses->item(b)->setCheckState(m_desc.busSupported[static_cast<size_t>(b)] ? Qt::Checked : Qt::Unchecked);
        updateButtons();
    };
    // copyFrom is captured by value because it is a local of this constructor, and the click comes
    // after the constructor has returned.
    connect(m_copyChannel, &QPushButton::clicked, this, [copyFrom] { copyFrom(false); });
    connect(m_copyAll, &QPushButton::clicked, this, [copyFrom] { copyFrom(true); });
}

int TermDescDialog::selectedBus() const
{
    return m_buses->currentRow();
}

void TermDescDialog::showFields()
{
    // value() yields an empty string when the list has no name for this language.
    m_name->setText(m_desc.names.value(m_language));
    m_abbreviation->setText(m_desc.abbreviation);
    m_type->setValue(static_cast<int>(m_desc.type()));
    // The stored sub-type has 8 bits but the field ends at 127, so 200 is shown as 127.
    m_subType->setValue(static_cast<int>(std::min<uint32_t>(m_desc.subType(), 127)));
    m_bitTerm->setChecked(m_desc.bitTerm != 0);
    m_channels->setValue(m_desc.channelCount);
    const int g = m_group->findData(m_desc.group);
    if (g >= 0)
        m_group->setCurrentIndex(g);
    // With false, a stored table 9 entry takes precedence over the computed word.
    const uint16_t word = m_desc.table9Word(false);
    // Zero is shown as blank. Bit terminals show four hexadecimal digits, others a decimal number:
    // without a stored entry, type 1082 reads "1082" and a bit terminal's word 0x2A reads
    // "0x002A".
    m_table9->setText(word == 0 ? QString() : m_desc.bitTerm ? QString::asprintf("0x%04X", word) : QString::number(word));
    updateButtons();
}

void TermDescDialog::updateButtons()
{
    const int bus = selectedBus();
    // Without a current row bus is -1, so the row test must come before the array access.
    const bool checked = bus >= 0 && m_desc.busSupported[static_cast<size_t>(bus)];
    const int source = m_copySource->value();
    m_channel->setEnabled(checked);
    m_parameters->setEnabled(bus == 1 && checked);
    m_copyFrom->setText(QStringLiteral("Copy from %1").arg(QLatin1String(kBusNames[source])));
    // Copying needs a supported source other than the selected bus, and a target that is not
    // ticked, so a channel already in use is not overwritten by this button.
    m_copyFrom->setEnabled(bus >= 0 && bus != source && m_desc.busSupported[static_cast<size_t>(source)] && !checked);
    m_copyChannel->setEnabled(bus >= 0);
}

void TermDescDialog::storeQuietly()
{
    // Writes only to an entry that exists; the list of names is not extended here.
    if (m_language >= 0 && m_language < m_desc.names.size())
        m_desc.names[m_language] = m_name->text();
}

void TermDescDialog::accept()
{
    DescriptionFields f;
    f.name = m_name->text();
    f.language = m_language;
    f.abbreviation = m_abbreviation->text();
    f.typeNumber = static_cast<uint32_t>(m_type->value());
    f.subType = m_subType->value();
    f.bitTerm = m_bitTerm->isChecked();
    f.channelCount = m_channels->value();
    // -1 stands for no group chosen and is left to the check to judge.
    f.group = m_group->currentIndex() >= 0 ? m_group->currentData().toInt() : -1;
    // The check runs before anything from f is stored. A problem is shown and the dialog stays
    // open with the user's entries.
    const QString problem = checkDescriptionFields(m_catalogue, m_desc, f);
    if (!problem.isEmpty()) {
        message(this, problem);
        return;
    }
    storeDescriptionFields(m_desc, f);
    QDialog::accept();
}

CatalogueEditorDialog::CatalogueEditorDialog(IoConfigDoc& doc, const QString& catalogueFile, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_file(catalogueFile)
{
    setObjectName(QStringLiteral("CatalogueEditorDlg"));
    setWindowTitle(QStringLiteral("Terminal descriptions"));
    // Held in a replaceable function: the handlers below ask only whether the edit was confirmed,
    // not how.
    editDescription = [this](TermDesc& d) {
        TermDescDialog dialog(d, m_doc.catalogue(), &m_doc.types(), this);
        return dialog.exec() == QDialog::Accepted;
    };
    askFileName = [this](bool save) {
        const QString filter = QStringLiteral("Gantrix Term Description File (*.gtd)");
        return save ? forms::getSaveFileName(this, QStringLiteral("Save Terminal Descriptions"), QString(), filter)
                    : forms::getOpenFileName(this, QStringLiteral("Open Terminal Descriptions"), filter);
    };
    m_list = named(new QListWidget(this), "lstTerminals");
    m_list->setMinimumSize(360, 240);
    auto* add = button(this, "cmdNew", QStringLiteral("New..."));
    m_edit = button(this, "cmdEdit", QStringLiteral("Edit..."));
    m_delete = button(this, "cmdDelete", QStringLiteral("Delete"));
    m_copy = button(this, "cmdCopy", QStringLiteral("Copy..."));
    auto* save = button(this, "cmdSave", QStringLiteral("Save"));
    m_export = button(this, "cmdExport", QStringLiteral("Export..."));
    auto* import = button(this, "cmdImport", QStringLiteral("Import..."));
    m_fiveBuses = named(new QCheckBox(QStringLiteral("Five fieldbuses"), this), "chkFiveBuses");
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {add, m_edit, m_delete, m_copy, save, m_export, import})
        side->addWidget(b);
    side->addWidget(m_fiveBuses);
    side->addStretch();
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    close->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("cmdClose"));
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(m_list);
    row->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(close);
    // Comes after the buttons are created, because filling the list also sets their enabled state.
    fillList(nullptr);

    connect(m_list, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    connect(add, &QPushButton::clicked, this, [this] {
        // The new description belongs to this handler until insertEdited() takes it over;
        // cancelling the dialog simply destroys it.
        auto d = std::make_unique<TermDesc>(&m_doc.catalogue());
        if (editDescription(*d))
            insertEdited(std::move(d));
    });
    connect(m_copy, &QPushButton::clicked, this, [this] {
        const TermDesc* from = selected();
        if (!from)
            return;
        // A full copy, type word and channels included, so the original stays untouched whatever
        // is edited.
        auto d = std::make_unique<TermDesc>(*from);
        if (editDescription(*d))
            insertEdited(std::move(d));
    });
    auto edit = [this] {
        TermDesc* d = selected();
        if (!d)
            return;
        // Remembered because the dialog may change the type word, while the catalogue still has
        // the description under the old one.
        const uint32_t oldWord = d->typeWord;
        // A refused re-entry shows its reason and opens the dialog again on the same object. The
        // loop ends when the description is accepted or the user cancels, and only acceptance
        // counts as a modification.
        while (editDescription(*d)) {
            QString problem;
            if (reinsertEditedDescription(m_doc.catalogue(), d, oldWord, &problem)) {
                m_modified = true;
                break;
            }
            message(this, problem);
        }
        // The abbreviation and the place in the list may have changed, so the list is rebuilt and
        // the description found again by its pointer.
        fillList(d);
    };
    connect(m_edit, &QPushButton::clicked, this, edit);
    connect(m_list, &QListWidget::itemDoubleClicked, this, edit);
    connect(m_delete, &QPushButton::clicked, this, [this] {
        QString why;
        // The question is put through a callback, so deleteDescription() decides whether it needs
        // asking. The second button is preset, and only Yes counts as consent.
        const DeleteOutcome outcome = deleteDescription(m_doc, selected(), [this](const QString& question) {
            return forms::MsgBox::show(this, question, QString(), forms::MsgBox::Icon::Question,
                                       forms::MsgBox::Buttons::YesNo, forms::MsgBox::Default::Second) == forms::MsgBox::Result::Yes;
        }, &why);
        // An outcome other than Deleted that gives no reason passes without a message.
        if (outcome == DeleteOutcome::Deleted)
            m_modified = true;
        else if (!why.isEmpty())
            message(this, why);
        // Rows after a removed description have moved up, so the list is rebuilt, with nothing
        // selected.
        fillList(nullptr);
    });
    connect(save, &QPushButton::clicked, this, [this] {
        // The flag is cleared only after a successful write; after a failure modified() still
        // reports what it did before.
        if (!m_doc.catalogue().saveXml(m_file))
            message(this, m_doc.catalogue().lastError());
        else
            m_modified = false;
    });
    connect(m_export, &QPushButton::clicked, this, [this] {
        TermDesc* d = selected();
        // Without a selection no file name is asked for and the path stays empty. A non-empty path
        // therefore implies that d is set where it is dereferenced below.
        const QString path = d ? askFileName(true) : QString();
        QString error;
        if (!path.isEmpty()
            && !writeDescriptionFile(path, *d, m_fiveBuses->isChecked() ? BusLayout::FiveBuses : BusLayout::All, &error))
            message(this, error);
    });
    connect(import, &QPushButton::clicked, this, [this] {
        const QString path = askFileName(false);
        if (path.isEmpty())
            return;
        QString problem;
        // The imported description comes back as a pointer, which serves to select its row in the
        // rebuilt list.
        if (TermDesc* d = importDescriptionFile(m_doc.catalogue(), path, &problem)) {
            m_modified = true;
            fillList(d);
        } else {
            message(this, problem);
        }
    });
}

// Takes ownership and retries until the description has a place or the user gives up. desc is
// moved from only on the path that returns, so it is still valid when the loop asks for another
// edit.
void CatalogueEditorDialog::insertEdited(std::unique_ptr<TermDesc> desc)
{
    for (;;) {
        QString problem;
        // A negative position means that the abbreviation is refused; otherwise it is the list
        // index to insert at.
        const int at = insertPosition(m_doc.catalogue(), *desc, false);
        if (at >= 0) {
            TermDesc* d = m_doc.catalogue().insert(static_cast<size_t>(at), std::move(desc));
            m_modified = true;
            fillList(d);
            return;
        }
        message(this, QStringLiteral("Terminal abbreviation must be unique (in one group)!"));
        if (!editDescription(*desc))
            return;   // discarded
    }
}

// Rebuilds the rows in catalogue order, which selected() relies on to turn a row into a
// description. With null, or a pointer that is not in the catalogue, no row is selected.
void CatalogueEditorDialog::fillList(const TermDesc* select)
{
    m_list->clear();
    int row = -1;
    const auto& list = m_doc.catalogue().terminals();
    for (size_t i = 0; i < list.size(); ++i) {
        m_list->addItem(QStringLiteral("%1  %2").arg(list[i]->abbreviation, list[i]->names.value(0)));
        if (list[i].get() == select)
            row = static_cast<int>(i);
    }
    m_list->setCurrentRow(row);
    // Called directly because the list sends no signal when the current row stays the same, for
    // instance -1 after clear() and -1 again.
    updateButtons();
}

TermDesc* CatalogueEditorDialog::selected() const
{
    const int row = m_list->currentRow();
    const auto& list = m_doc.catalogue().terminals();
    // The range test covers a list that still shows a row the catalogue no longer has.
    return row >= 0 && row < static_cast<int>(list.size()) ? list[static_cast<size_t>(row)].get() : nullptr;
}

void CatalogueEditorDialog::updateButtons()
{
    const bool any = selected() != nullptr;
    for (QPushButton* b : {m_edit, m_delete, m_copy, m_export})
        b->setEnabled(any);
}

} // namespace tvk::mapping
