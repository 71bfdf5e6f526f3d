#pragma once
// Finding a dialog's controls by name in the dialog tests.
#include <QDialog>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tvk::test {

template <class T>
T* control(QWidget& dialog, const char* name)
{
    T* w = dialog.findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

inline void clickOk(QDialog& dialog)
{
    control<QPushButton>(dialog, "cmdOK")->click();
}

} // namespace tvk::test
