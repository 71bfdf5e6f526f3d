/*
 * Lays out the about box at fixed positions, fills it from the string table and looks up the
 * desktop's system information program. The constructor creates every control before it calls
 * Form_Load, which writes into them. The path found there is kept in m_systemInfo: it decides
 * whether the system button shows, and a click starts that same path without a new search.
 */
#include "app/shell/frmAbout.h"

#include <QFrame>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

#include "app/core/AppStrings.h"
#include "app/shell/ProgramVersion.h"
#include "app/shell/frmVersionsNummer.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/LineBreak.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Twips.h"

namespace tvk::app {

namespace {

// The controls are placed to this size: Frame1 takes 120 + 6240 and leaves 120 at the right, and
// the disclaimer ends at 2580 + 1380 = 3960, 120 above the bottom edge. A change here needs the
// positions below changed too.
constexpr int kAboutWidth = 6480;   // twips
constexpr int kAboutHeight = 4080;

// The description lines of the about box (string table ids).
constexpr int kDescriptionIds[] = {517, 518};

using forms::kCrLf;

// A label shows CR LF as one line break.
QString shown(QString text)
{
    return text.replace(kCrLf, QStringLiteral("\n"));
}

} // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent)
{
    using forms::makeControl;
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    setModal(true);
    setFixedSize(forms::twipsSize(kAboutWidth, kAboutHeight));
    // Set on the dialog before the controls exist, so that they inherit it; the title's bold font
    // is then a copy that keeps the family.
    QFont tahoma = font();
    tahoma.setFamily(QStringLiteral("Tahoma"));
    setFont(tahoma);

    Frame1 = makeControl<QFrame>(this, QStringLiteral("Frame1"), 120, 120, 6240, 2280);
    Frame1->setFrameShape(QFrame::NoFrame);
    lblTitle = makeControl<QLabel>(Frame1, QStringLiteral("lblTitle"), 120, 120, 6000, 600);
    // A placeholder, like the version and description texts: fFillAboutTexts replaces all three.
    // The disclaimer and the caption of cmdVersion are not replaced and stay as set here.
    lblTitle->setText(QStringLiteral("Application Title"));
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    lblVersion = makeControl<QLabel>(Frame1, QStringLiteral("lblVersion"), 120, 780, 6000, 255);
    lblVersion->setText(QStringLiteral("Version"));
    lblDescription = makeControl<QLabel>(Frame1, QStringLiteral("lblDescription"), 120, 1110, 6000, 1080);
    lblDescription->setText(QStringLiteral("App Description"));
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Line1 = makeControl<QFrame>(this, QStringLiteral("Line1"), 120, 2460, 6240, 30);
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);

    lblDisclaimer = makeControl<QLabel>(this, QStringLiteral("lblDisclaimer"), 240, 2580, 4320, 1380);
    lblDisclaimer->setWordWrap(true);
    lblDisclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDisclaimer->setText(QStringLiteral(
        "Warning: this program changes the settings of devices that may be running. Wrong settings can "
        "stop a machine or a plant; only qualified staff may change them."));

    cmdOK = makeControl<QPushButton>(this, QStringLiteral("cmdOK"), 4800, 2580, 1560, 375);
    cmdOK->setText(QStringLiteral("OK"));
    cmdOK->setDefault(true);
    // The buttons stand 450 apart (2580, 3030, 3480) without a layout, so hiding this one leaves
    // its place empty and the others stay put.
    cmdSysInfo = makeControl<QPushButton>(this, QStringLiteral("cmdSysInfo"), 4800, 3030, 1560, 375);
    cmdSysInfo->setText(QStringLiteral("&System..."));
    cmdVersion = makeControl<QPushButton>(this, QStringLiteral("cmdVersion"), 4800, 3480, 1560, 375);
    cmdVersion->setText(QStringLiteral("Resource Report"));

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdSysInfo, &QPushButton::clicked, this, [this] { cmdSysInfo_Click(); });
    connect(cmdVersion, &QPushButton::clicked, this, [this] { cmdVersion_Click(); });

    Form_Load();
}

const QStringList& frmAbout::systemInfoCandidates()
{
    static const QStringList list{QStringLiteral("hardinfo2"), QStringLiteral("hardinfo"),
                                  QStringLiteral("kinfocenter")};
    return list;
}

QString frmAbout::findSystemInfoProgram()
{
    // The order of the list decides: a later name is looked up only when the earlier ones gave an
    // empty path.
    for (const QString& name : systemInfoCandidates()) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

void frmAbout::Form_Load()
{
    m_systemInfo = findSystemInfoProgram();
    cmdSysInfo->setVisible(!m_systemInfo.isEmpty());
    fFillAboutTexts();
}

void frmAbout::fFillAboutTexts()
{
    cmdOK->setText(appString(500));
    cmdSysInfo->setText(appString(720));
    setWindowTitle(appString(6));
    // Reads back the title set just before and puts string 516 in front, so the two calls cannot
    // change places.
    setWindowTitle(appString(516) + QLatin1Char(' ') + windowTitle());
    lblVersion->setText(versionCaption());
    // Trimming drops the closing line break, and also the one between the strings when string 0 is
    // empty.
    lblTitle->setText(shown(appString(6) + kCrLf + appString(0) + kCrLf).trimmed());
    QStringList lines;
    for (int id : kDescriptionIds)
        lines << appString(id);
    lblDescription->setText(lines.join(QLatin1Char('\n')));
}

void frmAbout::cmdOK_Click()
{
    accept();
}

void frmAbout::cmdSysInfo_Click()
{
    fStartSystemInfo();
}

void frmAbout::fStartSystemInfo()
{
    // Only the program found on the PATH when the box opened; it runs on its own, not waited for.
    if (m_systemInfo.isEmpty() || !QProcess::startDetached(m_systemInfo, {}))
        forms::MsgBox::show(this, QStringLiteral("System Information Is Unavailable At This Time"), QString(),
                            forms::MsgBox::Icon::Information);
}

void frmAbout::cmdVersion_Click()
{
    // Lives on the stack: exec returns once the report is closed, and the report is destroyed
    // before its parent, this box.
    frmVersionsNummer report(this);
    report.exec();
}

} // namespace tvk::app
