#pragma once
// The declarative register map of a hardware page: which registers the page reads and writes
// (R32 up to a last register, one register per call), which check box shows which bit of which
// register and with which sense, which edit field or list shows which register, which bits the
// page writes back as read, and which boxes enable which rows. A simple page is this data; the
// page base builds the form from it and does the reading, showing and writing.
#include <cstdint>
#include <functional>
#include <QString>
#include <vector>

#include "views/termhw/pagebase/EditPattern.h"

namespace tvk::termhw {

// A caption: the German text of the form, and the English one from the string table (id) or, when
// the id is 0, the English literal.
struct Caption {
    QString german;
    int englishId = 0;
    QString english;
};

// A group frame `Frame`(index) of the register area; frames stand in columns, top to bottom in
// the order given.
struct FrameDef {
    int index = 0;
    Caption caption;
    int column = 0;
    int minLines = 0;            // lines the frame holds at least (for controls a page adds itself)
    int minWidth = 0;            // twips; the frame is at least this wide
};

// A check box `array`(index) that shows one bit of a register; an inverted box is checked when
// the bit is clear.
struct BoxDef {
    int index = 0;
    int bit = 0;
    bool inverted = false;
    Caption caption;
    int frame = 0;
    int reg = 32;
    QString array = QStringLiteral("chkFeature");
    int line = -1;               // -1: the next line of its frame
};

// A row of the register area: the caption `lblRegister`(caption, default index) and either an edit
// field `lblRegValue`(index) with its spin `UpDownReg`(index), or a list (combo non-empty) whose
// list index is the register value. Rows of one frame stand in lines; a row may share a line with
// others (column > 0, caption -2 for none).
struct RowDef {
    int index = 0;
    Caption caption;
    FieldSpec field;
    QString combo;               // the list's objectName; empty for an edit field
    int frame = 1;
    int line = -1;               // -1: the next line of the frame
    int column = 0;
    int captionIndex = -1;       // -1: the row's index; -2: no caption
};

// Rows (by index) and further controls that a box enables while it is checked.
struct EnableRule {
    QString array = QStringLiteral("chkFeature");
    int box = 0;
    std::vector<int> rows;
    std::vector<QString> controls;
    bool captions = true;        // the rows' captions follow as well
};

struct RegisterMap {
    int lastRegister = 32;       // the page reads and writes R32 .. lastRegister
    int firstUserRegister = 33;  // registers between R32 and this one are neither read nor written
    int dataChannel = -1;        // -1: the page's own channel; else this channel for R32 onwards
    bool allChannels = false;    // the page offers chkAllChannels
    bool readsLayout = false;    // the page reads R11 of its channel (always with allChannels)
    bool readBack = true;        // Apply reads the registers again after writing
    bool emptyOnFocus = false;   // a field empties on focus (else its text is selected)
    int32_t featureKeep = 0;     // bits of R32 written back as read (the others from boxes, or 0)
    std::vector<FrameDef> frames;
    std::vector<BoxDef> boxes;
    std::vector<RowDef> rows;
    std::vector<EnableRule> enables;

    const RowDef* row(int index) const;
    bool isSigned(int reg) const;
};

// Whether a box is checked for a register value, and the register value that the boxes of one
// register give, starting from the bits kept.
bool boxChecked(const BoxDef& box, int32_t value);
int32_t composeBits(const std::vector<BoxDef>& boxes, int reg, int32_t kept,
                    const std::function<bool(const BoxDef&)>& checked);

} // namespace tvk::termhw
