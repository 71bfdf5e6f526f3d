#pragma once
// The modifiers that decide what a key commands, one mask for every key filter of the program:
// every modifier but the keypad's flag (a key of the number block is the same key as its twin).
// The group switch (AltGr on many keyboards) stays, so that Alt and a letter is an access key while
// AltGr and the same letter types a character.
//
// The application-wide key filters and what each owns: access keys and menu shortcuts
// (viewkit/ActionKeys), the context menu keys Shift+F10 and the menu key (forms/ContextMenuKey),
// the keys that move between the main window's parts (app/shell/WindowPartKeys).
#include <Qt>

namespace tvk::forms {

inline Qt::KeyboardModifiers commandModifiers(Qt::KeyboardModifiers modifiers)
{
    return modifiers & ~Qt::KeypadModifier;
}

} // namespace tvk::forms
