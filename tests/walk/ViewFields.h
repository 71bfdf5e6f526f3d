#pragma once
// The fields of a view as the walk over every view meets them: which ones the user types into (line
// edits, spin boxes, editable combo boxes, text areas, grid cells), a text that differs from the one a
// field shows, typing it key by key, and what every control shows (to tell a value shown as read from
// one that was not).
#include <vector>
#include <QMap>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAbstractButton;

namespace tvk::test::walk {

struct Field {
    enum class Kind { Line, Spin, Combo, Text, Cell };
    QPointer<QWidget> widget;   // the field; for a cell its grid
    Kind kind = Kind::Line;
    QString name;               // where it lies in the view ("fraSettings/txtName", "tdbgData cell 3,2")
    QPersistentModelIndex cell;
};

const char* kindName(Field::Kind kind);

// The fields of the view the user can type into now: enabled, writable and shown (on a tab page
// that is not in front as well), one editable cell of each grid.
std::vector<Field> editableFields(QWidget* view);

// A text that differs from the one shown and would pass the field's own check where the shown one
// does: its last digit changed (0 becomes 1, any other one less), else its last letter, "1" for an
// empty field.
QString differingText(const QString& shown);

// The text a field shows (a cell: its grid's display text).
QString shownText(const Field& field);

// Whether a text shows a number, as a field that holds a register's value does: a whole or decimal
// number (grouped or not, signed or not) or a hexadecimal one ("0x0A1F"), with a short unit after it
// ("1000 mA", "50 %"). A name or a choice with a digit in it ("NJ-Line-1", "4 x IN; 4 x OUT") is
// none: a number typed there is a text the field may well take.
bool showsNumber(const QString& text);

// Types a text over what the field holds, key by key, without moving the focus (a cell: its editor
// opened first, which takes the focus). The text the field then holds.
QString typeOver(const Field& field, const QString& text);
// Types a differing text: the first of a few candidates that the field takes as typed. The text
// typed, or an empty text when the field took none.
QString typeDiffering(const Field& field);

// A command button of a view: a push or tool button (not a check box or an option, which show a
// value), by where it lies in the view ("fraSlots/cmdSetActive").
struct Button {
    QPointer<QAbstractButton> widget;
    QString name;
};

// The command buttons of the view the user can press now: enabled and shown (on a tab page that is
// not in front as well), but for the parts of Qt's own controls (a tab bar's arrows, a grid's corner).
std::vector<Button> commandButtons(QWidget* view);
// The button of that name, or null.
QAbstractButton* commandButton(QWidget* view, const QString& name);
// The tab pages that hold the widget brought to the front, as the user brings up the page of a control.
void bringForward(QWidget* w);

// Gives the field the focus (a cell: its open editor), as where the user typed last.
void focusOn(const Field& field);
// The widget of the field that has the focus, or whose open editor does.
bool hasFocus(const Field& field);

// What a control shows, by where it lies in the view.
struct Shown {
    enum class Class {
        Text,     // a field or an editable cell: may show nothing
        Choice,   // a combo box: may show no choice
        Option,   // a radio button: may show no choice; greyed as not read, it shows none
        Mark,     // a check box or a slider: always shows a state, greyed where it is not known
        Label,    // a label or a cell that is not edited
    };
    Class cls = Class::Text;
    QString text;
    bool enabled = true;
};
using Snapshot = QMap<QString, Shown>;

// Every value control of the view (fields, choices, marks, labels, the cells of its grids).
Snapshot snapshot(QWidget* view);

// The controls of a view opened without the station's answer (unread) that show a value as read,
// judged against the same view opened with every answer (read): a control that can show nothing
// (a field, an editable cell, a combo box, a radio button) shows nothing, "?" or what was read (a
// radio button that is greyed here but not there shows no choice at all);
// one that always shows a state (a check box, a slider) is greyed, half set or shows what was read;
// a label that shows a number where the read view shows another one in the same words shows a
// value that was not read.
QStringList shownAsRead(const Snapshot& unread, const Snapshot& read);

} // namespace tvk::test::walk
