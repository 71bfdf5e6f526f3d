#include "platform/forms/CaptionedControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "platform/forms/ControlNames.h"

namespace tvk::forms {

QGroupBox* addFrame(QWidget* parent, const QString& name, int index, const QString& caption, int left, int top,
                    int width, int height)
{
    auto* frame = makeControl<QGroupBox>(parent, controlName(name, index), left, top, width, height);
    frame->setTitle(caption);
    return frame;
}

QLabel* addLabel(QWidget* parent, const QString& name, int index, const QString& caption, int left, int top,
                 int width, int height)
{
    auto* label = makeControl<QLabel>(parent, controlName(name, index), left, top, width, height);
    label->setText(caption);
    return label;
}

QCheckBox* addCheck(QWidget* parent, const QString& name, int index, const QString& caption, int left, int top,
                    int width, int height)
{
    auto* box = makeControl<QCheckBox>(parent, controlName(name, index), left, top, width, height);
    box->setText(caption);
    return box;
}

QRadioButton* addOption(QWidget* parent, const QString& name, int index, const QString& caption, int left, int top,
                        int width, int height)
{
    auto* option = makeControl<QRadioButton>(parent, controlName(name, index), left, top, width, height);
    option->setText(caption);
    return option;
}

QComboBox* addCombo(QWidget* parent, const QString& name, int index, const QStringList& items, int left, int top,
                    int width, int height)
{
    auto* combo = makeControl<QComboBox>(parent, controlName(name, index), left, top, width, height);
    combo->addItems(items);
    return combo;
}

QLineEdit* addField(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                    int height)
{
    auto* field = makeControl<QLineEdit>(parent, name, left, top, width, height);
    field->setText(text);
    return field;
}

} // namespace tvk::forms
