/*
 * Lays out a fixed-size modal dialog and drives ResourceReport from it. Loading reads the previous
 * report, hands the names found in it to the row builder, shows the rows in pairs of labels and
 * generates a new report text from them. m_text carries the current text between these steps:
 * generating and refreshing replace it, and saving writes it rather than the contents of the
 * hidden box. The file is saved only from cmdXMLschreiben_Click.
 */
#include "app/shell/frmVersionsNummer.h"

#include <QDir>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include "app/core/modHighlight.h"
#include "interfaces/Language.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Twips.h"
#include "platform/registry/RegAccess.h"

namespace tvk::app {

namespace {

// The design, in twips.
constexpr int kVersionsWidth = 8250;
constexpr int kVersionsHeight = 5010;
constexpr int kFirstRowTop = 240;
constexpr int kRowStep = 300;
// Rows 0 to 10 fill the left pair of columns, and row 11 starts the right pair at the top again.
// The last row of a full column ends at 240 + 10 * 300 + 255 = 3495, just above the buttons at
// 3720.
constexpr int kRowsPerColumn = 11;
constexpr int kLabelHeight = 255;
constexpr int kNameWidth = 1995;
constexpr int kVersionWidth = 1650;
constexpr int kLeftNames = 120, kLeftVersions = 2160, kRightNames = 4080, kRightVersions = 6120;

bool englishThread()
{
    // Should the call leave these values unchanged, primary stays German and the German captions
    // are kept.
    int32_t primary = lang::German;
    int32_t sub = 1;
    LanguageHelper().GetThreadLanguage(primary, sub);
    return lang::isEnglish(primary);
}

} // namespace

frmVersionsNummer::frmVersionsNummer(QWidget* parent, ResourceReport::Folders folders, QString reportPath)
    : QDialog(parent), m_folders(std::move(folders)), m_reportPath(std::move(reportPath))
{
    using forms::makeControl;
    setObjectName(QStringLiteral("frmVersionsNummer"));
    setWindowTitle(QStringLiteral("Resource Report"));
    setModal(true);
    setFixedSize(forms::twipsSize(kVersionsWidth, kVersionsHeight));

    lblTarvikVersionInformation =
        makeControl<QLabel>(this, QStringLiteral("lblTarvikVersionInformation"), 120, 120, 7995, 375);
    lblTarvikVersionInformation->setText(QStringLiteral("Resource Report"));
    QFont title = lblTarvikVersionInformation->font();
    title.setPointSize(12);
    title.setBold(true);
    lblTarvikVersionInformation->setFont(title);

    Frame1 = makeControl<QGroupBox>(this, QStringLiteral("Frame1"), 120, 600, 7995, 4290);
    for (int i = 0; i < ResourceReport::kFixedRows; ++i) {
        const bool left = i < kRowsPerColumn;
        // Index 13, for example, gives 240 + (13 - 11) * 300 = 840 in the right columns. Two
        // columns hold 22 rows; a 23rd would run into the buttons.
        const int top = kFirstRowTop + (left ? i : i - kRowsPerColumn) * kRowStep;
        lblFilename[i] = makeControl<QLabel>(Frame1, forms::controlName(QStringLiteral("lblFilename"), i),
                                             left ? kLeftNames : kRightNames, top, kNameWidth, kLabelHeight);
        lblVersionsNummer[i] =
            makeControl<QLabel>(Frame1, forms::controlName(QStringLiteral("lblVersionsNummer"), i),
                                left ? kLeftVersions : kRightVersions, top, kVersionWidth, kLabelHeight);
    }
    cmdXMLschreiben = makeControl<QPushButton>(Frame1, QStringLiteral("cmdXMLschreiben"), 1320, 3720, 2400, 375);
    cmdXMLschreiben->setText(QStringLiteral("XML Datei Speichern"));
    cmdExit = makeControl<QPushButton>(Frame1, QStringLiteral("cmdExit"), 4320, 3720, 2400, 375);
    cmdExit->setText(QStringLiteral("&Beenden"));
    // Placed below the dialog's visible area, as designed.
    cmdXMLlesen = makeControl<QPushButton>(this, QStringLiteral("cmdXMLlesen"), 120, 10560, 1215, 375);
    cmdXMLlesen->setText(QStringLiteral("Refresh"));
    richtxtXMLschreiben = makeControl<QTextEdit>(this, QStringLiteral("richtxtXMLschreiben"), 120, 5400, 7995, 2000);
    richtxtXMLschreiben->setAcceptRichText(false);

    connect(cmdXMLschreiben, &QPushButton::clicked, this, [this] { cmdXMLschreiben_Click(); });
    connect(cmdXMLlesen, &QPushButton::clicked, this, [this] { cmdXMLlesen_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });

    // Comes last because loading writes into the labels, the text box and the buttons created
    // above.
    Form_Load();
}

// The order matters: the old report's names must be read before the rows are filled, and the new
// text is generated from those rows. That text then replaces the old one in m_text.
void frmVersionsNummer::Form_Load()
{
    richtxtXMLschreiben->hide();
    OpenAndVersionRefresh();
    fFillVersionList();
    XMLschreiben();
    if (englishThread())
        fSetEnglishCaptions();
}

void frmVersionsNummer::OpenAndVersionRefresh()
{
    m_text = ResourceReport::readReport(m_reportPath);
    richtxtXMLschreiben->setPlainText(m_text);
    m_previousNames = ResourceReport::VersionRefresh(m_text);
}

void frmVersionsNummer::fFillVersionList()
{
    // The loop below indexes without a check, so the builder has to return at least kFixedRows
    // rows. Further rows would get no label but would still be passed to the report text.
    m_rows = ResourceReport::fFillVersionList(m_previousNames, m_folders);
    for (int i = 0; i < ResourceReport::kFixedRows; ++i) {
        // The blank is only an indent in the label; m_rows keeps the bare text for the report.
        lblFilename[i]->setText(QLatin1Char(' ') + m_rows[i].fileName);
        lblVersionsNummer[i]->setText(QLatin1Char(' ') + m_rows[i].version);
    }
}

void frmVersionsNummer::XMLschreiben()
{
    modHighlight::fInitHighlight();
    m_text = ResourceReport::XMLschreiben(m_rows);
    richtxtXMLschreiben->setPlainText(m_text);
    // The box must hold the plain text first, since this call reads it back and inserts it again
    // in colour. The final 0 selects case-sensitive matching.
    modHighlight::fHighlightText(richtxtXMLschreiben, QStringLiteral("Verdana"), 10, 0);
}

QString frmVersionsNummer::reportText() const
{
    return m_text;
}

// The constructor sets German captions on these two buttons only; the other texts are English
// already.
void frmVersionsNummer::fSetEnglishCaptions()
{
    cmdXMLschreiben->setText(QStringLiteral("XML file save"));
    cmdExit->setText(QStringLiteral("Exit"));
}

void frmVersionsNummer::cmdXMLschreiben_Click()
{
    QString error;
    if (!ResourceReport::saveReport(m_reportPath, reportText(), &error)) {
        const QString text = englishThread()
            ? QStringLiteral("The report %1 cannot be saved: %2")
            : QStringLiteral("Der Bericht %1 kann nicht gespeichert werden: %2");
        // The two-argument arg() fills both places in one pass, so a "%2" inside the path is not
        // taken for a placeholder.
        forms::MsgBox::show(this, text.arg(QDir::toNativeSeparators(m_reportPath), error), windowTitle(),
                            forms::MsgBox::Icon::Exclamation);
    }
}

void frmVersionsNummer::cmdXMLlesen_Click()
{
    // The saved text comes back into the report box; the labels and versions stay.
    OpenAndVersionRefresh();
}

void frmVersionsNummer::cmdExit_Click()
{
    close();
}

} // namespace tvk::app
