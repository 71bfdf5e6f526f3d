/*
 * Builds and drives the surface on which PLC variables are listed, named, added by hand and turned
 * into a declaration text. The grid is the working data: rows() copies its cells out for the
 * rules, and setCell brings results back. When rows are loaded, added, deleted or edited,
 * tableChanged renews the duplicate report and the marks on unknown types. A change of tab or the
 * generate button names the rows and rewrites the declaration text, which the save buttons then
 * write to a file as it stands in the field.
 */
#include "views/plcvars/clsListSPSVariables.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "interfaces/HostedControl.h"
#include "interfaces/RegAccess.h"
#include "interfaces/ViewContract.h"
#include "platform/forms/FileDialogs.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Twips.h"
#include "platform/paths/AppPaths.h"
#include "platform/registry/RegAccess.h"
#include "platform/xml/Xml.h"
#include "views/plcvars/cPopupMenu.h"
#include "views/plcvars/grid/VariableGrid.h"
#include "views/plcvars/rules/DeclarationFile.h"
#include "views/plcvars/rules/StationWalk.h"

namespace tvk::plcvars {

namespace {

const QString kCommonKey = QStringLiteral("Software\\Halvren\\Tarvik_v4\\Common");

// The texts of one control, found by its object name: named() sets the German one when the control
// is made, fSetCaptions either one later. The name here must match the object name exactly, or the
// control keeps no caption from this table.
struct Caption {
    const char* control;
    const char* german;   // the form's own caption
    const char* english;  // nullptr: the same in both languages
};

// Captions of the surface; German is set when the surface is made, English for language 1.
const Caption kCaptions[] = {
    {"lblTitle", "SPS Deklarations-Generator", "PLC Declaration-Generator"},
    {"cmdCancel", "&Abbrechen", "Cancel"},
    {"lblZeile", "Zeile:", "Row: "},
    {"lblSpalte", "Spalte:", "Column: "},
    {"lblReport", "Report:", nullptr},
    {"cmdAutoVar", "Automatisch Variablen vergeben", "Set Automatical Variables"},
    {"frmAddGlobalVar", "Globale Variable hinzuf\xc3\xbcgen", "Add Global Variable"},
    {"lblBusterminal", "Busklemme", "Busterminal"},
    {"lblChannel", "Kanal", "Channel"},
    {"frmChanneltype", "Kanalart", "Channeltype"},
    {"optOutput", "Ausgang", "Output"},
    {"optInput", "Eingang", "Input"},
    {"optMemory", "Merker", "Memory"},
    {"lblBitsize", "Bitl\xc3\xa4nge", "Bitsize"},
    {"lblAddress", "Adresse", "Address"},
    {"lblVarName", "Variablename", "Variabelname"},
    {"lblComment", "Kommentar", "Comment"},
    {"lblOptional_0", "(optional)", nullptr},
    {"lblOptional_1", "(optional)", nullptr},
    {"lblOptional_2", "(optional)", nullptr},
    {"cmdAdd", "Hinzuf\xc3\xbcgen", "Add"},
    {"cmdSaveRTF", "RTF speichern", "Save RTF"},
    {"cmdEXP", "EXP speichern", "Save EXP"},
    {"cmdMakeGlobaleVariables", "Globale Variablen erstellen", "Generate Global Variables"},
};

// Indexed by tab position, so both title lists must keep the order in which fCreateSurface adds
// the tabs, and a further tab needs a further title in each.
const char* const kTabGerman[] = {"Tabelle der Globalen Variablen", "Globale Variablen hinzuf\xc3\xbcgen",
                                  "Globale Variablen generieren"};
const char* const kTabEnglish[] = {"Table of Global Variables", "Add Global Variables", "Generate Global Variables"};

const char* const kLoadFailedTitle = "SPS Deklarations-Generator - PLC Declaration-Generator";
// The literal is split after \x9f because a hex escape runs on over every hex digit that follows,
// and the "d" of the next word is one. The bytes are UTF-8, so the text has to pass through
// fromUtf8.
const char* const kLoadFailedText = "Die Daten aus der Proze\xc3\x9f" "datenberechnung k\xc3\xb6nnen nicht verwendet werden. "
                                    "The data of the mapping report can't be used.";


// Puts a caption where the kind of widget shows it. QAbstractButton covers push buttons and radio
// buttons alike; a widget of another kind, such as a line edit, is left as it is.
void setText(QWidget* w, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(text);
    else if (auto* box = qobject_cast<QGroupBox*>(w))
        box->setTitle(text);
}

// Makes a control as a child of parent, which owns it, and gives it the object name by which
// fSetCaptions and cmdAdd_Click look controls up again. A name that is not in kCaptions, such as
// lblZeile2 or the text fields, simply starts without a caption.
template <class T>
T* named(QWidget* parent, const char* name)
{
    T* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    for (const Caption& c : kCaptions) {
        if (qstrcmp(c.control, name) == 0)
            setText(w, QString::fromUtf8(c.german));
    }
    return w;
}

} // namespace

clsListSPSVariables::clsListSPSVariables(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("clsListSPSVariables"));
    setProperty(kNoRefreshDataProperty, true);
    // The surface has to come first: the captions, the rows and the report below are all written
    // into controls it makes.
    fCreateSurface();
    // The language is needed before the station file is read, because the rows and the type marks
    // are made with it, and fSetCaptions loads the texts that the duplicate report uses.
    m_language = readLanguage();
    fSetCaptions(m_language);

    m_document = std::make_unique<xml::Document>();
    if (m_document->load(stationFile())) {
        fReadXML(*m_document);
    } else {
        forms::MsgBox::show(this, QString::fromUtf8(kLoadFailedText), QString::fromUtf8(kLoadFailedTitle),
                            forms::MsgBox::Icon::Exclamation, forms::MsgBox::Buttons::Ok);
        // Nothing was read: the grid holds no row, so that no empty row is named or declared.
        m_grid->setRowCount(0);
        tableChanged();
    }
}

// Defaulted in this file, where the full type of the document held by m_document is known.
clsListSPSVariables::~clsListSPSVariables() = default;

QString clsListSPSVariables::stationFile()
{
    return paths::userDataFile(QStringLiteral("test2b.xml"));
}

// Gives German when the value does not exist. Otherwise the value is tried as four bytes first,
// and its text counts only when that fails.
int clsListSPSVariables::readLanguage()
{
    RegAccess reg;
    const QString name = QStringLiteral("Language");
    QString text;
    if (!reg.ReadRegString(HKEY_CURRENT_USER, kCommonKey, name, text))
        return kGerman;
    // A DWORD value reads as a string and as its four bytes; a string value only as a string.
    QByteArray bytes;
    if (reg.ReadRegBinary(HKEY_CURRENT_USER, kCommonKey, name, bytes) && bytes.size() == 4) {
        uint32_t value = 0;
        // The lowest byte is stored first, so the loop starts at the last one: 07 04 00 00 becomes
        // 0x0407, which is 1031. The cast to uint8_t keeps a byte of 0x80 or more from being
        // sign-extended over the upper bits.
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<uint8_t>(bytes[i]);
        return languageOfDWord(value);
    }
    return languageOfText(text);
}

// Makes the controls of all three tabs and connects them at the end. Most members set here are
// used elsewhere without a null test, so this must run before any other method of the view.
void clsListSPSVariables::fCreateSurface()
{
    auto* outer = new QVBoxLayout(this);
    m_title = named<QLabel>(this, "lblTitle");
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    m_title->setFont(titleFont);
    outer->addWidget(m_title);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    outer->addWidget(m_tabs, 1);

    // Tab 0: the grid, the position labels, the report.
    auto* table = new QWidget;
    table->setObjectName(QStringLiteral("tabTable"));
    auto* tableLayout = new QVBoxLayout(table);
    m_grid = new VariableGrid(table);
    m_grid->setObjectName(QStringLiteral("gridChannels"));
    m_grid->setColumnCount(ColumnCount);
    for (int c = 0; c < ColumnCount; ++c)
        m_grid->setColumnWidth(c, forms::twipsToPixels(columnWidthTwips(c)));
    m_grid->verticalHeader()->setVisible(false);
    // The grid asks for the room its rows and columns take, so that its window opens showing them
    // (as far as the main window has room).
    m_grid->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    tableLayout->addWidget(m_grid, 1);
    auto* positionRow = new QHBoxLayout;
    positionRow->addWidget(named<QLabel>(table, "lblZeile"));
    m_rowValue = named<QLabel>(table, "lblZeile2");
    m_rowValue->setMinimumWidth(forms::twipsToPixels(600));
    positionRow->addWidget(m_rowValue);
    positionRow->addWidget(named<QLabel>(table, "lblSpalte"));
    m_columnValue = named<QLabel>(table, "lblSpalte2");
    m_columnValue->setMinimumWidth(forms::twipsToPixels(600));
    positionRow->addWidget(m_columnValue);
    positionRow->addStretch(1);
    auto* autoVar = named<QPushButton>(table, "cmdAutoVar");
    positionRow->addWidget(autoVar);
    tableLayout->addLayout(positionRow);
    tableLayout->addWidget(named<QLabel>(table, "lblReport"));
    m_logger = named<QPlainTextEdit>(table, "txtLogger");
    m_logger->setReadOnly(true);
    m_logger->setMaximumHeight(forms::twipsToPixels(1000));
    tableLayout->addWidget(m_logger);
    // The tab is added without a title; fSetCaptions fills it in by position.
    m_tabs->addTab(table, QString());

    // Tab 1: the fields of a row added by hand.
    auto* add = new QWidget;
    add->setObjectName(QStringLiteral("tabAdd"));
    auto* addLayout = new QVBoxLayout(add);
    auto* frame = named<QGroupBox>(add, "frmAddGlobalVar");
    // This grid is the layout of the input fields, not the variable table m_grid.
    auto* grid = new QGridLayout(frame);
    // Qt's default tab order follows the order of creation: the six text fields come first, then
    // the radio buttons, then the Add button. Moving these lines changes the way the keyboard goes
    // through the form.
    m_busTerminal = named<QLineEdit>(frame, "txtBusterminal");
    m_channel = named<QLineEdit>(frame, "txtChannel");
    m_bitSize = named<QLineEdit>(frame, "txtBitsize");
    m_address = named<QLineEdit>(frame, "txtAddress");
    m_varName = named<QLineEdit>(frame, "txtVarName");
    m_comment = named<QLineEdit>(frame, "txtComment");
    grid->addWidget(named<QLabel>(frame, "lblBusterminal"), 0, 0);
    grid->addWidget(named<QLabel>(frame, "lblChannel"), 0, 1);
    grid->addWidget(named<QLabel>(frame, "frmChanneltype"), 0, 2);
    grid->addWidget(named<QLabel>(frame, "lblBitsize"), 0, 3);
    grid->addWidget(named<QLabel>(frame, "lblAddress"), 0, 4);
    grid->addWidget(named<QLabel>(frame, "lblVarName"), 0, 5);
    grid->addWidget(m_busTerminal, 1, 0);
    grid->addWidget(m_channel, 1, 1);
    auto* options = new QVBoxLayout;
    m_optOutput = named<QRadioButton>(frame, "optOutput");
    m_optInput = named<QRadioButton>(frame, "optInput");
    m_optMemory = named<QRadioButton>(frame, "optMemory");
    // The group lets at most one of the three be checked. None is checked at the start, and
    // cmdAdd_Click then stores an empty kind.
    auto* kinds = new QButtonGroup(frame);
    for (QRadioButton* o : {m_optOutput, m_optInput, m_optMemory}) {
        options->addWidget(o);
        kinds->addButton(o);
    }
    // The options take layout rows 1 to 3 of column 2, beside fields that are one row high.
    grid->addLayout(options, 1, 2, 3, 1, Qt::AlignTop);
    grid->addWidget(m_bitSize, 1, 3);
    grid->addWidget(m_address, 1, 4);
    grid->addWidget(m_varName, 1, 5);
    grid->addWidget(named<QLabel>(frame, "lblOptional_0"), 2, 0, Qt::AlignTop);
    grid->addWidget(named<QLabel>(frame, "lblOptional_1"), 2, 1, Qt::AlignTop);
    grid->addWidget(named<QLabel>(frame, "lblComment"), 4, 0);
    grid->addWidget(m_comment, 5, 0, 1, 5);
    grid->addWidget(named<QLabel>(frame, "lblOptional_2"), 6, 0, Qt::AlignTop);
    auto* cmdAdd = named<QPushButton>(frame, "cmdAdd");
    grid->addWidget(cmdAdd, 6, 5, Qt::AlignRight);
    // Row 3 holds nothing but the end of the options' span; the minimum height keeps a gap above
    // the comment label in row 4.
    grid->setRowMinimumHeight(3, forms::twipsToPixels(120));
    // Spare width goes to column 5, so the name field grows with the window.
    grid->setColumnStretch(5, 1);
    addLayout->addWidget(frame);
    addLayout->addStretch(1);
    m_tabs->addTab(add, QString());

    // Tab 2: the declaration text and its buttons.
    auto* generate = new QWidget;
    generate->setObjectName(QStringLiteral("tabGenerate"));
    auto* generateLayout = new QVBoxLayout(generate);
    m_varList = named<QPlainTextEdit>(generate, "richtxtVarList");
    m_varList->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the save buttons; a declaration holds no typed tab characters.
    m_varList->setTabChangesFocus(true);
    // A tab stop is eight blanks wide, measured in the font set at this moment; a later change of
    // font would need it measured again.
    m_varList->setTabStopDistance(QFontMetricsF(m_varList->font()).horizontalAdvance(QLatin1Char(' ')) * 8);
    generateLayout->addWidget(m_varList, 1);
    auto* buttons = new QHBoxLayout;
    auto* saveRtf = named<QPushButton>(generate, "cmdSaveRTF");
    auto* saveExp = named<QPushButton>(generate, "cmdEXP");
    auto* make = named<QPushButton>(generate, "cmdMakeGlobaleVariables");
    buttons->addWidget(saveRtf);
    buttons->addWidget(saveExp);
    buttons->addStretch(1);
    buttons->addWidget(make);
    generateLayout->addLayout(buttons);
    m_tabs->addTab(generate, QString());

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto* cancel = named<QPushButton>(this, "cmdCancel");
    bottom->addWidget(cancel);
    outer->addLayout(bottom);

    // The grid starts with one empty row below its header.
    m_grid->setRowCount(1);

    // The connections come last because adding the first tab already emits currentChanged, which
    // would otherwise reach fMakeGlobalVariables before m_varList exists.
    connect(cancel, &QPushButton::clicked, this, &clsListSPSVariables::cmdCancel_Click);
    connect(autoVar, &QPushButton::clicked, this, &clsListSPSVariables::fAutoVariableGenerator);
    connect(make, &QPushButton::clicked, this, &clsListSPSVariables::fMakeGlobalVariables);
    // A change of tab is an action: the name being typed into a cell is taken before the names are
    // generated (the tab bar tells the click before it changes the tab).
    connect(m_tabs->tabBar(), &QTabBar::tabBarClicked, this, [this] { m_grid->takeOpenEditor(); });
    // The current tab also changes without a click on the bar, as from the context menu, so the
    // open editor is taken here again before the names are generated.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        m_grid->takeOpenEditor();
        fMakeGlobalVariables();
    });
    connect(cmdAdd, &QPushButton::clicked, this, &clsListSPSVariables::cmdAdd_Click);
    connect(saveRtf, &QPushButton::clicked, this, &clsListSPSVariables::fSaveRTF);
    connect(saveExp, &QPushButton::clicked, this, &clsListSPSVariables::fSaveEXP);
    // A click on a cell copies its row to the fields of the add tab, where it can serve as the
    // pattern for a new row.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row) { GetGlobalVar(row); });
    connect(m_grid, &VariableGrid::pointerCell, this, &clsListSPSVariables::setPositionLabels);
    connect(m_grid, &VariableGrid::editorOpened, this, &clsListSPSVariables::setPositionLabels);
    connect(m_grid, &VariableGrid::editorOpenedByKey, this, &clsListSPSVariables::tableChanged);
    // Only edits made in the grid come through this signal; code that writes cells by setCell has
    // to call tableChanged itself.
    connect(m_grid, &VariableGrid::editConfirmed, this, &clsListSPSVariables::tableChanged);
    connect(m_grid, &VariableGrid::rightReleased, this, &clsListSPSVariables::showContextMenu);
}

// Sets the texts in two stages: the message texts and column headers for whatever language is
// given, then the captions of controls and tabs for a known language only.
void clsListSPSVariables::fSetCaptions(int language)
{
    m_texts = textsFor(language);
    QStringList headers;   // German for any language but English
    for (int c = 0; c < ColumnCount; ++c)
        headers << columnHeader(c, language);
    m_grid->setHorizontalHeaderLabels(headers);
    // For an unknown language the controls keep the German captions that named() gave them.
    if (!isKnownLanguage(language))
        return;
    const bool english = language == kEnglish;
    for (const Caption& c : kCaptions) {
        // The search goes through all levels of children, so controls inside the tabs are found
        // too; an entry without a matching widget is skipped.
        if (QWidget* w = findChild<QWidget*>(QLatin1String(c.control)))
            setText(w, QString::fromUtf8(english && c.english ? c.english : c.german));
    }
    for (int t = 0; t < m_tabs->count(); ++t)
        m_tabs->setTabText(t, QString::fromUtf8(english ? kTabEnglish[t] : kTabGerman[t]));
}

// Replaces the grid's rows with those read from the station document. No names are generated here;
// that waits for a button or a change of tab.
bool clsListSPSVariables::fReadXML(const xml::Document& document)
{
    setRows(readStationRows(document, m_language));
    tableChanged();
    return true;
}

// Copies the grid into plain rows with the same indices, so that row r of the copy can be written
// back to row r of the grid, as fAutoVariableGenerator does. Text still being typed in an open
// cell editor is not part of it.
PlcRows clsListSPSVariables::rows() const
{
    PlcRows out(static_cast<size_t>(m_grid->rowCount()));
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        for (int c = 0; c < ColumnCount; ++c)
            out[static_cast<size_t>(r)][static_cast<size_t>(c)] = cell(r, c);
    }
    return out;
}

void clsListSPSVariables::setRows(const PlcRows& rows)
{
    // Going down to no rows first deletes the old items, so no former text, tooltip or background
    // carries over into the new rows.
    m_grid->setRowCount(0);
    m_grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < ColumnCount; ++c)
            setCell(r, c, rows[static_cast<size_t>(r)][static_cast<size_t>(c)]);
    }
    // Only the marks are renewed here; the duplicate report follows when fReadXML calls
    // tableChanged.
    markUnknownTypes();
}

QString clsListSPSVariables::cell(int row, int column) const
{
    // A cell that was never written has no item and reads as empty text.
    const QTableWidgetItem* item = m_grid->item(row, column);
    return item ? item->text() : QString();
}

// An existing item is kept and only its text changes, so the mark of an unknown type stays on it
// until markUnknownTypes runs again. A new item belongs to the grid.
void clsListSPSVariables::setCell(int row, int column, const QString& text)
{
    if (QTableWidgetItem* item = m_grid->item(row, column))
        item->setText(text);
    else
        m_grid->setItem(row, column, new QTableWidgetItem(text));
}

// The report is built anew from all rows and replaces the former one, so findings do not pile up
// from edit to edit.
void clsListSPSVariables::fCheckDoubleVar()
{
    m_logger->setPlainText(duplicateReport(rows(), m_texts));
}

// Brings the report and the marks in line with the grid. As setCell does not call it, write all
// cells of a change first and call this once afterwards, as cmdAdd_Click does.
void clsListSPSVariables::tableChanged()
{
    fCheckDoubleVar();
    markUnknownTypes();
}

// Colours each type cell that the declaration cannot use and explains it in a tooltip. The tooltip
// also serves as the memory of the mark: empty means not marked, so nothing else may set a tooltip
// on these cells.
void clsListSPSVariables::markUnknownTypes()
{
    const QString tip = m_language == kEnglish
                            ? QStringLiteral("Unknown type: the row is declared as a comment (%1)")
                            : QStringLiteral("Unbekannter Typ: die Zeile steht als Kommentar in der Deklaration (%1)");
    const QString text = tip.arg(declarableTypesText(m_language));
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        // The mark sits on an item, so a type cell that has none yet gets an empty one.
        if (!m_grid->item(r, ColType))
            setCell(r, ColType, QString());
        QTableWidgetItem* item = m_grid->item(r, ColType);
        const bool unknown = !isDeclarableType(item->text());
        // Only a mark that changes is set: every change repaints, and the table may be long.
        if (item->toolTip().isEmpty() == unknown) {
            // Reached in two cases: an unknown type without a mark, which gets tooltip and colour,
            // and a known type that still has one, which loses both. The default brush gives the
            // cell its normal background back.
            item->setToolTip(unknown ? text : QString());
            item->setBackground(unknown ? QBrush(QColor(255, 214, 214)) : QBrush());
        }
    }
}

void clsListSPSVariables::setPositionLabels(int row, int column)
{
    // A negative index names no cell; the labels then keep the last position shown.
    if (row < 0 || column < 0)
        return;
    // The labels count from 1: the cell at row index 0 and column index 2 shows as 1 and 3.
    m_rowValue->setText(QString::number(row + 1));
    m_columnValue->setText(QString::number(column + 1));
}

// Lets generateNames work on a copy of the rows and takes over its names and comments only; a
// change to another column of the copy would be lost. The results go back by index, so the rows
// must keep their number and order in between.
void clsListSPSVariables::fAutoVariableGenerator()
{
    PlcRows all = rows();
    generateNames(all, m_language);
    for (int r = 0; r < static_cast<int>(all.size()); ++r) {
        for (int c : {ColName, ColComment}) {
            const QString& text = all[static_cast<size_t>(r)][static_cast<size_t>(c)];
            // Equal texts are skipped, which also spares making items for cells that are empty and
            // stay so.
            if (cell(r, c) != text)
                setCell(r, c, text);
        }
    }
}

// Rebuilds the whole declaration text. Whatever was typed into the field by hand is replaced, and
// since each change of tab runs this too, hand edits last only until the tab is left.
void clsListSPSVariables::fMakeGlobalVariables()
{
    // The names have to be in the grid first, because the declaration below is made from a fresh
    // copy of its rows.
    fAutoVariableGenerator();
    m_varList->setPlainText(QStringLiteral(" "));
    m_varList->setPlainText(declarationText(rows(), m_language));
}

// Fills the fields of the add tab from a row of the grid. The position column has no field there
// and is left out.
void clsListSPSVariables::GetGlobalVar(int row)
{
    if (row < 0 || row >= m_grid->rowCount())
        return;
    m_busTerminal->setText(cell(row, ColTerminal));
    m_channel->setText(cell(row, ColChannel));
    const QString kind = cell(row, ColKind);
    // The kind is compared with the fixed English words that cmdAdd_Click stores, not with the
    // translated captions of the radio buttons.
    if (kind == QLatin1String("Output"))
        m_optOutput->setChecked(true);
    else if (kind == QLatin1String("Input"))
        m_optInput->setChecked(true);
    else if (kind == QLatin1String("Memory"))
        m_optMemory->setChecked(true);
    m_bitSize->setText(cell(row, ColType));
    m_address->setText(cell(row, ColAddress));
    m_varName->setText(cell(row, ColName));
    m_comment->setText(cell(row, ColComment));
}

// Appends a row made from the fields of the add tab. Only the type is checked; the other fields
// are taken as typed. The fields keep their contents afterwards, so a similar row needs only a few
// changes.
void clsListSPSVariables::cmdAdd_Click()
{
    // A row the declaration has no type for is not added: the message names the field and what it takes.
    if (!isDeclarableType(m_bitSize->text())) {
        const bool english = m_language == kEnglish;
        // The message takes the field's name from its label, so it matches what the user sees in
        // the current language.
        const QString field = findChild<QLabel*>(QStringLiteral("lblBitsize"))->text();
        const QString text =
            english ? QStringLiteral("%1: \"%2\" is not a type the declaration knows; the field takes %3.\n"
                                     "The row was not added.")
                    : QStringLiteral("%1: \"%2\" ist kein Typ, den die Deklaration kennt; das Feld nimmt %3.\n"
                                     "Die Zeile wurde nicht hinzugef\u00fcgt.");
        // All three texts go in by one arg call, which replaces in a single pass; a %3 typed into
        // the field therefore stays as typed instead of being taken for a place marker.
        forms::MsgBox::show(this, text.arg(field, m_bitSize->text(), declarableTypesText(m_language)),
                            QString::fromUtf8(english ? "PLC Declaration-Generator" : "SPS Deklarations-Generator"),
                            forms::MsgBox::Icon::Exclamation, forms::MsgBox::Buttons::Ok);
        // With the rejected text selected, the next key typed replaces it.
        m_bitSize->setFocus();
        m_bitSize->selectAll();
        return;
    }
    // The old row count is the index of the new row: with 5 rows the new one gets index 5 and
    // stands sixth.
    const int r = m_grid->rowCount();
    m_grid->setRowCount(r + 1);
    setCell(r, ColPosition, QString());
    setCell(r, ColTerminal, m_busTerminal->text());
    setCell(r, ColChannel, m_channel->text());
    QString kind;
    if (m_optOutput->isChecked())
        kind = QStringLiteral("Output");
    else if (m_optInput->isChecked())
        kind = QStringLiteral("Input");
    else if (m_optMemory->isChecked())
        kind = QStringLiteral("Memory");
    // With no option checked the kind stays empty, and the row is added all the same.
    setCell(r, ColKind, kind);
    setCell(r, ColType, m_bitSize->text());
    setCell(r, ColAddress, m_address->text());
    setCell(r, ColName, m_varName->text());
    setCell(r, ColComment, m_comment->text());
    tableChanged();
}

// Removes the row at the end of the table, whichever cell is current or was clicked.
void clsListSPSVariables::deleteLastRow()
{
    if (m_grid->rowCount() == 0)
        return;   // the header stays
    m_grid->setRowCount(m_grid->rowCount() - 1);
    tableChanged();
}

void clsListSPSVariables::showContextMenu(const QPoint& globalPos)
{
    cPopupMenu menu;
    // The order of the entries fixes the numbers tested below. The separator takes number 3, so
    // deleting is 4, and a dismissed menu gives 0, which matches no branch. Inserting an entry
    // shifts the numbers after it.
    const int chosen = menu.Popup({m_texts.menuAdd, m_texts.menuGenerate, QStringLiteral("-"), m_texts.menuDelete},
                                  globalPos, this);
    // Switching the tab is all that is needed for the first two choices, because currentChanged
    // then takes the open editor and generates names and text.
    if (chosen == 1)
        m_tabs->setCurrentIndex(1);
    else if (chosen == 2)
        m_tabs->setCurrentIndex(2);
    else if (chosen == 4)
        deleteLastRow();
}

void clsListSPSVariables::fSaveRTF()
{
    save(QStringLiteral("Rich Text File (*.rtf)"), QStringLiteral("*.rtf"), QStringLiteral("rtf"));
}

void clsListSPSVariables::fSaveEXP()
{
    save(QStringLiteral("Gantrix PLC File (*.exp)"), QStringLiteral("*.exp"), QStringLiteral("exp"));
}

// The common part of both save buttons, which differ only in the filter, the initial name pattern
// and the suffix given here.
void clsListSPSVariables::save(const QString& filter, const QString& initialName, const QString& suffix)
{
    // The text is saved as it stands in the field, with edits made by hand. Nothing is generated
    // at this point; opening this tab has already done so.
    const QString text = m_varList->toPlainText();
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("CommonDialogRTF"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile allows the name of a file that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    // The suffix is added to a name typed without one: "vars" becomes "vars.exp" when saving EXP.
    dialog.setDefaultSuffix(suffix);
    forms::openInDialogFolder(dialog, initialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;   // cancelled: nothing is written
    const QString path = dialog.selectedFiles().constFirst();
    QString error;
    // A failure is reported with the path and the reason; the text stays in the field, so saving
    // can be tried again under another name.
    if (!writeDeclarationFile(path, text, &error)) {
        const bool english = m_language == kEnglish;
        forms::MsgBox::show(this,
                            (english ? QStringLiteral("The file cannot be written: ")
                                     : QStringLiteral("Die Datei kann nicht geschrieben werden: "))
                                + path + QLatin1Char('\n') + error,
                            QString::fromUtf8(english ? "PLC Declaration-Generator" : "SPS Deklarations-Generator"),
                            forms::MsgBox::Icon::Critical, forms::MsgBox::Buttons::Ok);
    }
}

void clsListSPSVariables::cmdCancel_Click()
{
    // The document is released before the request goes out. The emit stays last, so that nothing
    // here touches the view after the receiver has dealt with it.
    m_document.reset();
    emit ObjectEvent(QString::fromLatin1(kEventReqUnload), {});
}

} // namespace tvk::plcvars
