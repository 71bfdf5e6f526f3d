/*
 * Finds the fields and command buttons of a view, types into the fields by simulated keys, and
 * compares what the view shows before and after a read. editableFields() and snapshot() walk the
 * view's child widgets and name them by their path of object names. typeDiffering() picks texts
 * unlike the one shown and hands them to typeOver(), which reports what the field shows
 * afterwards, so a refused or altered entry is noticed. Cells of a grid are typed into through
 * their editor, which is found by the keyboard focus. shownAsRead() matches two snapshots by name
 * and lists what looked like a value before the read.
 */
#include "ViewFields.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include "platform/forms/SpinButton.h"
#include "viewkit/TypedEntries.h"

namespace tvk::test::walk {

namespace {

// The part of a grid that is looked at: a cell beyond these rows and columns is neither offered as
// a field nor put in a snapshot.
constexpr int kGridRows = 64;
constexpr int kGridColumns = 16;

// Shown now, or on a tab page that is not in front: every widget up to the view is shown but for
// such pages.
bool shownOnPage(const QWidget* w, const QWidget* view)
{
    for (const QWidget* p = w; p && p != view; p = p->parentWidget()) {
        if (!p->isHidden())
            continue;
        // A QTabWidget keeps its pages in a QStackedWidget of its own and hides those not in
        // front, so a hidden widget passes only as a direct child of such a stack. A page of a
        // plain QStackedWidget, or a frame hidden within a tab page, does not pass.
        const QWidget* stack = p->parentWidget();
        if (!stack || !qobject_cast<const QStackedWidget*>(stack) || !qobject_cast<const QTabWidget*>(stack->parentWidget()))
            return false;
    }
    return true;
}

// A part of a spin box or a combo box (its line edit, its list).
bool partOfBox(const QWidget* w, const QWidget* view)
{
    for (const QWidget* p = w->parentWidget(); p && p != view; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p))
            return true;
    }
    return false;
}

// The names of the widgets from the view down to w ("fraSettings/txtName"), Qt's own left out.
QString controlName(const QWidget* w, const QWidget* view)
{
    QStringList names;
    for (const QWidget* p = w; p && p != view; p = p->parentWidget()) {
        const QString name = p->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            names.prepend(name);
    }
    // A widget without a name, or with one of Qt's own, ends the path with its class: an unnamed
    // QLineEdit in fraSettings becomes "fraSettings/QLineEdit".
    if (names.isEmpty() || names.last() != w->objectName())
        names << QLatin1String(w->metaObject()->className());
    return names.join(u'/');
}

// Names made unique in the order the widgets come ("txtIP", "txtIP#2", ...).
class Names {
public:
    QString unique(const QString& name)
    {
        const int n = ++m_seen[name];
        return n == 1 ? name : name + QStringLiteral("#%1").arg(n);
    }

private:
    QMap<QString, int> m_seen;
};

bool isGrid(const QWidget* w)
{
    // A grid's row and column headers are QAbstractItemViews as well and turn up among the child
    // widgets, so they are ruled out here.
    return qobject_cast<const QAbstractItemView*>(w) && !qobject_cast<const QHeaderView*>(w);
}

// Looks at the focus widget alone: an editor that is open but has lost the focus is not found, and
// the result is null.
QWidget* openEditor(const Field& field)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !field.widget || !field.widget->isAncestorOf(focus))
        return nullptr;
    return cellEditorOf(focus) ? focus : nullptr;
}

// The cell's editor, opened when it is not (its page brought forward; the editor takes the focus).
QWidget* ensureEditor(const Field& field)
{
    // Takes the field's widget for a grid without a check, so it is for cell fields whose widget
    // still exists. An editor already open in the grid is used as it is, with what has been typed
    // in it.
    if (QWidget* editor = openEditor(field))
        return editor;
    auto* grid = static_cast<QAbstractItemView*>(field.widget.data());
    bringForward(grid);
    grid->setFocus(Qt::OtherFocusReason);
    grid->setCurrentIndex(field.cell);
    grid->edit(field.cell);
    // Lets pending events run, among them those that bring the new editor to the front, before the
    // focus is looked at. The result is null when the cell opened no editor.
    QCoreApplication::processEvents();
    return openEditor(field);
}

QString editorText(QWidget* editor)
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        return line->text();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor))
        return spin->text();
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        return combo->currentText();
    // An editor may be a plain container with a line edit inside; the text is then that line
    // edit's. A null editor passes through the casts and gives an empty text.
    if (auto* line = editor ? editor->findChild<QLineEdit*>() : nullptr)
        return line->text();
    return {};
}

void typeKeys(QWidget* target, const QString& text)
{
    // With the old text selected, the first key replaces it. Real key events go through the
    // widget's validator, input mask and length limit, so what stands there afterwards can differ
    // from the text.
    if (auto* line = qobject_cast<QLineEdit*>(target))
        line->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(target))
        spin->selectAll();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(target))
        plain->selectAll();
    else if (auto* rich = qobject_cast<QTextEdit*>(target))
        rich->selectAll();
    // An empty text has no keys to send and would leave the old text standing; Delete removes the
    // selection instead.
    if (text.isEmpty())
        QTest::keyClick(target, Qt::Key_Delete);
    else
        QTest::keyClicks(target, text);
}

// The same text with its last digit one up (9 one down): a second try where the first is refused.
QString digitUp(const QString& shown)
{
    QString text = shown;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        // Only the digits 0 to 9 are turned, since the new one is counted from '0'. "12.50"
        // becomes "12.51" and "19" becomes "18"; a text without digits gets a '2', where
        // differingText() may append a '1'.
        if (text[i].isDigit() && text[i].unicode() < 128) {
            const int d = text[i].digitValue();
            text[i] = QChar(u'0' + (d == 9 ? 8 : d + 1));
            return text;
        }
    }
    return text + QLatin1Char('2');
}

// Whether a text is empty or made up of spaces and the signs for "no value": "--" and "?" are
// blank, "-1" is not.
bool blank(const QString& text)
{
    for (const QChar c : text) {
        if (!c.isSpace() && c != u'?' && c != u'-' && c != u'\u2026')
            return false;
    }
    return true;
}

bool hasDigit(const QString& text)
{
    for (const QChar c : text) {
        if (c.isDigit())
            return true;
    }
    return false;
}

// The words of a text with each number as '#': "Slot 1: Project A" and "Slot 0: Project A" alike.
QString shape(const QString& text)
{
    // A run of digits counts as one number whatever its length, so "Speed 10" and "Speed 1500"
    // both become "Speed #". A decimal point splits a number: "12.5" becomes "#.#".
    QString out;
    bool inNumber = false;
    for (const QChar c : text) {
        const bool digit = c.isDigit();
        if (digit && !inNumber)
            out += u'#';
        else if (!digit)
            out += c;
        inNumber = digit;
    }
    return out;
}

// A part of a control of Qt's own (a tab bar's scroll arrows, a grid's corner button, a box's) or
// the arrows of a spin button beside its field, which step the field's value.
bool partOfQtControl(const QWidget* w, const QWidget* view)
{
    if (w->objectName().startsWith(QLatin1String("qt_")) || partOfBox(w, view))
        return true;
    for (const QWidget* p = w->parentWidget(); p && p != view; p = p->parentWidget()) {
        if (qobject_cast<const QTabBar*>(p) || qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const forms::SpinButton*>(p))
            return true;
    }
    return false;
}

} // namespace

void bringForward(QWidget* w)
{
    // Climbs on to the top window, so with tabs inside tabs the page at each level comes to the
    // front. A page's parent is the tab widget's inner stack, hence two parents up; indexOf()
    // tells a page from other widgets there.
    for (QWidget* p = w; p && p->parentWidget(); p = p->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(p->parentWidget()->parentWidget()); tabs && tabs->indexOf(p) >= 0)
            tabs->setCurrentWidget(p);
    }
}

std::vector<Button> commandButtons(QWidget* view)
{
    std::vector<Button> out;
    Names names;
    for (QAbstractButton* b : view->findChildren<QAbstractButton*>()) {
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b) || partOfQtControl(b, view))
            continue;
        // The name is given before the button is tested for being enabled and shown. A disabled
        // "cmdWrite" thus still uses up its name, and the second one stays "cmdWrite#2" whether
        // the first can be pressed or not.
        const QString name = names.unique(controlName(b, view));
        if (b->isEnabled() && shownOnPage(b, view))
            out.push_back({b, name});
    }
    return out;
}

QAbstractButton* commandButton(QWidget* view, const QString& name)
{
    // Collects the buttons anew at each call, so a button that is disabled or hidden at the moment
    // gives null even if its name was listed earlier.
    for (const Button& b : commandButtons(view)) {
        if (b.name == name)
            return b.widget;
    }
    return nullptr;
}

bool showsNumber(const QString& text)
{
    // The whole text must be one number, with an optional sign, separators and a unit of up to
    // three characters: "-3.5 V", "1'000" and "0x1F" pass, "Slot 1" and "12 pieces" do not.
    static const QRegularExpression number(QStringLiteral(
        R"(^\s*[-+]?(0x\s*[0-9A-Fa-f]+|[0-9][0-9.,' ]*)(\s*[^\s0-9]{1,3})?\s*$)"));
    return number.match(text).hasMatch();
}

const char* kindName(Field::Kind kind)
{
    switch (kind) {
    case Field::Kind::Line: return "line edit";
    case Field::Kind::Spin: return "spin box";
    case Field::Kind::Combo: return "combo box";
    case Field::Kind::Text: return "text area";
    case Field::Kind::Cell: return "grid cell";
    }
    return "field";
}

std::vector<Field> editableFields(QWidget* view)
{
    std::vector<Field> fields;
    Names names;
    for (QWidget* w : view->findChildren<QWidget*>()) {
        // The editor of a cell is passed over, since its grid is the field; the inner line edit of
        // a spin or combo box likewise stands for its box.
        if (!w->isEnabled() || !shownOnPage(w, view) || partOfBox(w, view) || cellEditorOf(w))
            continue;
        Field f;
        f.widget = w;
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            if (line->isReadOnly())
                continue;
            f.kind = Field::Kind::Line;
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
            if (spin->isReadOnly())
                continue;
            f.kind = Field::Kind::Spin;
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // A combo box that only offers a choice takes no typed text and is no field here.
            if (!combo->isEditable())
                continue;
            f.kind = Field::Kind::Combo;
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            if (plain->isReadOnly())
                continue;
            f.kind = Field::Kind::Text;
        } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
            if (rich->isReadOnly())
                continue;
            f.kind = Field::Kind::Text;
        } else if (isGrid(w)) {
            auto* grid = static_cast<QAbstractItemView*>(w);
            const QAbstractItemModel* model = grid->model();
            if (!model || grid->editTriggers() == QAbstractItemView::NoEditTriggers)
                continue;
            // A grid gives one field at most: its first cell, row by row, that is both editable
            // and enabled. The outer loop stops as soon as f.cell is valid, as the break leaves
            // the inner one only.
            for (int r = 0; r < std::min(model->rowCount(), kGridRows) && !f.cell.isValid(); ++r) {
                for (int c = 0; c < std::min(model->columnCount(), kGridColumns); ++c) {
                    const QModelIndex i = model->index(r, c);
                    if ((model->flags(i) & Qt::ItemIsEditable) && (model->flags(i) & Qt::ItemIsEnabled)) {
                        f.cell = i;
                        break;
                    }
                }
            }
            if (!f.cell.isValid())
                continue;
            f.kind = Field::Kind::Cell;
            f.name = names.unique(controlName(w, view)) + QStringLiteral(" cell %1,%2").arg(f.cell.row()).arg(f.cell.column());
            fields.push_back(f);
            continue;
        } else {
            continue;
        }
        f.name = names.unique(controlName(w, view));
        fields.push_back(f);
    }
    return fields;
}

QString differingText(const QString& shown)
{
    QString text = shown;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        // The last digit goes one down and 0 goes up to 1: "605" becomes "604", "100" becomes
        // "101". The length stays the same, so a field filled to its length limit can still take
        // the text.
        if (text[i].isDigit() && text[i].unicode() < 128) {
            const int d = text[i].digitValue();
            text[i] = QChar(u'0' + (d == 0 ? 1 : d - 1));
            return text;
        }
    }
    // Without a digit the last ASCII letter becomes 'a', or 'b' where it was an 'a', in the same
    // case: "Name" becomes "Nama", "DATA" becomes "DATB". With neither, a '1' is appended, so an
    // empty text becomes "1".
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (text[i].isLetter() && text[i].unicode() < 128) {
            const bool upper = text[i].isUpper();
            const QChar other = text[i].toLower() == u'a' ? u'b' : u'a';
            text[i] = upper ? other.toUpper() : other;
            return text;
        }
    }
    return text + QLatin1Char('1');
}

QString shownText(const Field& field)
{
    QWidget* w = field.widget;
    if (!w)
        return {};
    switch (field.kind) {
    case Field::Kind::Line: return static_cast<QLineEdit*>(w)->text();
    case Field::Kind::Spin: return static_cast<QAbstractSpinBox*>(w)->text();
    case Field::Kind::Combo: return static_cast<QComboBox*>(w)->currentText();
    case Field::Kind::Text:
        if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            return plain->toPlainText();
        return static_cast<QTextEdit*>(w)->toPlainText();
    case Field::Kind::Cell:
        // While the editor is open the typed text stands in it and not necessarily in the model,
        // so the editor comes first.
        if (QWidget* editor = openEditor(field))
            return editorText(editor);
        return field.cell.data(Qt::DisplayRole).toString();
    }
    return {};
}

QString typeOver(const Field& field, const QString& text)
{
    QWidget* w = field.widget;
    if (!w)
        return {};
    switch (field.kind) {
    case Field::Kind::Line:
    case Field::Kind::Spin:
    case Field::Kind::Text: typeKeys(w, text); break;
    case Field::Kind::Combo: {
        auto* combo = static_cast<QComboBox*>(w);
        // A combo box that is not editable has no line edit; nothing is typed then, and the text
        // shown is returned unchanged.
        if (combo->lineEdit())
            typeKeys(combo->lineEdit(), text);
        break;
    }
    case Field::Kind::Cell: {
        QWidget* editor = ensureEditor(field);
        if (!editor)
            return {};
        // A choice in the cell is made as the user makes it: an item picked, not typed.
        if (auto* choice = qobject_cast<QComboBox*>(editor); choice && !choice->isEditable()) {
            // A text that is not among the items leaves the choice as it was; the caller sees that
            // from the text returned.
            const int i = choice->findText(text);
            if (i >= 0)
                choice->setCurrentIndex(i);
            return choice->currentText();
        }
        QWidget* keys = editor;
        if (!qobject_cast<QLineEdit*>(editor) && !qobject_cast<QAbstractSpinBox*>(editor)) {
            if (auto* line = editor->findChild<QLineEdit*>())
                keys = line;
        }
        // No Enter is sent, so a line edit stays open with the text in it, and shownText() below
        // reads it from there.
        typeKeys(keys, text);
        break;
    }
    }
    return shownText(field);
}

QString typeDiffering(const Field& field)
{
    const QString shown = shownText(field);
    QStringList candidates;
    if (field.kind == Field::Kind::Spin) {
        if (auto* spin = qobject_cast<QSpinBox*>(field.widget.data())) {
            // Steps up, or down when the value is at the maximum. The clamp catches a step larger
            // than the room left: in 0..15 with step 10, a value of 10 goes to 20 and is held at
            // 15.
            const int v = spin->value() < spin->maximum() ? spin->value() + spin->singleStep() : spin->value() - spin->singleStep();
            // Prefix and suffix belong to what text() returns, so they are typed as well; without
            // them the comparison with the text shown afterwards would fail.
            candidates << spin->prefix() + QString::number(std::clamp(v, spin->minimum(), spin->maximum())) + spin->suffix();
        } else if (auto* real = qobject_cast<QDoubleSpinBox*>(field.widget.data())) {
            const double v = real->value() < real->maximum() ? real->value() + real->singleStep() : real->value() - real->singleStep();
            candidates << real->prefix() + real->textFromValue(std::clamp(v, real->minimum(), real->maximum())) + real->suffix();
        }
    } else if (field.kind == Field::Kind::Combo) {
        auto* combo = static_cast<QComboBox*>(field.widget.data());
        for (int i = 0; i < combo->count() && candidates.isEmpty(); ++i) {
            if (combo->itemText(i) != shown && !combo->itemText(i).isEmpty())
                candidates << combo->itemText(i);
        }
    } else if (field.kind == Field::Kind::Cell) {
        // A cell edited by a choice takes another of its items.
        if (auto* choice = qobject_cast<QComboBox*>(field.widget ? ensureEditor(field) : nullptr); choice && !choice->isEditable()) {
            for (int i = 0; i < choice->count(); ++i) {
                // Items with the same text as the present one are no change a reader could see.
                // When no item differs, the result is empty and the cell keeps its choice.
                if (choice->itemText(i) != choice->currentText())
                    return typeOver(field, choice->itemText(i));
            }
            return {};
        }
    }
    candidates << differingText(shown) << digitUp(shown);
    // A spin box at 5 with step 1 and room above gives 6, then 4 and again 6 from the two text
    // changes; the repeated 6 is tried once.
    candidates.removeDuplicates();
    for (const QString& c : candidates) {
        if (c == shown)
            continue;
        // A candidate counts only if the field shows it exactly as typed. One that was cut,
        // reformatted or refused leads on to the next.
        if (typeOver(field, c) == c)
            return c;
    }
    // No candidate was kept: the text from the start is typed back over what the attempts left,
    // and the empty result says that nothing was changed.
    typeOver(field, shown);
    return {};
}

void focusOn(const Field& field)
{
    if (!field.widget)
        return;
    // An open editor keeps the focus. Moving it to the grid would make Qt's standard delegate
    // commit the text and close the editor.
    if (QWidget* editor = openEditor(field)) {
        editor->setFocus(Qt::OtherFocusReason);
        return;
    }
    field.widget->setFocus(Qt::OtherFocusReason);
}

bool hasFocus(const Field& field)
{
    QWidget* focus = QApplication::focusWidget();
    // The focus may lie on a widget inside the field's, as with a grid whose cell editor is open.
    return focus && field.widget && (focus == field.widget || field.widget->isAncestorOf(focus));
}

Snapshot snapshot(QWidget* view)
{
    Snapshot shots;
    Names names;
    for (QWidget* w : view->findChildren<QWidget*>()) {
        // Disabled widgets are kept, unlike in editableFields(), because a greyed field can still
        // show a value. The two count their names over different widgets, so a "#2" need not mean
        // the same widget in both.
        if (!shownOnPage(w, view) || partOfBox(w, view))
            continue;
        Shown s;
        s.enabled = w->isEnabled();
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            // The text in an open editor is left out; the grid's cell is recorded below with what
            // the model displays.
            if (cellEditorOf(w))
                continue;
            s.text = line->text();
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
            s.text = spin->text();
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            s.cls = combo->isEditable() ? Shown::Class::Text : Shown::Class::Choice;
            s.text = combo->currentText();
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            s.cls = Shown::Class::Mark;
            s.text = check->checkState() == Qt::PartiallyChecked ? QStringLiteral("half")
                     : check->isChecked()                         ? QStringLiteral("on")
                                                                  : QStringLiteral("off");
        } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            s.cls = Shown::Class::Option;
            s.text = radio->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
        } else if (auto* slider = qobject_cast<QAbstractSlider*>(w)) {
            // A scroll bar is a QAbstractSlider too, but its value is a scroll position.
            if (qobject_cast<QScrollBar*>(w))
                continue;
            s.cls = Shown::Class::Mark;
            s.text = QString::number(slider->value());
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty())
                continue;
            s.cls = Shown::Class::Label;
            s.text = label->text();
        } else if (isGrid(w)) {
            auto* grid = static_cast<QAbstractItemView*>(w);
            const QAbstractItemModel* model = grid->model();
            if (!model)
                continue;
            // The grid takes its name once, and its cells add their row and column to it:
            // "grdValues cell 0,2".
            const QString name = names.unique(controlName(w, view));
            for (int r = 0; r < std::min(model->rowCount(), kGridRows); ++r) {
                for (int c = 0; c < std::min(model->columnCount(), kGridColumns); ++c) {
                    const QModelIndex i = model->index(r, c);
                    Shown cell;
                    // A cell counts as enabled only when both the grid and the item are.
                    cell.enabled = s.enabled && (model->flags(i) & Qt::ItemIsEnabled);
                    cell.cls = (model->flags(i) & Qt::ItemIsEditable) ? Shown::Class::Text : Shown::Class::Label;
                    cell.text = i.data(Qt::DisplayRole).toString();
                    shots.insert(name + QStringLiteral(" cell %1,%2").arg(r).arg(c), cell);
                }
            }
            continue;
        } else {
            continue;
        }
        shots.insert(names.unique(controlName(w, view)), s);
    }
    return shots;
}

QStringList shownAsRead(const Snapshot& unread, const Snapshot& read)
{
    QStringList out;
    for (auto it = unread.cbegin(); it != unread.cend(); ++it) {
        const auto r = read.constFind(it.key());
        // A widget that is missing from the second snapshot has nothing to be compared with and is
        // passed over.
        if (r == read.cend())
            continue;
        const Shown& u = it.value();
        const QString& was = r.value().text;
        bool shows = false;
        switch (u.cls) {
        // A text that equals the one shown after the read is not reported, as it cannot be told
        // from a default. That is why the station's values should differ from the defaults when
        // the second snapshot is taken.
        case Shown::Class::Text: shows = !blank(u.text) && u.text != was; break;
        case Shown::Class::Choice: shows = u.text != was && !blank(u.text); break;
        case Shown::Class::Option:
            // Greyed for want of a read, an option shows no choice: the one ticked would be a default.
            shows = u.text == QLatin1String("on") && (u.text != was || (!u.enabled && r.value().enabled));
            break;
        // A half-ticked box stands for "not known" and a greyed mark for "not available", so
        // neither is reported.
        case Shown::Class::Mark: shows = u.enabled && u.text != was && u.text != QLatin1String("half"); break;
        // A label is reported when just its numbers differ: "Slot 0: Project A" against "Slot 1:
        // Project A". Other words, as in a changed status message, or a text without a digit are
        // not taken for a value.
        case Shown::Class::Label: shows = u.text != was && hasDigit(u.text) && shape(u.text) == shape(was); break;
        }
        if (shows)
            out << QStringLiteral("%1 shows \"%2\"%3 (read, it shows \"%4\")")
                       .arg(it.key(), u.text, u.enabled ? QString() : QStringLiteral(", greyed"), was);
    }
    return out;
}

} // namespace tvk::test::walk
