#pragma once
// The routing table editor of the Ethernet controllers: table 2, the ten computers that may reach
// the controller over the device-access protocol, each with its IP address and its net id.
#include "views/term/controllertables/TableEditorBase.h"

namespace tvk::term::tables {

class clsNW9550Table2 : public TableEditorBase {
    Q_OBJECT
public:
    explicit clsNW9550Table2(QWidget* parent = nullptr);

protected:
    bool readOwnFields(EntryFields& fields) override;
    void showOwnColumn(const QString& text) override;
    void clearOwnFields() override;
};

} // namespace tvk::term::tables
