#pragma once
// HvConfigTerm.HvCfgData: after a station scan, reads the coupler's register tables, has the
// mapping service compute the process-image mapping and writes every device's process data into
// the station document.
#include <QObject>
#include <QString>

#include "interfaces/HvCfgData.h"
#include "interfaces/Discard.h"

namespace tvk::native {

class LOG_CReport;

// What one call came to: the status, and the reason of a failure (shown or written into the
// document; empty for the failures the caller has nothing to add to).
struct CfgOutcome {
    int32_t status = 0;
    QString reason;
};

class CHvCfgData : public QObject, public IHvCfgData {
    Q_OBJECT
public:
    CHvCfgData();
    ~CHvCfgData() override;

    // The status as the result; any failure is thrown as ComError with its reason, so that the
    // caller reports it (a refused mapping has still written its reason into the document).
    TVK_NODISCARD QVariant RefreshData(xml::Node& station, DevComPtr& objDevCom, QVariant& UserData) override;

    // The call without the throw: the outcome table.
    CfgOutcome refresh(const xml::Node& station, const DevComPtr& objDevCom);

private:
    uint32_t m_aquireProcessData = 0;
    bool m_registryOpen = false;
};

} // namespace tvk::native
