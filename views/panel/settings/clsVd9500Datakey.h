#pragma once
// The data-key reader of a VD9500 panel: software release and revision, whether a key is inserted,
// and a dump of 1024 bytes of the key from an offset, read through the panel's mailbox in 16
// blocks of 64 bytes.
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidget>

#include "views/panel/base/PanelViewBase.h"

namespace tvk::panel {

class clsVd9500Datakey : public PanelViewBase {
    Q_OBJECT
public:
    static constexpr int kBlocks = 16;
    static constexpr int kBlockSize = 64;

    explicit clsVd9500Datakey(QWidget* parent = nullptr);

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;
    void ReadKeyCommand_Click();

protected:
    std::span<const CaptionId> englishCaptions() const override;

private:
    void DataToView();
    void mailboxError(int32_t code);

    QLabel* lblValueType;
    QLabel* lblValueRelease;
    QLabel* lblValueRevision;
    QCheckBox* chkBigKey;
    QCheckBox* chkLOFO;
    QLineEdit* editReadOffset;
    QProgressBar* ProgressBar1;
    QTreeWidget* ListView1;
};

} // namespace tvk::panel
