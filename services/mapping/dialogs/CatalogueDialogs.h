#pragma once
// The catalogue editor: the list of terminal descriptions with New, Edit, Copy, Delete, Save,
// Export and Import; the description dialog with its fieldbus list; and the choice of another
// description to copy channels from.
#include <QDialog>

#include "services/mapping/catalogue/TermDesc.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace tvk::mapping {

class IoConfigDoc;
class TermDescriptions;
class TypeCatalogue;

class CopyChannelFromDialog : public QDialog {
public:
    CopyChannelFromDialog(const TermDescriptions& catalogue, const TermDesc* editing, QWidget* parent = nullptr);
    // The description chosen on OK; none otherwise.
    const TermDesc* chosen() const;

private:
    std::vector<const TermDesc*> m_entries;
    QListWidget* m_list;
};

class TermDescDialog : public QDialog {
public:
    TermDescDialog(TermDesc& desc, TermDescriptions& catalogue, const TypeCatalogue* types, QWidget* parent = nullptr);
    void accept() override;

private:
    void showFields();
    void storeQuietly();
    void updateButtons();
    int selectedBus() const;
    TermDesc& m_desc;
    TermDescriptions& m_catalogue;
    const TypeCatalogue* m_types;
    int m_language = 0;
    QComboBox* m_languageBox;
    QLineEdit* m_name;
    QLineEdit* m_abbreviation;
    QSpinBox* m_type;
    QSpinBox* m_subType;
    QCheckBox* m_bitTerm;
    QSpinBox* m_channels;
    QComboBox* m_group;
    QLabel* m_table9;
    QListWidget* m_buses;
    QSpinBox* m_copySource;
    QPushButton* m_channel;
    QPushButton* m_parameters;
    QPushButton* m_copyFrom;
    QPushButton* m_copyChannel;
    QPushButton* m_copyAll;
};

class CatalogueEditorDialog : public QDialog {
public:
    // catalogueFile: where Save writes the catalogue.
    CatalogueEditorDialog(IoConfigDoc& doc, const QString& catalogueFile, QWidget* parent = nullptr);

    // The description dialog (a test answers it in place of the user).
    std::function<bool(TermDesc&)> editDescription;
    // The file dialogs of Export (save true) and Import; empty: cancelled.
    std::function<QString(bool save)> askFileName;
    bool modified() const { return m_modified; }

private:
    void fillList(const TermDesc* select);
    TermDesc* selected() const;
    void updateButtons();
    void insertEdited(std::unique_ptr<TermDesc> desc);
    IoConfigDoc& m_doc;
    QString m_file;
    bool m_modified = false;
    QListWidget* m_list;
    QCheckBox* m_fiveBuses;
    QPushButton* m_edit;
    QPushButton* m_delete;
    QPushButton* m_copy;
    QPushButton* m_export;
};

} // namespace tvk::mapping
