/*
 * Lets the user pick one of three number formats by radio button and hands the choice back as a
 * format code. A caller constructs the dialog with the current format, calls run, and reads format
 * afterwards. Because format reports the checked button even after a cancel, the result of run
 * decides whether the choice counts. One hook, shared by all instances, can stand in for the modal
 * loop.
 */
#include "native/chan/SettingsDialog.h"

#include <algorithm>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "native/chan/ChanModule.h"

namespace tvk::native {

namespace {

IO_CSettingsDialog::Hook& hook()
{
    static IO_CSettingsDialog::Hook h;
    return h;
}

// Hexadecimal, decimal, binary: the order of the radio buttons.
constexpr int kOptionFormats[3] = {kHex, kDecimal, kBinary};

} // namespace

void IO_CSettingsDialog::setHook(Hook h)
{
    hook() = std::move(h);
}

IO_CSettingsDialog::IO_CSettingsDialog(int format, int language, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgSettings"));
    setWindowTitle(chanText(kChSettings, language));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(chanText(kChDisplay, language), this);
    group->setObjectName(QStringLiteral("grpDisplay"));
    auto* inner = new QVBoxLayout(group);
    const int texts[3] = {kChHexadecimal, kChDecimal, kChBinary};
    const char* names[3] = {"optHexadecimal", "optDecimal", "optBinary"};
    for (int i = 0; i < 3; ++i) {
        m_options[i] = new QRadioButton(chanText(texts[i], language), group);
        m_options[i]->setObjectName(QLatin1String(names[i]));
        // The buttons share one parent, so checking one unchecks the others. A format outside the
        // three leaves them all unchecked.
        m_options[i]->setChecked(kOptionFormats[i] == format);
        inner->addWidget(m_options[i]);
    }
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    buttons->button(QDialogButtonBox::Cancel)->setText(chanText(kChCancel, language));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int IO_CSettingsDialog::format() const
{
    for (int i = 0; i < 3; ++i)
        if (m_options[i]->isChecked())
            return kOptionFormats[i];
    // Reached only when no button is checked.
    return kHex;
}

int IO_CSettingsDialog::run(QWidget* owner)
{
    // An empty hook tests false, so setting an empty one brings the modal run back. With a hook
    // set, the dialog is neither sized, moved nor shown here.
    if (hook())
        return hook()(*this);
    adjustSize();
    if (owner) {
        QRect r(QPoint(0, 0), size());
        r.moveCenter(owner->mapToGlobal(owner->rect().center()));
        if (const QScreen* screen = owner->screen()) {
            const QRect desk = screen->availableGeometry().adjusted(1, 1, -1, -1);
            // With a desktop 1920 wide starting at 0, desk runs from 1 to 1918, and a dialog 200
            // wide gets a left edge between 1 and 1718. The inner max keeps the upper bound from
            // falling below the lower one when the dialog is wider than the desktop, which
            // std::clamp does not allow.
            r.moveLeft(std::clamp(r.left(), desk.left(), std::max(desk.left(), desk.right() - r.width())));
            r.moveTop(std::clamp(r.top(), desk.top(), std::max(desk.top(), desk.bottom() - r.height())));
        }
        move(r.topLeft());
    }
    return exec();
}

} // namespace tvk::native
