#pragma once
// The page of the whole DALI line (the tree's root): one of 28 commands to all devices, a group or
// a short address, and DSI data bytes. The page builds no frame: it raises the events that the
// main view serves.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>

#include "views/dali/subviews/DaliSubView.h"
#include "views/dali/subviews/NumberBox.h"

namespace tvk::dali {

class configCommands : public DaliSubView {
    Q_OBJECT
public:
    explicit configCommands(QWidget* parent = nullptr);

    // The command list: the command id of a list position (0 for a position outside the list).
    static int commandIdAt(int index);
    static QString commandTextAt(int index);
    static constexpr int kCommandCount = 28;

    int commandId() const { return m_nCommandId; }
    int data() const { return m_nData; }
    int dsiData() const { return m_nDSIData; }
    int group() const { return m_nGroup; }
    int shortAddr() const { return m_nShortAddr; }
    int addrType() const { return m_nAddrType; }

private:
    void addressTypeClicked(int type);
    void addressBox_Change(NumberBox& box, int& stored);
    void dataBox_Change(NumberBox& box, QSlider* slider, QLabel* hex, int& stored);
    void slider_Change(QSlider* slider, QLineEdit* box, QLabel* hex, int& stored);
    // Whether the command sends the data value: the level of direct arc power. (A scene entry
    // sends the scene it names, the other commands the value unused.)
    static bool usesData(int commandId);
    void cboCommand_Click();
    void btnSendDALICommand_Click();
    void btnSendDSICommand_Click();
    // A send that the station or the terminal did not confirm is told in a box.
    void tellSendResult(int result);

    int m_nCommandId = 0;
    int m_nData = 0;
    int m_nGroup = 0;
    int m_nAddrType = kBroadcastType;
    int m_nShortAddr = 0;
    int m_nDSIData = 0;
    static constexpr int kBroadcastType = 2;

    QTabWidget* tabCommands;
    QRadioButton *Option1, *Option2, *Option3;
    QLineEdit *txtGroupId, *txtShortAddr, *txtDataDec, *txtDSIDataDec;
    QComboBox* cboCommand;
    QLabel *lblCommandId, *lblDataHex, *lblDSIDataHex;
    QSlider *sliDALIData, *sliDSIData;
    std::optional<NumberBox> m_groupBox, m_shortAddrBox, m_dataBox, m_dsiDataBox;
};

} // namespace tvk::dali
