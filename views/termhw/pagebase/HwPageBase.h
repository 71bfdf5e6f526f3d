#pragma once
// The base of every register page of TvkTermHw: one terminal channel, its feature register R32 and
// user registers R33 up to the page's last register, read one register per call, shown through the
// page's register map (check boxes, edit fields with spin buttons, lists), and written back on Apply
// between two writes of the code-word register R31 (code word before, 0 after), for the page's
// channel or, with chkAllChannels checked, for every channel of the terminal.
//
// A page gives its register map and overrides the hooks where it departs: type variants decided
// from the order number, the firmware read, rules after the firmware is known, extra controls
// shown and composed, the code word of its bracket, and writes after the registers.
//
// Beyond the plain pattern: a page whose read failed says so in lblDeviceState and writes nothing
// on Apply (it reads again); a node without a position writes nothing; every failed write is
// reported once the bracket has run to its end; an Apply without a change writes back exactly what
// was read. A refused entry stays in its field as typed, and the state line (lblDeviceState) says
// at once why (the field, what was typed and the range); every Apply reads the fields again and,
// while a refused entry stands, names each one and writes nothing. An emptied field shows its value
// again and says nothing.
//
// Reading stops at the first request whose answer is lost (or that was not sent): a station that
// stalls holds the page for one time-out, not one per register, and every request runs off the
// window's thread. What was read is shown, what was not is blank and greyed, the state line says
// where reading stopped and the report box hears it; Apply then writes nothing and reads again,
// and what the user had typed or chosen stands on over what is read.
//
// Apply stops alike at its first answer lost: nothing more goes out but the close of the bracket
// (R31 <- 0, as a code word sent may have been taken), nothing is read back, the fields keep what
// was typed, and the box says what was written, what may have been taken and what was not.
//
// One class in four files: HwPageBase.cpp (opening, language, state line, buttons), HwPageForm.cpp
// (the form), HwPageEntries.cpp (controls and the entries made in them) and HwPageRegisters.cpp
// (device access, the page read into its controls and written back).
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "interfaces/DeviceObj.h"
#include "platform/forms/WidgetsFwd.h"
#include "platform/forms/DecimalSeparator.h"
#include "platform/xml/Xml.h"
#include "viewkit/ViewBase.h"
#include "views/termhw/pagebase/EditPattern.h"
#include "viewkit/RefusedEntries.h"
#include "views/termhw/pagebase/RegisterMap.h"

namespace tvk {
class clsConvertXml;
}

namespace tvk::termhw {

class HwPageBase : public ViewBase {
    Q_OBJECT
public:
    ~HwPageBase() override;

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    // The page state.
    int32_t Channel() const { return m_channel; }
    bool IsOnline() const { return m_online; }
    // What the state line says of an entry whose UserData names no channel (its text shown).
    static QString noChannelText(const QVariant& userData, int32_t languageId);
    int32_t DevicePos() const { return m_position; }
    const QString& DeviceDesc() const { return m_desc; }
    int32_t LanguageId() const { return m_languageId; }
    int32_t ChannelCount() const { return m_channelCount; }
    int32_t FeatureFlags() const { return m_image[32]; }
    // The register image: cell n holds register n as the page holds it.
    int32_t cell(int reg) const { return m_image.at(static_cast<size_t>(reg)); }
    const RegisterMap& registerMap() const { return m_map; }
    // True while every register of the page was read without an error.
    bool registersRead() const { return m_registersRead; }
    // The edit field of a row.
    const EditField* field(int row) const;
    // Whether register reg was read by the last read of the page.
    bool wasRead(int reg) const { return reg >= 0 && reg < int(m_wasRead.size()) && m_wasRead[size_t(reg)]; }

    // The texts of a firmware register R9: "Version " + high character + " " + low character.
    static QString firmwareText(int32_t r9);
    // The channel a page's Params text names in its UserData (a whole number); false, with channel
    // as it was, when the text cannot be read or names none.
    static bool takeChannel(const QVariant& userData, int32_t& channel);

protected:
    HwPageBase(RegisterMap map, QWidget* parent = nullptr);

    // Builds the form from the register map and takes the language (English captions for 9 unless
    // the page sets them later). Called at the end of the page's constructor.
    void UserControl_Initialize(bool captionsNow = true);

    // --- Hooks ---
    // Variants from the order number (type prefix tests, spin limits); online and offline.
    virtual void applyVariants() {}
    // Offline, after the header captions and variants.
    virtual void afterOffline() {}
    // Reads the firmware and shows it (default: R9 of the page's channel).
    virtual void readFirmware();
    // After the firmware read and R11 (firmware rules).
    virtual void afterFirmware() {}
    // The page's own captions for language 9, after those of the map.
    virtual void InitLanguage() {}
    // Controls the map does not cover, from the image and back.
    virtual void showExtra() {}
    virtual void composeExtra() {}
    // The code word that opens the bracket.
    virtual uint16_t bracketCodeWord() const;
    // Asked before Apply writes anything; false: Apply writes nothing.
    virtual bool confirmApply() { return true; }
    // Writes after the registers of a channel, before R31 <- 0.
    virtual void writesAfterRegisters(int /*channel*/) {}
    // Inside the bracket of a channel, after the code word and before R32 is written.
    virtual void afterCodeWord(int /*channel*/) {}
    // The bracket and the registers for the channels chosen (default: each channel in turn, R31
    // code word, R32 and the user registers, writesAfterRegisters, R31 <- 0).
    virtual void writeBlock(const std::vector<int>& channels);
    // The text a field shows (default: its cell by its display scale).
    virtual QString fieldText(int /*row*/, const EditField& f) const { return f.text(locale()); }
    // After Apply has written (and read back), before the write problems are reported.
    virtual void afterApply() {}

    // --- For the pages ---
    // Device access of one register; a failure is collected (read: shown in lblDeviceState;
    // write: reported once Apply has run).
    // While the page opens or reads, a request whose answer was lost stops the reading: the calls
    // after it ask nothing and return false.
    TVK_NODISCARD bool readRegister(int channel, int reg, int32_t& value);
    TVK_NODISCARD bool writeRegister(int channel, int reg, int32_t value);
    // Why a page need not look at writeRegister's result where it goes on all the same.
    static constexpr char kToldAfterApply[] = "a failed write is collected and reported once Apply has run";
    // A register of another terminal (position), with the same stop.
    TVK_NODISCARD bool readRegisterAt(int position, int channel, int reg, int32_t& value);
    // Whether the reading under way stopped at a lost answer.
    bool readingStopped() const { return m_readStopped; }
    // Whether the last Transfer stopped at a lost answer (or a request not sent): its requests after
    // that one asked nothing, but the close of a bracket (R31 <- 0).
    bool writingStopped() const { return m_writeStopped; }
    // A control shown blank and greyed as not read; enabled again when the page reads anew.
    void greyNotRead(QWidget* w);
    void greyRow(int row);
    // The title of the page's message boxes: the terminal, its position and channel.
    QString boxTitle() const;
    // The device error code of the last write that failed (0 before any).
    int32_t lastWriteError() const { return m_lastWriteError; }
    void noteWriteProblem(const QString& text) { m_writeProblems << text; }
    void setFirmwareCaption(const QString& text);
    void tell(const QString& text, bool critical);
    // The notation of the page's numbers, shown and read: the interface language's.
    QLocale locale() const { return forms::interfaceLocale(m_languageId); }
    QString pick(const QString& german, const QString& english) const;
    QString english(const Caption& caption) const;
    void setCaptionOf(const QString& name, const QString& text);

    void setCell(int reg, int32_t value) { m_image.at(static_cast<size_t>(reg)) = value; }
    EditField* fieldOf(int row);
    void setSpinLimits(int row, int min, int max);
    void setRowVisible(int row, bool visible);
    void setRowSigned(int row, bool isSigned);
    // Write problems so far become part of the page's device state (shown in lblDeviceState).
    void keepWriteProblemsAsState();
    // Places of the register area, twips: the left edge of a field column and the top of a line.
    static int fieldLeft(int column);
    static int lineTop(int line);
    void setRowCaption(int row, const QString& text);
    // A field (and its spin) loaded with a value the page unpacked itself.
    void loadField(int row, int32_t value);
    // Whether the page reads and writes a register of the block R32 .. lastRegister.
    bool inBlock(int reg) const { return reg == 32 || (reg >= m_map.firstUserRegister && reg <= m_map.lastRegister); }
    QCheckBox* box(int index, const QString& array = QStringLiteral("chkFeature")) const;
    QComboBox* combo(const QString& name) const;
    QGroupBox* frame(int index) const;
    QCheckBox* allChannelsBox() const { return m_chkAllChannels; }
    // The row captions of each frame widened to the longest one's text, the fields beside them
    // moved along; then every control grown to its text (the German captions are longer).
    void fitToText();
    // The enable rules of the map, now.
    void applyEnableRules();
    // Every field's text from its cell.
    void ShowRegValues();

    void DataToView();
    // The firmware, the terminal's channels and the page's registers read anew, as at the opening.
    void readWholePage();
    void ViewToData();
    void cmdApply_Click();
    void cmdCancel_Click();

    int dataChannel() const { return m_map.dataChannel >= 0 ? m_map.dataChannel : m_channel; }

    // The English captions of the map and the page, for language 9.
    void initLanguage();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void alignRegisterColumns();
    void onSpinChanged(int row, int value);
    void commitEntry(int row);
    void commitPendingEntries();
    // The field's name in a message: its row caption (with the register where the row has no
    // caption of its own).
    QString fieldCaption(int row) const;
    // The state line's note for a field that shows its value again: emptied (typed empty), or switched
    // off while it held the refused text typed.
    QString keptValueNote(const QString& field, const QString& typed, const QString& value) const;
    // The state line; told: what the operation just ended left in it goes to the report box now.
    void showDeviceState(bool told = false);
    // Whether a row's register was read (rows the page unpacks itself count as read unless greyed).
    bool rowRead(int row) const;
    // The entries and choices the user made since the page was read, kept over a read anew.
    QStringList keepEntries();
    void restoreEntries();
    void focusRefused();
    // One register read or written; the device error code, and its text in why.
    TVK_NODISCARD int32_t deviceCall(bool write, int channel, int reg, int32_t& value, QString& why);
    TVK_NODISCARD int32_t callAt(bool write, int position, int channel, int reg, int32_t& value, QString& why);
    // A read of the page's reading whose answer was lost (or that was not sent) stops it: true then.
    bool noteLostRead(int32_t err);
    // A request of a Transfer whose answer was lost (or that was not sent) stops it.
    void noteLostWrite(int32_t err);

    RegisterMap m_map;
    std::unique_ptr<clsConvertXml> m_convert;
    std::array<int32_t, 64> m_image{};
    std::array<int32_t, 64> m_read{};
    std::map<int, EditField> m_fields;
    std::map<QObject*, int> m_fieldOfEdit;
    // For a row without a caption of its own: the control that captions its line (a check box, or
    // the caption of the row beside it), which names its field in a refusal.
    std::map<int, QWidget*> m_lineCaption;
    RefusedEntries m_refused;
    // Fields whose text was not taken and that show their value again (emptied, or switched off
    // while refused): the state line says so until the field takes an entry or the page reads anew.
    RefusedEntries m_keptValues;
    // Registers read by the last read; the reading under way stopped at a lost answer.
    std::array<bool, 64> m_wasRead{};
    bool m_readStopped = false;
    bool m_reading = false;   // the page opens or reads its registers (a lost answer stops it)
    bool m_writing = false;   // Apply writes the registers (a lost answer stops it)
    bool m_writeStopped = false;
    bool m_opening = false;
    // The firmware and the terminal's channels were read without a lost answer.
    bool m_headerRead = false;
    bool m_closing = false;
    std::vector<QPointer<QWidget>> m_greyed;
    std::set<int> m_greyedRows;
    // Rows whose entry the user made since the page was read (taken or spun), and rows emptied on
    // entering whose text the user then edited.
    std::set<int> m_entered;
    std::set<int> m_edited;
    // What the user typed or chose, kept over a read anew: a field's text (or spin value), a
    // box's or list's choice by objectName.
    struct KeptEntry {
        QString text;
        std::optional<int> spin;
    };
    std::map<int, KeptEntry> m_keptEntries;
    std::map<QString, int> m_keptChoices;
    bool m_loading = false;
    bool m_online = false;
    bool m_registersRead = false;
    int32_t m_channel = 0;
    int32_t m_position = -1;
    int32_t m_channelCount = 0;
    int32_t m_lastWriteError = 0;
    int32_t m_languageId = 7;
    QString m_desc;
    QStringList m_readProblems;
    QStringList m_writeProblems;
    QCheckBox* m_chkAllChannels = nullptr;
    QLabel* m_lblDeviceState = nullptr;
    QString m_cannotWork;   // why the page reads and writes nothing (its entry, its node)

    // The page cannot work (why): its fields blank and grey, the state line says why.
    void cannotWork(const QString& why);
};

} // namespace tvk::termhw
