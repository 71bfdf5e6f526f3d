#pragma once
// The base of every terminal view: one channel of one terminal, its register window read into the
// register image, shown in the view's controls and written back on Apply between two writes of the
// channel's code-word register R31 (code word before, 0 after), for the view's channel or, with
// chkAllChannels ticked, for every channel of the terminal.
//
// A view class gives only what is its own: the register window and its controls (InitControls),
// its captions (InitLanguage), and the mapping between image and controls (DataToView,
// ViewToData). Its constructor builds its form on the frame that buildForm() returns and ends with
// UserControl_Initialize().
//
// Beyond the plain pattern the base keeps a view from writing what it did not read: while the last
// read of the register window failed, the header says so and Apply writes nothing (it reads again).
// An entry that is no number, or a number out of its register's range, is refused with a message
// (no icon) that names the field and says that nothing was written: it ends Apply before anything
// is written, and the entries stay for the user to correct. Without the layout word R11 the
// channels of the terminal are not known: chkAllChannels stays offered, and ticked it writes nothing.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <span>
#include <vector>
#include <QString>
#include <QStringList>

#include "interfaces/DeviceObj.h"
#include "platform/forms/CaptionedControls.h"
#include "platform/xml/Xml.h"
#include "viewkit/Captions.h"
#include "viewkit/EntrySnapshot.h"
#include "viewkit/RefusedEntries.h"
#include "viewkit/ViewBase.h"
#include "views/term/base/RegisterRules.h"

namespace tvk {
class LanguageHelper;
namespace forms {
class SpinButton;
}
} // namespace tvk

namespace tvk::term {

// A check box of an array and the bit of a cell it shows; an inverted box is ticked when the bit is 0.
struct BoxBit {
    int box;
    int bit;
    bool inverted = false;
};

class TermViewBase : public ViewBase {
    Q_OBJECT
public:
    // Views of the first generation take their language from the thread language when they are
    // created and show the node's Name attribute as type; the others take the language from the
    // Params text and show the device name and description.
    enum class Generation { First, Second };

    ~TermViewBase() override;

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    // What the view holds.
    int32_t position() const { return m_position; }
    int32_t channel() const { return m_channel; }
    int32_t channelCount() const { return m_channelCount; }
    int32_t languageId() const { return m_languageId; }
    int32_t firstRegister() const { return m_firstRegister; }
    int32_t registerCount() const { return m_registerCount; }
    const RegisterImage& image() const { return m_image; }
    // True while the register window shown is the one last read from the device.
    bool windowRead() const { return m_windowRead; }

protected:
    explicit TermViewBase(Generation generation, QWidget* parent = nullptr);

    // --- The form ---
    // Builds the common controls inside ScrolledWindow1: the header frame Frame2 with its labels,
    // chkAllChannels, Frame(0) of the given size (twips) and the buttons at its right. Returns Frame(0),
    // on which the view places its own controls.
    QGroupBox* buildForm(int frameWidth, int frameHeight);
    // Controls at twips places; arrays are named name_N.
    QGroupBox* addFrame(QWidget* parent, int index, const QString& caption, int left, int top, int width, int height)
    {
        return forms::addFrame(parent, QStringLiteral("Frame"), index, caption, left, top, width, height);
    }
    QLabel* addLabel(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
                     int height = 255)
    {
        return forms::addLabel(parent, name, -1, caption, left, top, width, height);
    }
    QCheckBox* addCheck(QWidget* parent, const QString& array, int index, const QString& caption, int left, int top,
                        int width, int height = 255)
    {
        return forms::addCheck(parent, array, index, caption, left, top, width, height);
    }
    QRadioButton* addOption(QWidget* parent, const QString& array, int index, const QString& caption, int left,
                            int top, int width, int height = 255)
    {
        return forms::addOption(parent, array, index, caption, left, top, width, height);
    }
    // A number field showing "0".
    QLineEdit* addField(QWidget* parent, const QString& name, int left, int top, int width, int height = 285)
    {
        return forms::addField(parent, name, QStringLiteral("0"), left, top, width, height);
    }
    forms::SpinButton* addSpin(QWidget* parent, const QString& name, int left, int top, int width = 255,
                               int height = 285);

    // Lays out the container, runs InitControls (and, for the first generation, takes the language).
    // Called once, at the end of the view's constructor.
    void UserControl_Initialize();

    // --- What each view gives ---
    // The register window (setRegisterWindow), spin buttons (bindSpin) and initial control states.
    virtual void InitControls() = 0;
    // The view's own captions and texts. For language 9 the base has already set the common English
    // captions. Called for every language.
    virtual void InitLanguage(int32_t languageId) = 0;
    // Register image to controls. Touches no device.
    virtual void DataToView() = 0;
    // Controls to register image. False when an entry is no number (the user has been told which);
    // Apply then writes nothing and the image stays as it was.
    virtual bool ViewToData() = 0;

    // --- Helpers for the views ---
    void setRegisterWindow(int first, int count);
    int32_t& cell(int reg) { return m_image.at(static_cast<size_t>(reg)); }
    int32_t cell(int reg) const { return m_image.at(static_cast<size_t>(reg)); }

    // Binds a spin button to its field: buddy property "Text", in step with the field.
    void bindSpin(const QString& spin, const QString& field, int increment = 1, int min = 0, int max = 65535);

    // For language 9, captions from the library's table; a missing control or id is skipped.
    void setEnglishCaptions(int32_t languageId, std::span<const CaptionId> captions);
    void setEnglishCaptions(int32_t languageId, std::initializer_list<CaptionId> captions)
    {
        setEnglishCaptions(languageId, std::span<const CaptionId>(captions.begin(), captions.size()));
    }
    // The text of a table id, or nothing.
    std::optional<QString> stringOf(int id) const;
    // A control's caption (label, button or frame) without its access-key "&".
    QString captionOf(const QString& name) const;
    // Sets a control's caption; false when there is no such control.
    bool setCaptionOf(const QString& name, const QString& text);
    // Appends to a control's caption.
    void appendCaption(const QString& name, const QString& suffix);

    // Check boxes of an array show bits of a cell, and put them back (value exactly 1 sets a bit).
    void bitsToBoxes(const QString& array, std::span<const BoxBit> map, int32_t value);
    int32_t boxesToBits(const QString& array, std::span<const BoxBit> map, int32_t value) const;
    bool isTicked(const QString& array, int index) const;

    // Number fields.
    void showNumber(const QString& field, int64_t value);
    // The number of a field as typed, its fraction after the separator of the user's number
    // settings, of the view's language or a point. An emptied field is no entry: it shows again the
    // text last shown in it (its value), which is read, and nothing is said. When the text is no
    // number the user is told the field, the text and (where given) the range, and nothing is
    // returned.
    std::optional<FieldNumber> fieldEntry(const QString& field, const QString& caption);
    std::optional<FieldNumber> fieldEntry(const QString& field, const QString& caption, int64_t min, int64_t max);
    // The entry of a field whose register holds the number as typed (no scaling): a whole number
    // in min..max. A fraction is refused as no whole number, a number outside as out of range, each
    // told with the field, the text and the range; nothing is returned then.
    std::optional<int64_t> wholeField(const QString& field, const QString& caption, int64_t min, int64_t max);
    // The entry of a field for a register that holds it in units of step: checked against min..max
    // as typed, then divided by step and rounded (a half to the even neighbour) into the register's
    // cell; with step 1 (the register holds the number typed) a fraction is refused (wholeField).
    // False when the entry is refused (the user has been told): the cell is as it was, and
    // ViewToData ends so that Apply writes nothing.
    bool takeField(const QString& field, int reg, const QString& caption, int64_t min = 0, int64_t max = 65535,
                   int64_t step = 1);
    // Tells why an entry is refused (reason without the closing sentence) and puts the focus on it.
    void refuseField(const QString& field, const QString& reason);
    // Whether a field was refused in this Apply so far. Within Apply's ViewToData a refused field is
    // named with every other one when ViewToData ends, so a ViewToData may go on past a refused field
    // to name them all at once; elsewhere the user is told at once.
    bool anyRefused() const { return m_refusals.any(); }
    // The text of a field as it stands.
    QString fieldText(const QString& field) const;

    // Texts in the view's language (German for any language but 9).
    QString pick(const QString& german, const QString& english) const { return lang::pick(m_languageId, german, english); }

    // The device name read from the node (empty when it cannot be read), for views that need it
    // before RefreshData has taken it.
    QString readDeviceName() const;
    QString deviceName() const { return m_deviceName; }
    QString description() const { return m_description; }
    bool isRefreshed() const { return m_refreshed; }

    // --- The procedures of the pattern ---
    // Shows the register image (DataToView) when the window was read, or offline; online with the
    // window not read, Frame(0) stays blank and grey. What the user typed before a re-read of a page
    // that wrote nothing is laid over what was read.
    void showImage();
    // A view that shows a read itself (DataToView outside showImage) calls this once its controls
    // show it: what the user types is what differs from that, and an emptied field stands for it.
    void noteShown();
    // False for a view that reads its registers its own way (ReadRegisters of its own) and shows
    // what it read itself: its frame is never greyed by the base.
    virtual bool greysUnreadWindow() const { return true; }
    virtual void ReadRegisters();
    virtual void WriteRegisters();
    void cmdApply_Click();
    void cmdCancel_Click();

    // The word written to R31 before the register window (the terminal's code word).
    virtual int32_t writeCodeWord() const;
    // One device access of the view's terminal; a failure fills problem with what was not read or
    // written and why.
    TVK_NODISCARD int32_t deviceRead(int channel, int first, int count, int32_t* cells, QString& problem);
    TVK_NODISCARD int32_t deviceWrite(int channel, int first, int count, const int32_t* cells, QString& problem);
    // A message box: a device error (critical icon) or a wrong input (no icon).
    void tell(const QString& text, bool deviceError) { tellUser(m_languageId, text, deviceError); }
    bool allChannelsTicked() const;
    // The channels Apply writes: the view's own, or with chkAllChannels ticked every channel of the
    // terminal, none while the channel count is not known (R11 not read).
    std::vector<int> channelsToWrite() const;
    // Tells the user that no channel is written because the channel count is not known.
    void tellChannelsUnknown();

private:
    ApplyRefusals m_refusals;   // the fields refused in the running Apply
    void initLanguage(int32_t languageId);
    std::optional<FieldNumber> readField(const QString& field, const QString& caption,
                                         std::optional<std::pair<int64_t, int64_t>> range);
    // R11 (channel count), R9 (firmware), the register window and DataToView; it stops at the first
    // read whose answer is lost (the page cannot be read whole anyway), and tells the report box what
    // was not read.
    void fetchFromDevice();
    // Keeps what the user typed since the page was shown, to be laid over the next read.
    bool keepTyped();
    // The sentence that tells that what was typed stays in its field.
    QString typedStaysText() const;
    void showDeviceState();
    QString registersText(int first, int count) const;

    Generation m_generation;
    std::unique_ptr<LanguageHelper> m_languageHelper;
    int32_t m_companyId = 0;
    int32_t m_languageId = lang::German;
    int32_t m_subLanguageId = 0;
    bool m_online = false;
    bool m_refreshed = false;
    int32_t m_position = -1;
    int32_t m_firstRegister = 0;
    int32_t m_registerCount = 0;
    int32_t m_channel = 0;
    int32_t m_channelCount = 0;
    RegisterImage m_image{};
    QString m_description;
    QString m_deviceName;
    bool m_windowRead = false;
    QStringList m_readProblems;
    QStringList m_keptNotes;   // the emptied fields of the last Apply and the values that stayed
    QStringList m_codeNotes;   // the lists and options that show a code they have no entry for

    QGroupBox* m_frame0 = nullptr;
    EntrySnapshot m_shown;    // what the controls showed after the last display
    EntrySnapshot m_typed;    // what was typed and not written, to be shown over the next read
    bool m_writeFailed = false;   // a write of the running Apply did not go through
    QCheckBox* m_chkAllChannels = nullptr;
    QLabel* m_lblDeviceState = nullptr;
};

} // namespace tvk::term
