#pragma once
// The base of every coupler parameter view: a window of the coupler's parameter table 100 at
// position 0, read into the register image when the host opens the view, shown in the family's
// controls and, on Apply, written back between the two write-protection requests of the coupler
// service object, followed by the question whether to reboot the coupler and a read-back.
//
// A view class gives only what is its own: its controls (InitControls, after the base has set the
// preset count), its English captions (InitLanguage), and the mapping between image and controls
// (DataToView, ViewToData).
//
// Beyond the plain pattern the base keeps the view from writing what it did not read: while the
// window could not be read (or the description has no table 100) the header says so and Apply
// writes nothing; so too while the description gives table 100 fewer registers than the view's
// controls stand for. An entry that is no number, or out of its register's range, stops Apply before
// anything is written, naming the field. Offline, Apply does nothing.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <QString>
#include <QStringList>

#include "interfaces/DeviceObj.h"
#include "interfaces/Service.h"
#include "platform/forms/CaptionedControls.h"
#include "platform/xml/Xml.h"
#include "viewkit/Captions.h"
#include "viewkit/EntrySnapshot.h"
#include "viewkit/RefusedEntries.h"
#include "viewkit/ViewBase.h"
#include "views/term/coupler/CouplerRules.h"
#include "interfaces/Discard.h"

namespace tvk::forms {
class SpinButton;
}

namespace tvk::term::coupler {

class CouplerViewBase : public ViewBase {
    Q_OBJECT
public:
    ~CouplerViewBase() override;

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    int32_t position() const { return m_position; }
    int32_t registerCount() const { return m_count; }
    int32_t languageId() const { return m_languageId; }
    const CouplerImage& image() const { return m_image; }
    // True while the window shown is the one last read from the coupler.
    bool windowRead() const { return m_windowRead; }
    // True when the last read of the window lost its answer or was not sent: the coupler is not
    // answering, and a view's further reads of that opening are not sent.
    bool windowLost() const { return m_windowLost; }
    // False while the description keeps the window from being read at all (no table 100, or one
    // shorter than the registers the view shows): no read can bring it, and no entry is written.
    bool windowDescribed() const { return m_haveTable && !m_tooShort; }

protected:
    CouplerViewBase(int presetCount, QWidget* parent = nullptr);

    // --- The form ---
    // Builds the common controls inside ScrolledWindow1: the header frame Frame2 with lblType and
    // lblValueType, Frame(0) of the given size (twips) below it and the buttons at its right.
    // Returns Frame(0), on which the view places its own controls.
    QGroupBox* buildForm(int frameWidth, int frameHeight);
    // Controls at twips places; arrays are named name_N (index -1: no array).
    QGroupBox* addFrame(QWidget* parent, const QString& name, int index, const QString& caption, int left, int top,
                        int width, int height)
    {
        return forms::addFrame(parent, name, index, caption, left, top, width, height);
    }
    QLabel* addLabel(QWidget* parent, const QString& name, int index, const QString& caption, int left, int top,
                     int width, int height = 255)
    {
        return forms::addLabel(parent, name, index, caption, left, top, width, height);
    }
    QCheckBox* addCheck(QWidget* parent, const QString& name, int index, const QString& caption, int left, int top,
                        int width, int height = 255)
    {
        return forms::addCheck(parent, name, index, caption, left, top, width, height);
    }
    QRadioButton* addOption(QWidget* parent, const QString& name, int index, const QString& caption, int left, int top,
                            int width, int height = 255)
    {
        return forms::addOption(parent, name, index, caption, left, top, width, height);
    }
    QComboBox* addCombo(QWidget* parent, const QString& name, int index, const QStringList& items, int left, int top,
                        int width, int height = 315)
    {
        return forms::addCombo(parent, name, index, items, left, top, width, height);
    }
    // A right-aligned number field showing text with its spin button at its right, bound to it
    // (buddy property "Text"): increment, minimum, maximum.
    QLineEdit* addSpinField(QWidget* parent, const QString& field, const QString& spin, int left, int top, int width,
                            int increment = 1, int min = 0, int max = 65535, const QString& text = QStringLiteral("0"));

    // Lays out the container, sets lblType "Typ:", the preset count and runs InitControls. Called
    // once, at the end of the view's constructor.
    void UserControl_Initialize();

    // --- What each view gives ---
    virtual void InitControls() = 0;
    // The family's own English captions; for language 9 the base has set cmdApply, cmdCancel and
    // lblType. Called for every language.
    virtual void InitLanguage(int32_t languageId) = 0;
    virtual void DataToView() = 0;
    // False when an entry cannot be taken (the user has been told which); Apply then writes
    // nothing and the image stays as it was.
    virtual bool ViewToData() = 0;

    // --- Helpers for the views ---
    int32_t& cell(int reg) { return m_image.at(static_cast<size_t>(reg)); }
    int32_t cell(int reg) const { return m_image.at(static_cast<size_t>(reg)); }
    // The device's display name (NameCompID of SelCompID + 1), once RefreshData has taken it.
    QString deviceName() const { return m_deviceName; }

    void setEnglishCaptions(int32_t languageId, std::initializer_list<CaptionId> captions);
    QString pick(const QString& german, const QString& english) const { return lang::pick(m_languageId, german, english); }
    // A control's caption without its access key "&" (labels, buttons, frames).
    QString captionOf(const QString& name) const;

    // The name of the number field of register reg of table 100 ("editTab100Reg<reg>").
    static QString table100Field(int reg) { return QStringLiteral("editTab100Reg%1").arg(reg); }
    void showNumber(const QString& field, int64_t value);
    void showText(const QString& field, const QString& text);
    QString fieldText(const QString& field) const;
    // The whole number of a field within min..max, read in the view's language and the user's number
    // settings; otherwise the field is refused (by the caption of the control named captionControl,
    // with the text and the range, a fraction as no whole number) and nothing is returned. An
    // emptied field shows its value again, which is taken; the state line says which value stays.
    std::optional<int64_t> takeNumber(const QString& field, const QString& captionControl, int64_t min = 0,
                                      int64_t max = 65535);
    // An emptied field shows its value again, and the state line says that this value (of the field
    // captioned caption) stays.
    void showValueAgainIfEmptied(const QString& field, const QString& caption);
    // Refuses the entry of a field; Apply then writes nothing.
    void refuseEntry(const QString& field, const QString& caption, const QString& rule);
    // Refuses a field: within Apply's ViewToData it is named with every other refused field when
    // ViewToData ends (a ViewToData goes on past a refused field, so that all are named at once);
    // elsewhere the user is told at once. The first refused field gets the focus.
    void refuseField(const QString& field, const QString& reason);
    // Whether a field was refused in this Apply so far.
    bool anyRefused() const { return m_refusals.any(); }

    void setEnabledAll(std::initializer_list<const char*> controls, bool enabled);
    void setVisibleAll(std::initializer_list<const char*> controls, bool visible);
    bool isTicked(const QString& name) const;
    void setTicked(const QString& name, bool ticked);
    // A check box that shows a state read (white, ticked or not) or, for one not read (nullopt),
    // none: half set and grey, so that no click sets a state that was never read.
    void showTick(const QString& name, std::optional<bool> ticked);
    // The state a check box shows; nullopt while it shows none (not read).
    std::optional<bool> tickShown(const QString& name) const;

    // --- Apply, for views whose Apply goes further than the pattern ---
    IService& service() { return *m_service; }
    // Shows the image (DataToView); while the window was not read, Frame(0) stays blank and grey
    // instead (unless the view shows what it read of its other sources itself: greysUnreadWindow).
    // What the user typed before a re-read of a page that wrote nothing is laid over what was read.
    void showImage();
    virtual bool greysUnreadWindow() const { return true; }
    // A view that changes its controls after the image was shown (what it read besides, what failed)
    // calls this once they show it, and so does one that shows a read itself (DataToView outside
    // showImage): what the user types is what differs from that, and an emptied field stands for it.
    void noteShown();
    void ReadRegisters();
    // Writes writeCount() registers between the write-protection requests; false when anything failed.
    TVK_NODISCARD bool WriteRegisters();
    // The registers Apply writes from R0: by default those read.
    virtual int32_t writeCount() const { return m_count; }
    // The registers R0.. the view's controls stand for: by default its preset count. A description
    // that gives table 100 fewer registers leaves the window unread (nothing shown, nothing written):
    // a control over a register the table does not have would show a value never read and take an
    // entry that no write carries.
    virtual int32_t registersShown() const { return m_preset; }
    // The checks before a write and ViewToData: false when nothing is to be written (offline, no
    // position, the window not read, an entry refused); the image is then as it was.
    bool beginApply();
    virtual void cmdApply_Click();
    // For a view whose Apply goes its own way after beginApply: what was typed is kept before the
    // write (holdTyped), dropped once the write went through (typedWritten), and laid over the
    // read-back shown after a write that did not (layTypedOver, after DataToView and noteShown).
    void holdTyped();
    void typedWritten(bool written);
    void layTypedOver();
    void tell(const QString& text, bool deviceError) { tellUser(m_languageId, text, deviceError); }
    // The header's state line tells, after what ReadRegisters could not read, what else the view
    // could not read (empty: nothing); the view sets it anew at each display.
    void setReadProblems(const QStringList& problems);

private:
    void showStateLine();
    // Keeps what the user typed since the page was shown, to be laid over the next read.
    bool keepTyped();
    QString typedStaysText() const;
    // The report box hears what the last read could not read.
    void reportReadProblems();
    ApplyRefusals m_refusals;   // the fields refused in the running Apply
    void cmdCancel_Click();
    int32_t deviceCall(const char* what, int32_t err, QString& problem);
    void waitAfterReboot();

    std::unique_ptr<IService> m_service;
    int m_preset;
    int32_t m_count = 0;
    int32_t m_languageId = lang::German;
    int32_t m_position = -1;
    bool m_online = false;
    bool m_windowRead = false;
    bool m_windowLost = false;
    bool m_haveTable = false;
    bool m_tooShort = false;    // the description gives table 100 fewer registers than the view shows
    CouplerImage m_image{};
    QString m_deviceName;
    QString m_description;
    QLabel* m_lblDeviceState = nullptr;
    QGroupBox* m_frame0 = nullptr;
    EntrySnapshot m_shown;   // what the controls showed after the last display
    EntrySnapshot m_typed;   // what was typed and not written, to be shown over the next read
    QString m_windowProblem;    // what ReadRegisters could not read
    QStringList m_readProblems; // what the view could not read besides
    QStringList m_keptNotes;    // the emptied fields of the last Apply and the values that stayed
    QStringList m_codeNotes;   // the lists and options that show a code they have no entry for
};

} // namespace tvk::term::coupler
