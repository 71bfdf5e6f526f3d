#include "views/term/coupler/CanOpenViews.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

#include "views/term/coupler/CodeCombo.h"

namespace tvk::term::coupler {

namespace {

// The entry "Auto detection" of the first list stands for the ticked check box; it writes code 0.
constexpr int kAutoEntry = 9;

} // namespace

CanOpenViewBase::CanOpenViewBase(int presetCount, int firstCodeRegister, bool autoDetection, QWidget* parent)
    : CouplerViewBase(presetCount, parent), m_firstCode(firstCodeRegister), m_auto(autoDetection)
{
    // Four rows of 360 twips from 300, the check box of the automatic detection in a fifth, and the
    // frame's margin below the last.
    const int ratesHeight = autoDetection ? 2100 : 1800;
    QGroupBox* frame = buildForm(6600, ratesHeight + 240);
    QGroupBox* rates = addFrame(frame, QStringLiteral("Frame"), 1, QStringLiteral("Baudrate"), 120, 120, 6360, ratesHeight);
    const char* const dip[4] = {"(0,0)", "(1,0)", "(0,1)", "(1,1)"};
    for (int i = 0; i < 4; ++i) {
        const int top = 300 + i * 360;
        addLabel(rates, QStringLiteral("lblHV5850"), i, QStringLiteral("Baudrate bei DIP 7,8 %1").arg(QLatin1String(dip[i])),
                 120, top + 30, 3600);
        QComboBox* combo = addCombo(rates, QStringLiteral("comboHV5x50"), i, canOpenBitRates(), 3840, top, 2160);
        std::vector<int32_t> codes{0, 1, 2, 3, 4, 5, 6, 7, 8};
        if (i == 0 && autoDetection) {
            combo->addItem(QStringLiteral("Auto detection"));
            codes.push_back(0);
        }
        m_rates[static_cast<size_t>(i)] = new CodeCombo(combo, 0xF, codes);
    }
    if (autoDetection) {
        auto* box = addCheck(rates, QStringLiteral("checkReg5"), -1,
                             QStringLiteral("Autobaudratenerkennung (aktiv bei DIP 7,8  ==  0,0)"), 120, 1740, 6000);
        connect(box, &QCheckBox::clicked, this, [this] { checkReg5_Click(); });
    }
    UserControl_Initialize();
}

void CanOpenViewBase::InitControls() {}

void CanOpenViewBase::InitLanguage(int32_t languageId)
{
    setEnglishCaptions(languageId, {{"Frame_1", 2585},
                                    {"lblHV5850_0", 2580},
                                    {"lblHV5850_1", 2581},
                                    {"lblHV5850_2", 2582},
                                    {"lblHV5850_3", 2583}});
    if (m_auto)
        setEnglishCaptions(languageId, {{"checkReg5", 3484}});
}

void CanOpenViewBase::checkReg5_Click()
{
    // The list follows the box, but showing an entry is no choice of a bit rate: R0 keeps its
    // code until the user picks one.
    CodeCombo* first = m_rates[0];
    if (isTicked(QStringLiteral("checkReg5")))
        first->select(kAutoEntry);
    else if (!first->userChose())
        first->show(cell(m_firstCode));
}

void CanOpenViewBase::DataToView()
{
    if (m_auto)
        setTicked(QStringLiteral("checkReg5"), cell(5) & 1);
    for (int i = 0; i < 4; ++i)
        m_rates[static_cast<size_t>(i)]->show(cell(m_firstCode + i));
    if (m_auto && isTicked(QStringLiteral("checkReg5")))
        m_rates[0]->select(kAutoEntry);
}

bool CanOpenViewBase::ViewToData()
{
    if (m_auto)
        cell(5) = isTicked(QStringLiteral("checkReg5")) ? (cell(5) | 1) : (cell(5) & 0xFFFE);
    for (int i = 0; i < 4; ++i)
        cell(m_firstCode + i) = m_rates[static_cast<size_t>(i)]->apply(cell(m_firstCode + i));
    return true;
}

} // namespace tvk::term::coupler
