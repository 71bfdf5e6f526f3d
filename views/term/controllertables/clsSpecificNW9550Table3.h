#pragma once
// The access list editor of the Ethernet controllers: table 3, forty computers that may reach the
// controller, each with its IP address and the protocols allowed to it (TCP, UDP or both).
#include "views/term/controllertables/TableEditorBase.h"

class QRadioButton;

namespace tvk::term::tables {

class clsSpecificNW9550Table3 : public TableEditorBase {
    Q_OBJECT
public:
    explicit clsSpecificNW9550Table3(QWidget* parent = nullptr);

protected:
    bool readOwnFields(EntryFields& fields) override;
    void showOwnColumn(const QString& text) override;

private:
    QRadioButton* m_tcp = nullptr;
    QRadioButton* m_udp = nullptr;
    QRadioButton* m_both = nullptr;
};

} // namespace tvk::term::tables
