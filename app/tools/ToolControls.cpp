/*
 * Builds captioned controls from twips coordinates, treats an option group as a map from index to
 * radio button, and starts the mapping computation. The make functions share one template, which
 * places the control first and then sets its caption. The mapping computation runs a replacement
 * function if one is set, and otherwise the main window's step.
 */
#include "app/tools/ToolControls.h"

#include <type_traits>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "app/core/MappingStep.h"
#include "app/core/modLogger.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/forms/ControlNames.h"
#include "platform/registry/RegAccess.h"
#include "interfaces/Language.h"

namespace tvk::tools {

namespace {

// Null means no replacement is set and recomputeMapping takes the built-in path.
MappingFunction g_mapping = nullptr;

} // namespace

namespace {

// A named control with a caption at its twips place.
template <class T>
T* captioned(QWidget* parent, const QString& name, const QString& text, int left, int top, int width, int height)
{
    auto* control = forms::makeControl<T>(parent, name, left, top, width, height);
    // A group box has a title and no setText, so the choice is made at compile time and the branch
    // that does not fit the type is not instantiated.
    if constexpr (std::is_same_v<T, QGroupBox>)
        control->setTitle(text);
    else
        control->setText(text);
    return control;
}

} // namespace

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int left, int top, int width, int height)
{
    return captioned<QLabel>(parent, name, text, left, top, width, height);
}

QCheckBox* makeCheck(QWidget* parent, const QString& name, const QString& text, int left, int top, int width, int height)
{
    return captioned<QCheckBox>(parent, name, text, left, top, width, height);
}

QRadioButton* makeRadio(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                        int height)
{
    return captioned<QRadioButton>(parent, name, text, left, top, width, height);
}

QGroupBox* makeFrame(QWidget* parent, const QString& name, const QString& title, int left, int top, int width,
                     int height)
{
    return captioned<QGroupBox>(parent, name, title, left, top, width, height);
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                        int height)
{
    return captioned<QPushButton>(parent, name, text, left, top, width, height);
}

void selectOption(const std::map<int, QRadioButton*>& options, int index)
{
    const auto it = options.find(index);
    if (it != options.end()) {
        it->second->setChecked(true);
        return;
    }
    // Qt refuses to uncheck the checked button of an auto-exclusive group, so exclusivity is
    // lifted around the call. With options 0 to 2 and index 5, all three end up clear.
    for (const auto& [i, radio] : options) {
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setAutoExclusive(true);
    }
}

int selectedOption(const std::map<int, QRadioButton*>& options)
{
    // The map is walked in ascending index order, and -1 is the answer for an empty group too.
    for (const auto& [i, radio] : options) {
        if (radio->isChecked())
            return i;
    }
    return -1;
}

// Returns the function that was set before, so a caller can put it back afterwards.
MappingFunction setMappingFunction(MappingFunction f)
{
    const MappingFunction previous = g_mapping;
    g_mapping = f;
    return previous;
}

void recomputeMapping()
{
    if (g_mapping) {
        g_mapping();
        return;
    }
    // Checked after the replacement, which therefore runs without a registered server.
    if (!com::ComponentRegistry::instance().isRegistered(QString::fromLatin1(app::mapping::kServer))) {
        app::modLogger::writeLog(app::mapping::serverMissingText(lang::isGerman(LanguageHelper::current())) + QStringLiteral("\r"));
        return;
    }
    app::mapping::runMainWindowStep();
}

} // namespace tvk::tools
