#pragma once
// The PLC declaration generator: lists the mapped process-data variables of the last scanned
// station ("test2b.xml" in the user's data folder) in a grid, generates variable names and the
// global declaration text from the rows, lets the user add, edit and delete rows, reports duplicate
// addresses and names, and saves the declaration as ".rtf" or ".exp". It takes no parameters from
// its host (no RefreshData); the host closes it when it raises ReqUnload (the cancel button).
//
// Language: the registry value "Language" of the common key (HKEY_CURRENT_USER), read once at
// start: 0 German, 1 English; missing or not a number: German. Any other number keeps the German
// captions and leaves the language-dependent texts empty.
#include <memory>
#include <QVariantList>
#include <QWidget>

#include "views/plcvars/rules/PlcTable.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace tvk::xml {
class Document;
}

namespace tvk::plcvars {

class VariableGrid;

class clsListSPSVariables : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kProgId = "TvkPlcVars.clsListSPSVariables";

    // Start-up: captions by language, the grid, and the rows of the station document.
    explicit clsListSPSVariables(QWidget* parent = nullptr);
    ~clsListSPSVariables() override;

    // Fills empty variable names and comments of every row.
    void fAutoVariableGenerator();
    // Generated names, then the declaration text into the declaration box (the generate button,
    // a change of tab).
    void fMakeGlobalVariables();
    // Save the declaration box's text through the save dialog, as ".rtf" or ".exp".
    void fSaveRTF();
    void fSaveEXP();
    // Copies a row (0-based) of the grid into the fields of the add tab.
    void GetGlobalVar(int row);
    // Duplicate report into the report box.
    void fCheckDoubleVar();
    // Releases the station document and raises ReqUnload.
    void cmdCancel_Click();

    int language() const { return m_language; }
    // The station document the generator reads: "test2b.xml" in the user's data folder.
    static QString stationFile();
    // The registry value "Language" as a number (0 when missing or not a number).
    static int readLanguage();
    bool hasStationDocument() const { return static_cast<bool>(m_document); }

    // The grid's rows as plain data, and back.
    PlcRows rows() const;
    void setRows(const PlcRows& rows);

signals:
    void ObjectEvent(const QString& name, const QVariantList& args);

private:
    void fCreateSurface();
    void fSetCaptions(int language);
    bool fReadXML(const xml::Document& document);
    void cmdAdd_Click();
    void deleteLastRow();
    void showContextMenu(const QPoint& globalPos);
    void setPositionLabels(int row, int column);
    void tableChanged();
    void markUnknownTypes();
    void setCell(int row, int column, const QString& text);
    QString cell(int row, int column) const;
    void save(const QString& filter, const QString& initialName, const QString& suffix);

    int m_language = kGerman;
    LanguageTexts m_texts;
    std::unique_ptr<xml::Document> m_document;

    QLabel* m_title = nullptr;
    QTabWidget* m_tabs = nullptr;
    VariableGrid* m_grid = nullptr;
    QLabel* m_rowValue = nullptr;
    QLabel* m_columnValue = nullptr;
    QPlainTextEdit* m_logger = nullptr;
    QLineEdit* m_busTerminal = nullptr;
    QLineEdit* m_channel = nullptr;
    QRadioButton* m_optOutput = nullptr;
    QRadioButton* m_optInput = nullptr;
    QRadioButton* m_optMemory = nullptr;
    QLineEdit* m_bitSize = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_varName = nullptr;
    QLineEdit* m_comment = nullptr;
    QPlainTextEdit* m_varList = nullptr;
};

} // namespace tvk::plcvars
