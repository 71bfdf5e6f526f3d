/*
 * Connects one form with the register values reached through cell(): cells 0 to 4 carry a profile
 * code and cell 5 a time in milliseconds. DataToView fills the form from the cells, and ViewToData
 * checks the entries and writes them back. Two flags decide whether the profile cells are touched:
 * m_showing is set while the code itself refills the combo box, and m_userChose records a change
 * made outside that time. A profile the user has left alone is therefore not written.
 */
#include "views/term/coupler/clsSpecificRG505.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

#include "platform/forms/ControlNames.h"

namespace tvk::term::coupler {

clsSpecificRG505::clsSpecificRG505(QWidget* parent) : CouplerViewBase(10, parent)
{
    QGroupBox* frame = buildForm(9480, 1560);
    QGroupBox* f1 = addFrame(frame, QStringLiteral("Frame"), 1, QStringLiteral("Betriebsmodus"), 120, 120, 9240, 1320);
    addLabel(f1, QStringLiteral("LabelProfile"), -1, QStringLiteral("Geräteprofil"), 120, 330, 1500);
    auto* combo = addCombo(f1, QStringLiteral("ProfileCombo"), -1, {}, 1680, 300, 7380);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->lineEdit()->setObjectName(QStringLiteral("ProfileComboText"));
    // Set before editTextChanged is connected, so this starting text does not count as a choice.
    combo->setEditText(QStringLiteral("Combo1"));
    connect(combo, &QComboBox::activated, this, [this] { m_userChose = true; });
    // Typing counts as a choice as well; ViewToData then accepts only a listed profile.
    connect(combo, &QComboBox::editTextChanged, this, [this] {
        if (!m_showing)
            m_userChose = true;
    });
    addLabel(f1, QStringLiteral("LabelTab100Reg5"), -1, QStringLiteral("Production Inhibit Time [ms]"), 120, 810, 3300);
    addSpinField(f1, QStringLiteral("editTab100Reg5"), QStringLiteral("UpDownTab100Reg5"), 3480, 780, 1200, 1, 0,
                 65535, QStringLiteral("Text1"));
    UserControl_Initialize();
}

void clsSpecificRG505::InitControls()
{
    showText(QStringLiteral("editTab100Reg5"), QStringLiteral("0"));
}

void clsSpecificRG505::InitLanguage(int32_t languageId)
{
    setEnglishCaptions(languageId, {{"Frame_1", 3450}, {"LabelProfile", 3500}});
}

void clsSpecificRG505::DataToView()
{
    auto* combo = forms::findControl<QComboBox>(this, QStringLiteral("ProfileCombo"));
    // clear() and addItems() change the edit text and so emit editTextChanged at once; the flag
    // keeps these changes from passing as the user's choice.
    m_showing = true;
    combo->clear();
    if (const BoxProfile* p = boxProfileOf(deviceName())) {
        combo->addItems({p->items[0], p->items[1]});
        // Cell 0 alone decides: a code other than the vendor one selects the first entry.
        combo->setCurrentIndex(cell(0) == kVendorProfileCode ? 1 : 0);
    }
    m_showing = false;
    m_userChose = false;
    showNumber(QStringLiteral("editTab100Reg5"), cell(5));
}

bool clsSpecificRG505::ViewToData()
{
    // Every entry is read first, so that all refused ones are named at once.
    const auto r5 = takeNumber(QStringLiteral("editTab100Reg5"), QStringLiteral("LabelTab100Reg5"));
    auto* combo = forms::findControl<QComboBox>(this, QStringLiteral("ProfileCombo"));
    const BoxProfile* p = boxProfileOf(deviceName());
    // The profile codes are written only when the user picked a profile; until then R0..R4 go
    // back as the box holds them. Only the listed profiles can be picked.
    if (p && m_userChose) {
        const int profile = combo->findText(combo->currentText(), Qt::MatchExactly);
        if (profile < 0 || profile > 1) {
            refuseEntry(QStringLiteral("ProfileComboText"), captionOf(QStringLiteral("LabelProfile")),
                        pick(QStringLiteral("ist kein Profil der Liste"), QStringLiteral("is no profile of the list")));
            return false;
        }
        // Tested before the first cell is written, so a refused time leaves the profile cells as
        // they were.
        if (!r5)
            return false;
        const auto k = static_cast<size_t>(profile);
        for (int reg : {0, 2, 4})
            cell(reg) = p->evenCode[k];
        // A profile without an odd code leaves registers 1 and 3 unchanged.
        if (p->oddCode[k]) {
            for (int reg : {1, 3})
                cell(reg) = *p->oddCode[k];
        }
    }
    if (!r5)
        return false;
    cell(5) = static_cast<int32_t>(*r5);
    return true;
}

} // namespace tvk::term::coupler
