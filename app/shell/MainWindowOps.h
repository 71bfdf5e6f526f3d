#pragma once
// What the online handler and start-up ask of the main window. frmMain implements it; tests use a
// recording fake.
#include <QString>

#include "platform/xml/Xml.h"

namespace tvk::app {

class MainWindowOps {
public:
    virtual ~MainWindowOps() = default;

    virtual void fSetMenuState() = 0;
    virtual void fCloseDocuments() = 0;
    virtual void fRefreshTree() = 0;
    virtual void fReadTextInfos(xml::Node& station) = 0;
    virtual void fCalculateMapping() = 0;
    virtual void fShowStationGraph(bool show, int displayMode) = 0;

    // Report box and status bar.
    virtual void clearReportBox() = 0;
    virtual void setOnlineStatusText(const QString& text) = 0;
    // The status bar's "Status" panel, shown at once (the scan reports its progress there).
    virtual void setStatusText(const QString& text) { (void)text; }

    // Option menu items read and written by the online handler: 2 station graphics, 3 online
    // monitoring, 5 create new device description files; language item 0 = German checked.
    virtual bool optionChecked(int item) const = 0;
    virtual void setOptionChecked(int item, bool checked) = 0;
    virtual void setOptionEnabled(int item, bool enabled) = 0;
    virtual bool germanChecked() const = 0;
};

} // namespace tvk::app
