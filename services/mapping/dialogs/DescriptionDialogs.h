#pragma once
// Dialogs of the catalogue editor over one piece of a terminal description: a variable of a
// channel, the PROFIBUS parameter bytes of a channel, and a channel with its variables. Each
// shows one language's texts at a time; OK stores the fields into the object edited.
#include <QDialog>

#include "services/mapping/catalogue/TermDesc.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tvk::mapping {

class TypeCatalogue;

// The types a catalogue variable may have: display name and type code, in list order.
const std::vector<std::pair<QString, int>>& catalogueVariableTypes();

class VarDescDialog : public QDialog {
public:
    // types: the document's data types (a chosen type takes its size from them); may be null.
    VarDescDialog(VarDesc& variable, const TypeCatalogue* types, QWidget* parent = nullptr);
    // Stores the fields (OK calls it).
    void store();
    void accept() override;

private:
    void showLanguage(int language);
    VarDesc& m_var;
    const TypeCatalogue* m_types;
    int m_language = 0;
    QComboBox* m_languageBox;
    QLineEdit* m_name;
    QSpinBox* m_size;
    QSpinBox* m_offset;
    QSpinBox* m_flags;
    QRadioButton* m_input;
    QRadioButton* m_output;
    QComboBox* m_type;
};

class FbParameterDialog : public QDialog {
public:
    explicit FbParameterDialog(ChannelDesc& channel, QWidget* parent = nullptr);
    // Takes the bytes of the text; a text that is not bytes keeps the dialog open with a message.
    void accept() override;

private:
    ChannelDesc& m_channel;
    QLineEdit* m_text;
};

class ChannelDescDialog : public QDialog {
public:
    ChannelDescDialog(ChannelDesc& channel, const TypeCatalogue* types, QWidget* parent = nullptr);
    void store();
    void accept() override;

private:
    void showLanguage(int language);
    void fillList();
    void updateButtons();
    ChannelDesc& m_channel;
    const TypeCatalogue* m_types;
    int m_language = 0;
    QComboBox* m_languageBox;
    QLineEdit* m_name;
    QSpinBox* m_sizeIn;
    QSpinBox* m_sizeOut;
    QSpinBox* m_count;
    QListWidget* m_list;
    QPushButton* m_edit;
    QPushButton* m_delete;
};

} // namespace tvk::mapping
