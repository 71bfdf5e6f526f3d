#pragma once
// What the pages of the IO-Link master's property sheet share: the master object, the port, the
// placement of controls in dialog units, and the trapping of failed device and host calls.
#include <functional>
#include <QWidget>

#include "ext/iolink/master/GxExtPP.h"
#include "platform/forms/DialogUnits.h"

namespace tvk::iolink {

// The pages are laid out in dialog units.
using forms::dluRect;
using forms::placeDlu;

// The title of the box that refuses an entry, in the interface's language as the refusal itself.
QString refusalTitle();

class PageBase : public QWidget {
    Q_OBJECT
public:
    PageBase(CGxExtPP& master, int port, QWidget* parent = nullptr);

    int port() const { return m_port; }
    IOLINKDEVICEDESCRIPTION& description() { return m_master.ports[static_cast<size_t>(m_port & 3)]; }

    // Called each time the sheet shows the page.
    virtual void onSetActive() {}

protected:
    // Runs a handler; a failed call on the device object or the host ends it with a message.
    void guarded(const std::function<void()>& handler);

    CGxExtPP& m_master;
    int m_port;
};

} // namespace tvk::iolink
