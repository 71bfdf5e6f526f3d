#pragma once
// Small helpers the tool windows build their forms with: named controls at twips places, option
// groups in which no option may be selected, and the mapping computation after a changed process
// image.
#include <map>
#include <QString>

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

namespace tvk::tools {

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int left, int top, int width, int height);
QCheckBox* makeCheck(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                     int height = 285);
QRadioButton* makeRadio(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                        int height = 285);
QGroupBox* makeFrame(QWidget* parent, const QString& name, const QString& title, int left, int top, int width,
                     int height);
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, int left, int top,
                        int width = 1300, int height = 375);

// Selects the option of an index in a group, or none for an index without an option.
void selectOption(const std::map<int, QRadioButton*>& options, int index);
// The index of the selected option, or -1.
int selectedOption(const std::map<int, QRadioButton*>& options);

// Has the program compute the process-image mapping again (the main window's mapping step); when
// the mapping server is not installed, says so in the report box. Tests may replace it.
void recomputeMapping();
using MappingFunction = void (*)();
MappingFunction setMappingFunction(MappingFunction f);

} // namespace tvk::tools
