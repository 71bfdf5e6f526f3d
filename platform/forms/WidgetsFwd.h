#pragma once
// The widget classes that form and view headers name only by pointer: Qt's and the forms' own.
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace tvk::forms {
class NumericEdit;
class SpinButton;
} // namespace tvk::forms
