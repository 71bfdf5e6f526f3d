/*
 * Edits three plain numbers, where field i, label i and register i belong together. The
 * constructor builds the rows in that order, and the display and apply steps walk the same
 * indexes, so a caption moved in kCaptions would name another register.
 */
#include "views/term/coupler/clsSpecificHV8550.h"

#include <QGroupBox>

namespace tvk::term::coupler {

namespace {

const char* const kCaptions[3] = {"Watchdog [ms]", "Response delay [ms]", "Start delay [ms]"};

} // namespace

clsSpecificHV8550::clsSpecificHV8550(QWidget* parent) : CouplerViewBase(3, parent)
{
    QGroupBox* frame = buildForm(4800, 1500);
    for (int i = 0; i < 3; ++i) {
        const int top = 300 + i * 390;
        addLabel(frame, QStringLiteral("lblHV8x50"), i, QString::fromLatin1(kCaptions[i]), 240, top + 30, 2600);
        addSpinField(frame, table100Field(i), QStringLiteral("Tab100Reg%1UpDown").arg(i), 2900, top, 1200);
    }
    UserControl_Initialize();
}

void clsSpecificHV8550::InitControls()
{
    for (int i = 0; i < 3; ++i)
        showText(table100Field(i), QStringLiteral("0"));
}

// Nothing to translate: the captions set by the constructor serve each language.
void clsSpecificHV8550::InitLanguage(int32_t) {}

void clsSpecificHV8550::DataToView()
{
    for (int i = 0; i < 3; ++i)
        showNumber(table100Field(i), cell(i));
}

bool clsSpecificHV8550::ViewToData()
{
    // Every field is read, so that all refused ones are named at once.
    for (int i = 0; i < 3; ++i) {
        if (const auto v = takeNumber(table100Field(i), QStringLiteral("lblHV8x50_%1").arg(i)))
            cell(i) = static_cast<int32_t>(*v);
    }
    // Asked after the loop, so a refusal in any of the three rows makes the result false.
    return !anyRefused();
}

} // namespace tvk::term::coupler
