#pragma once
// The dialog "Resource Report": the versions of the program and of the component libraries in two
// columns of labels, with the report text (hidden) that "XML Datei Speichern" saves as
// ResourceReport.xml. Opened modally from the about box. The rules are in ResourceReport.
#include <QDialog>
#include <QList>

#include "app/shell/ResourceReport.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTextEdit;

namespace tvk::app {

class frmVersionsNummer : public QDialog {
    Q_OBJECT
public:
    // Loads at once: the previous report, the versions, the new report text and the captions.
    explicit frmVersionsNummer(QWidget* parent = nullptr,
                               ResourceReport::Folders folders = ResourceReport::Folders::current(),
                               QString reportPath = ResourceReport::reportPath());

    const QList<ResourceReport::Row>& rows() const { return m_rows; }
    // The report text: built at load, or the file's text after "Refresh".
    QString reportText() const;
    QString reportPath() const { return m_reportPath; }

    void cmdXMLschreiben_Click();
    void cmdXMLlesen_Click();
    void cmdExit_Click();

private:
    void Form_Load();
    void OpenAndVersionRefresh();
    void fFillVersionList();
    void XMLschreiben();
    void fSetEnglishCaptions();

    QLabel* lblTarvikVersionInformation = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* lblFilename[ResourceReport::kFixedRows] = {};
    QLabel* lblVersionsNummer[ResourceReport::kFixedRows] = {};
    QPushButton* cmdXMLschreiben = nullptr;
    QPushButton* cmdExit = nullptr;
    QPushButton* cmdXMLlesen = nullptr;
    QTextEdit* richtxtXMLschreiben = nullptr;

    ResourceReport::Folders m_folders;
    QString m_reportPath;
    QStringList m_previousNames;
    QString m_text;   // the report text that the box shows and saving writes
    QList<ResourceReport::Row> m_rows;
};

} // namespace tvk::app
