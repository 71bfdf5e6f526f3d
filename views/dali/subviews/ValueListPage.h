#pragma once
// What the scenes and the variables pages share: an editing area on top (a value box with its
// range, a converted value with its unit, a slider and a save button), below it a list of rows with
// a value and a converted value each, and a progress bar and a refresh button at the bottom.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>

#include "views/dali/subviews/DaliSubView.h"
#include "views/dali/subviews/NumberBox.h"

namespace tvk::dali {

class ValueListPage : public DaliSubView {
    Q_OBJECT
public:
    // The list's name and rows, the first column's header and the save button's name.
    ValueListPage(const char* listName, const QStringList& rows, int firstHeaderId, const char* saveName,
                  QWidget* parent = nullptr);

    // The list position of the selected row, or -1.
    int selectedRow() const;

protected:
    // The name of a row as its first column shows it ("Scene 3", "MAX LEVEL").
    QString rowName(int row) const;
    // Makes a row the selected one (without the row's click handling).
    void selectRow(int row);
    void setRowTexts(int row, const QString& value, const QString& subValue);
    // Both value columns of every row blanked, at the start of a read.
    void blankRows();
    // The controls out of use while the page reads (forms::BusyControls gives them back with the
    // focus where it was, also after a box the read showed).
    QList<QWidget*> readControls() const;
    // Widens a column whose texts need more than its design width (German row names, bit texts).
    void fitColumns();
    // A click on a row of the list.
    virtual void rowClicked(int row) = 0;

    QGroupBox* fraVariables;
    QLabel* lblCaption;
    QLineEdit* txtValue;
    std::optional<NumberBox> m_valueBox;   // txtValue with the range of the value edited
    QLabel* lblValueUnit;
    QLabel* lblValueSub;
    QLabel* lblValueSubUnit;
    QSlider* sliValue;
    QPushButton* btnSave;
    QTreeWidget* m_list;
    QProgressBar* prgState;
    QPushButton* btnRefreshList;
};

} // namespace tvk::dali
