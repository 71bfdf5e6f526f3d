#pragma once
// The about box: product name, program version and description, with OK, the system information
// program of the desktop and the component version report ("Resource Report"). Shown modally by
// the help menu's "Info" and the toolbar button "Info".
//
// "&System..." is offered only when a system information program of the desktop is found on the
// PATH (systemInfoCandidates, the first one found); without one the button is not shown.
#include <QDialog>
#include <QStringList>

#include "platform/version/ComponentVersion.h"

class QFrame;
class QLabel;
class QPushButton;

namespace tvk::app {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    // The programs taken for "&System...", in order of preference.
    static const QStringList& systemInfoCandidates();
    // The first candidate found on the PATH; empty when there is none.
    static QString findSystemInfoProgram();

    QString systemInfoProgram() const { return m_systemInfo; }

    void cmdOK_Click();
    void cmdSysInfo_Click();
    void cmdVersion_Click();

private:
    void Form_Load();
    void fFillAboutTexts();
    void fStartSystemInfo();

    QFrame* Frame1 = nullptr;
    QFrame* Line1 = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;
    QPushButton* cmdVersion = nullptr;
    QString m_systemInfo;
};

} // namespace tvk::app
