#pragma once
// A stand-in for the configuration host: one tree item that keeps the master's XML, hands it out
// and takes changed texts back, as the host does.
#include <QString>

#include "interfaces/GxSmHost.h"

namespace tvk::test {

class StandInTreeItem : public IGxSmTreeItem {
public:
    explicit StandInTreeItem(QString xml = {}) : text(std::move(xml)) {}

    int32_t ProduceXml(int32_t recursive, QString* xml) override
    {
        lastRecursive = recursive;
        if (failProduce)
            return E_FAIL;
        *xml = text;
        return S_OK;
    }
    int32_t ConsumeXml(const QString& xml) override
    {
        ++consumed;
        if (failConsume)
            return E_FAIL;
        text = xml;
        return S_OK;
    }

    QString text;
    int consumed = 0;
    int32_t lastRecursive = -1;
    bool failProduce = false;
    bool failConsume = false;
};

// The description of an EtherCAT slave holding the master, as the host produces it.
inline QString slaveXml(const QString& xmlPart = {}, const QString& processData = QStringLiteral("<ProcessData/>"))
{
    return QStringLiteral("<TreeItem><ItemName>Master</ItemName>"
                          "<FbRemotePexilNetId>10.1.2.3.4.5</FbRemotePexilNetId>"
                          "<EtherCAT><PexilAddress><PexilNetId>5.10.27.44.3.1</PexilNetId><PexilPort>1004</PexilPort></PexilAddress>"
                          "<Slave>%2<Mailbox><CoE><InitCmds><InitCmd>old</InitCmd></InitCmds></CoE>"
                          "<NoE><InitCmds><InitCmd><Transition>IP</Transition><Data>0000000000050A1B2C0101</Data></InitCmd></InitCmds></NoE>"
                          "</Mailbox></Slave></EtherCAT>%1</TreeItem>")
        .arg(xmlPart, processData);
}

} // namespace tvk::test
