#pragma once
// The base of the serial interface views: one form of two tabs (common settings: feature flags,
// process data length and, for some terminals, the factory settings; interface parameters: baud
// rate, data frame, stop bits and, for some terminals, a timeout), the register layout the order
// number picks, and what the order number hides, moves or disables on the form. Each view gives
// its form's names and captions, its layouts and its rules by order number.
//
// Apply keeps what the user did not change: a register field whose control shows a default (a
// code without option) or that the form hides is written back as the device had it, and so is
// the process data length with the extended-interface bit as long as the user did not choose.
#include <memory>
#include <optional>
#include <vector>
#include <QString>

#include "views/term/base/TermViewBase.h"
#include "views/term/serialcomm/SerialRules.h"

namespace tvk::term {
class OptionGroup;
}

namespace tvk::term::serial {

// A frame of the form: a member of a frame array and its captions.
struct FrameName {
    QString array;
    int index = 0;
};

// A check box of the feature frame.
struct Feature {
    int index;
    const char* german;
    int englishId;               // 0: englishLiteral
    const char* englishLiteral;
};

struct SerialForm {
    QString optionArray;                 // "opt6551Frame": data frame, length and stop-bit options
    FrameName lengthFrame, featureFrame, baudFrame, dataFrame, stopFrame;
    std::optional<FrameName> actionFrame;    // holds cmdFactorySettings
    std::optional<FrameName> timeoutFrame;   // holds txtTimeout
    std::vector<int> baudOptions;        // the members of optBaud on the form
    std::vector<int> lengthOptions;      // the members of optionArray that give the length
    std::vector<Feature> features;
    QString tab1German;
    int tab1EnglishId = 0;
    QString tab1EnglishLiteral;
    QString actionEnglish;               // English caption of the action frame (empty: keeps "Aktion")
    QString factoryEnglish;              // English caption of cmdFactorySettings
};

class SerialViewBase : public TermViewBase {
    Q_OBJECT
public:
    // The layout in force (after RefreshData).
    const SerialLayout& layout() const { return m_layout; }

protected:
    SerialViewBase(SerialForm form, QWidget* parent);
    ~SerialViewBase() override;

    // The register layout an order number uses.
    virtual SerialLayout layoutFor(const QString& displayName) const = 0;
    // What the order number does to the form, in order.
    virtual std::vector<OrderRule> orderRules() const = 0;
    // Registers beyond R32 to R35 (the timeout): to the controls, and back (false: nothing written).
    virtual void moreDataToView() {}
    virtual bool moreViewToData() { return true; }

    TVK_REGISTER_VIEW_STEPS;

    const SerialForm& form() const { return m_form; }
    int registerCountOfForm() const { return m_form.timeoutFrame ? 5 : 4; }

private:
    void buildSerialForm();
    // The model step: the layout and the rules of the display name, once.
    void ensureModel();
    void cmdFactorySettings_Click();

    SerialForm m_form;
    bool m_modelApplied = false;
    SerialLayout m_layout;
    OptionGroup* m_baud = nullptr;
    OptionGroup* m_dataFrame = nullptr;
    OptionGroup* m_stopBits = nullptr;
    bool m_lengthTouched = false;
    bool m_showing = false;
};

} // namespace tvk::term::serial
