/*
 * Each add function makes one widget through makeControl, which sets its parent, object name and
 * twips rectangle, then fills in the caption, items or text and returns the pointer. The parent
 * owns the widget, so the pointer must not be used after the parent is gone. A caller can connect
 * signals only once it has the pointer, so the first content reaches none of its handlers.
 */
#include "platform/forms/CaptionedControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "platform/forms/ControlNames.h"

namespace tvk::forms {

namespace {

// A control of a kind that shows its caption as its text.
template <class Control>
Control* makeCaptioned(QWidget* parent, const QString& name, int index, const QString& caption, int left, int top,
                       int width, int height)
{
    // Index 0 is an array member too ("name_0"); only a negative index leaves the name plain.
    auto* control = makeControl<Control>(parent, controlName(name, index), left, top, width, height);
    control->setText(caption);
    return control;
}

} // namespace

QGroupBox* addFrame(QWidget* parent, const QString& name, int index, const QString& caption, int left, int top,
                    int width, int height)
{
    // A group box has a title and no setText, so makeCaptioned cannot build it.
    auto* frame = makeControl<QGroupBox>(parent, controlName(name, index), left, top, width, height);
    frame->setTitle(caption);
    return frame;
}

QLabel* addLabel(QWidget* parent, const QString& name, int index, const QString& caption, int left, int top,
                 int width, int height)
{
    return makeCaptioned<QLabel>(parent, name, index, caption, left, top, width, height);
}

QCheckBox* addCheck(QWidget* parent, const QString& name, int index, const QString& caption, int left, int top,
                    int width, int height)
{
    return makeCaptioned<QCheckBox>(parent, name, index, caption, left, top, width, height);
}

// Radio buttons with the same parent exclude each other by default, so independent choices need
// separate parents, such as one frame each.
QRadioButton* addOption(QWidget* parent, const QString& name, int index, const QString& caption, int left, int top,
                        int width, int height)
{
    return makeCaptioned<QRadioButton>(parent, name, index, caption, left, top, width, height);
}

QComboBox* addCombo(QWidget* parent, const QString& name, int index, const QStringList& items, int left, int top,
                    int width, int height)
{
    auto* combo = makeControl<QComboBox>(parent, controlName(name, index), left, top, width, height);
    // Filling an empty combo makes its first item current; with no items the current index stays
    // -1.
    combo->addItems(items);
    return combo;
}

QLineEdit* addField(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                    int height)
{
    // Without an index parameter, the name is used as given: an array member needs its full
    // "name_N" here.
    auto* field = makeControl<QLineEdit>(parent, name, left, top, width, height);
    field->setText(text);
    return field;
}

} // namespace tvk::forms
