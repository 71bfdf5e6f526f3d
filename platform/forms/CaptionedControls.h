#pragma once
// Captioned controls of the forms at their twips places: a control is named name, or name_N as
// member N of a control array (index -1: no array).
#include <QString>
#include <QStringList>

#include "platform/forms/WidgetsFwd.h"

namespace tvk::forms {

QGroupBox* addFrame(QWidget* parent, const QString& name, int index, const QString& caption, int left, int top,
                    int width, int height);
QLabel* addLabel(QWidget* parent, const QString& name, int index, const QString& caption, int left, int top,
                 int width, int height);
QCheckBox* addCheck(QWidget* parent, const QString& name, int index, const QString& caption, int left, int top,
                    int width, int height);
QRadioButton* addOption(QWidget* parent, const QString& name, int index, const QString& caption, int left, int top,
                        int width, int height);
QComboBox* addCombo(QWidget* parent, const QString& name, int index, const QStringList& items, int left, int top,
                    int width, int height);
// A text field showing text.
QLineEdit* addField(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                    int height);

} // namespace tvk::forms
