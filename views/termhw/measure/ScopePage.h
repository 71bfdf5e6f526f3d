#pragma once
// The base of the oscilloscope-type analog input pages: the two-channel terminal (both channels,
// four trigger units) and the one-channel terminal (the page's channel, two units) as variants of
// one page. Tabs with the trigger-logic editor, the trigger mode and sampling settings, the user
// scaling, the four values of each trigger unit, and the process-image choices (output image R37,
// input image R38/R39). The registers R32 to R56 are read one per call on opening; Apply writes
// them between code-word writes of R31 and does not read back.
//
// Every control changes its register only when the user changes it: an Apply without a change
// writes back exactly what was read (bits the page does not show, values no option or list item
// stands for, channel 1's own sampling values included). A page whose read failed says so and
// writes nothing; a failed write stops the block, is reported, and R31 is set back to 0 anyway.
//
// A register value that its box's spin cannot take ends showing the registers at the step that
// fills the boxes ("Error: DataToView  Number: " and the step): the boxes after it, the output
// image, the lists and the editor keep what they showed, and Apply writes nothing. A refused entry
// stays in its box as typed and the state line says at once why; every Apply reads the boxes again
// and, while a refused entry stands, names it and writes nothing. An emptied box shows its value
// again and says nothing.
//
// Reading stops at its first failure (a station that stalls holds the page for one time-out, every
// request off the window's thread): what was read is shown, what was not is blank and greyed, and the
// report box hears where reading stopped. Apply then writes nothing and reads again; what was typed
// stands on over what is read. A Transfer that stops names the changes it never sent.
#include <array>
#include <map>
#include <set>
#include <QPointer>
#include <cstdint>
#include <optional>
#include <vector>
#include <QLocale>
#include <QString>

#include "platform/forms/DecimalSeparator.h"
#include "viewkit/ViewBase.h"
#include "views/termhw/measure/ScopeImage.h"
#include "views/termhw/measure/TriggerWord.h"
#include "viewkit/ButtonColumn.h"
#include "views/termhw/pagebase/EditPattern.h"
#include "viewkit/RefusedEntries.h"
#include "views/termhw/pagebase/RegisterMap.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTabWidget;

namespace tvk::termhw {

class TriggerEditor;

// The caption of the n-th switching threshold of the one-channel scope pages.
Caption thresholdCaption(int n);

class ScopePage : public ViewBase {
    Q_OBJECT
public:
    ~ScopePage() override;
    // The title of the page's message boxes: the terminal and its position.
    QString boxTitle() const;

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    int32_t Channel() const { return m_channel; }
    int32_t DevicePos() const { return m_position; }
    int32_t LanguageId() const { return m_languageId; }
    // The notation of the page's numbers, shown and read: the interface language's.
    QLocale numbers() const { return forms::interfaceLocale(m_languageId); }
    bool registersRead() const { return m_registersRead; }
    // The registers as read (or as last written), and the selections of the trigger units.
    const ScopeImage& image() const { return m_read; }
    const std::vector<TriggerSelection>& selections() const { return m_sel; }
    TriggerEditor* editor() const { return m_editor; }
    const ScopeVariant& variant() const { return m_variant; }

protected:
    ScopePage(const ScopeVariant& variant, QWidget* parent);
    void ResizeScrolledWindow() override;

    // --- Building blocks of the tabs, for the pages ---
    QWidget* addTab(const Caption& caption);
    QGroupBox* addFrame(QWidget* parent, int index, const Caption& caption, int row, int column, int rowSpan = 1);
    // A value box lblRegValue(box) with its spin RegSpin(box) and label lblValue(label) (-1: none).
    struct BoxSpec {
        int box;
        int reg;
        int channel;        // channel index of the page (0 or 1)
        bool isSigned;
        int max;
        bool bothChannels;  // the box stands for both channels' register
        int label;
        Caption caption;
    };
    void addValueBox(QGroupBox* frame, const BoxSpec& spec);
    // The trigger mode options optMode(0..3) and the boxes chkMode(0..2) with the trigger-delay box.
    void addModeControls(QGroupBox* frame, int delayBox);
    // The time-window box chkMode(3 + unit) of a trigger-unit frame.
    void addTimeWindowBox(QGroupBox* frame, int unit);
    // A group of five output-image options: the optPzd indices for 41, 42, 43, 44 and "nothing".
    void addOutputGroup(QGroupBox* frame, int channel, bool highByte, const std::array<int, 5>& options);
    // An input-image list cmbPzdIn(index) for R38 or R39 of a channel.
    QComboBox* addInputList(QWidget* parent, int index, int channel, int reg);
    // The editor tab: editor, column heads, unit buttons in the selection frame.
    void addEditorTab(int selectionFrame, const QStringList& inputTips, const QStringList& eventTips);
    // The header and buttons; then language and lists. Called at the end of a page's constructor.
    void finishForm(bool englishChannelInFrames);
    // The order in which showing the registers fills the boxes, and the number of that step.
    void setBoxFilling(std::vector<int> order, int step);

    QString pick(const QString& german, const QString& english) const;
    QString english(const Caption& caption) const;
    // The English texts of the page (language 9).
    virtual void InitLanguage() = 0;
    void setCaptionOf(const QString& name, const QString& text);

    // Reads the registers and shows them; readNothing: the terminal did not answer, nothing is read.
    // told: what the read left in the state line goes to the report box now.
    void DataToView(bool readNothing = false, bool told = true);
    // Reads the firmware (R9) and then the registers (DataToView): a firmware read without an answer
    // stops there, and the state line's problems say so first.
    void readAll();
    void ViewToData();
    void cmdApply_Click();
    void cmdUnit_Click(int index);

private:
    struct Box {
        BoxSpec spec;
        EditField field;
    };
    struct OutputGroup {
        int channel;
        bool high;
        std::array<int, 5> options;
    };
    struct InputList {
        int index;
        int channel;
        int reg;
    };

    bool access(bool write, int channel, int reg, int32_t& value);
    // Whether the cell of (channel index, register) was read by the last read.
    bool cellRead(int channel, int reg) const { return m_read.index(channel, reg) < m_readCount; }
    void greyNotRead(QWidget* w);
    // The boxes' entries since the page was read, kept over a read anew; their names.
    QStringList keepEntries();
    void restoreEntries();
    void focusField(QWidget* field);
    void showState(bool told);
    int terminalChannel(int channelIndex) const;
    void commitEntry(int box);
    // The box's name in a message: its frame and its label.
    QString boxCaption(const Box& b) const;
    // Fills the boxes in their order; false, with the message of the step, at the first register
    // value a box's spin cannot take.
    bool fillBoxes();
    // A message box of the page, titled with its terminal.
    void tell(const QString& text);
    void showState();
    int checkedMode() const;
    int checkedOption(const OutputGroup& g) const;
    void fillLists();
    bool eventFilter(QObject* watched, QEvent* event) override;

    const ScopeVariant& m_variant;
    ScopeImage m_read;
    std::vector<TriggerSelection> m_sel;
    std::vector<Box> m_boxes;
    std::vector<OutputGroup> m_outputs;
    std::vector<InputList> m_inputs;
    QTabWidget* m_tabs = nullptr;
    TriggerEditor* m_editor = nullptr;
    QLabel* m_state = nullptr;
    bool m_online = false;
    bool m_registersRead = false;
    bool m_firmwareRead = false;   // R9 answered: the header shows the firmware
    bool m_registersShown = false;
    bool m_loading = false;
    bool m_closing = false;
    int m_readCount = 0;
    std::vector<QPointer<QWidget>> m_greyed;
    std::set<int> m_entered;
    struct KeptEntry {
        QString text;
        std::optional<int> spin;
    };
    std::map<int, KeptEntry> m_keptEntries;
    std::vector<int> m_boxOrder;
    int m_boxStep = 0;
    RefusedEntries m_refused;
    std::optional<ButtonColumn> m_buttonColumn;   // Apply and Cancel, beside the scrolled area
    int32_t m_channel = 0;
    int32_t m_position = -1;
    int32_t m_languageId = 7;
    QString m_desc;
    QStringList m_problems;
    int32_t m_lastError = 0;   // the device error code of the last access that failed
    QString m_cannotWork;   // why the page reads and writes nothing (its entry, its node)
    // The page cannot work (why): its fields blank and grey, the state line says why.
    void cannotWork(const QString& why);
};

} // namespace tvk::termhw
