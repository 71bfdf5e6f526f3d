#include "views/term/serialcomm/clsQT8180.h"

#include <algorithm>
#include <span>
#include <vector>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>

#include "interfaces/DeviceFamily.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/Hourglass.h"
#include "platform/wait/Wait.h"
#include "viewkit/RegisterEntry.h"
#include "views/term/serialcomm/PageHandshake.h"
#include "views/term/serialcomm/UltimaRegisters.h"

namespace tvk::term {

namespace {

constexpr int kRegStatus = 6;
constexpr int kFirstPageRegister = 32;
constexpr int kPageRegisters = 30;
// The terminal needs this long after the page change before it takes the page's registers.
constexpr int kBeforePageWriteMs = 200;
// The button column: the pattern's button width and its margins; as high as the frame's top and
// the Cancel button below it.
constexpr int kButtonColumnTwips = 1215 + 240;
constexpr int kButtonColumnHeightTwips = 1275 + 555 + 375 + 120;

// Waits while the window keeps painting; the user's input waits until the device access is done.
void waitMs(int milliseconds)
{
    wait::pumpFor(milliseconds, QEventLoop::ExcludeUserInputEvents);
}

} // namespace

clsQT8180::clsQT8180(QWidget* parent) : TermViewBase(Generation::Second, parent)
{
    // The register grid's columns grow where their texts need it; the frames around it grow along,
    // so that the whole grid shows beside its scroll bar.
    m_grid = new UltimaRegisters;
    const int scrollBar =
        style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int grow = std::max(0, forms::pixelsToTwips(m_grid->width() + scrollBar) - 12000);

    QGroupBox* frame0 = buildForm(12600 + grow, 6600);
    auto* tabs = forms::makeControl<QTabWidget>(frame0, QStringLiteral("SSTab1"), 120, 180, 12360 + grow, 6300);
    QWidget* pages[3];
    const char* captions[] = {"TeSys Register", "TeSys Exception-Liste", "TBD"};
    for (int t = 0; t < 3; ++t) {
        pages[t] = new QWidget;
        pages[t]->setObjectName(QStringLiteral("SSTab1Page%1").arg(t));
        tabs->addTab(pages[t], QLatin1String(captions[t]));
    }
    auto* frame1 = forms::makeControl<QGroupBox>(pages[0], QStringLiteral("Frame1"), 120, 60, 12000 + grow, 615);
    addLabel(frame1, QStringLiteral("lblPage"), QStringLiteral("TeSys register page:"), 120, 240, 2400);
    addField(frame1, QStringLiteral("editReg4"), 2640, 210, 1200);
    addSpin(frame1, QStringLiteral("upDownReg4"), 3840, 210);
    auto* read = forms::makeControl<QPushButton>(frame1, QStringLiteral("cmdRead"), 4440, 180, 1215, 345);
    read->setText(QStringLiteral("Read"));
    auto* write = forms::makeControl<QPushButton>(frame1, QStringLiteral("cmdWrite"), 5760, 180, 1215, 345);
    write->setText(QStringLiteral("Write"));
    connect(read, &QPushButton::clicked, this, [this] { cmdRead_Click(); });
    connect(write, &QPushButton::clicked, this, [this] { cmdWrite_Click(); });

    auto* scroll =
        forms::makeControl<QScrollArea>(pages[0], QStringLiteral("ScrolledWindow2"), 120, 780, 12000 + grow, 5040);
    scroll->setWidget(m_grid);
    connect(m_grid, &UltimaRegisters::gotFocus, this, [this] { UltimaRegisters1_GotFocus(); });
    forms::makeControl<QListWidget>(pages[1], QStringLiteral("ListView1"), 120, 120, 12000 + grow, 5600);

    // The view writes with its Write button; the pattern's Apply button stays hidden and does the same.
    auto* apply = findChild<QPushButton*>(QStringLiteral("cmdApply"));
    if (apply) {
        apply->disconnect(this);
        connect(apply, &QPushButton::clicked, this, [this] { cmdWrite_Click(); });
    }
    // The buttons move from beside the frame into the column, at the heights they had there.
    m_buttonColumn.emplace(this, kButtonColumnTwips, kButtonColumnHeightTwips);
    for (QPushButton* b : {apply, findChild<QPushButton*>(QStringLiteral("cmdCancel"))}) {
        if (!b)
            continue;
        const QPoint at = b->pos();
        b->setParent(m_buttonColumn->widget());
        b->move(forms::twipsToPixels(120), at.y());
        b->setVisible(b != apply);
    }
    UserControl_Initialize();
}

void clsQT8180::ResizeScrolledWindow()
{
    TermViewBase::ResizeScrolledWindow();
    if (!m_buttonColumn)
        return;
    m_buttonColumn->fitToTexts(kButtonColumnTwips - 240);
    m_buttonColumn->place(this, scrolledWindow());
}

void clsQT8180::InitControls()
{
    setRegisterWindow(kFirstPageRegister, kPageRegisters);
    bindSpin(QStringLiteral("upDownReg4"), QStringLiteral("editReg4"), 1, 0, 65535);
}

void clsQT8180::InitLanguage(int32_t languageId)
{
    m_grid->setLanguageId(languageId);
    if (!lang::isEnglish(languageId))
        return;
    if (auto* tabs = findChild<QTabWidget*>(QStringLiteral("SSTab1"))) {
        tabs->setTabText(0, QStringLiteral("TeSys registers"));
        tabs->setTabText(1, QStringLiteral("TeSys exception list"));
    }
}

std::optional<int32_t> clsQT8180::pageOfBox()
{
    // An emptied box is no entry: it shows the page again, which is taken.
    const auto page = wholeField(QStringLiteral("editReg4"), captionOf(QStringLiteral("lblPage")), 0, 65535);
    if (!page)
        return std::nullopt;
    return static_cast<int32_t>(*page);
}

bool clsQT8180::handshake(int channel, QStringList& problems)
{
    QString lastProblem;
    const PageHandshake shake(
        [&](int32_t& value) {
            lastProblem.clear();
            return deviceRead(channel, kRegStatus, 1, &value, lastProblem);
        },
        waitMs);
    if (shake.waitReady())
        return true;
    problems << (lastProblem.isEmpty()
                     ? pick(QStringLiteral("Kanal %1: Die Seite %2 wurde nicht bereit (R6 Bit 4)."),
                            QStringLiteral("Channel %1: page %2 did not become ready (R6 bit 4)."))
                           .arg(channel + 1)
                           .arg(cell(family::kRegPageSelect))
                     : lastProblem);
    return false;
}

bool clsQT8180::SetRegisterPage(int channel, int32_t page, QStringList& problems)
{
    forms::Hourglass hourglass;
    QString problem;
    if (deviceWrite(channel, family::kRegPageSelect, 1, &page, problem) != 0) {
        problems << problem;
        return false;
    }
    return handshake(channel, problems);
}

bool clsQT8180::GetRegisterPage(QStringList& problems)
{
    forms::Hourglass hourglass;
    QString problem;
    if (deviceRead(channel(), family::kRegPageSelect, 1, &cell(family::kRegPageSelect), problem) != 0) {
        problems << problem;
        return false;
    }
    showNumber(QStringLiteral("editReg4"), cell(family::kRegPageSelect) & 0xFFFF);
    return handshake(channel(), problems);
}

void clsQT8180::ReadRegisters()
{
    if (!isOnline() || position() == -1)
        return;
    QStringList problems;
    m_pageRead = false;
    if (GetRegisterPage(problems)) {
        forms::Hourglass hourglass;
        QString problem;
        if (deviceRead(channel(), kFirstPageRegister, kPageRegisters, &cell(kFirstPageRegister), problem) != 0)
            problems << problem;
        else
            m_pageRead = true;
    }
    report(problems);
}

void clsQT8180::WriteRegisters()
{
    if (!isOnline() || position() == -1)
        return;
    const std::vector<int> channels = channelsToWrite();
    // The grid's values belong to the page it shows.
    const int32_t page = cell(family::kRegPageSelect);
    const int32_t codeWord = writeCodeWord();
    const int32_t zero = 0;
    QStringList problems;
    for (int c : channels) {
        QString problem;
        if (deviceWrite(c, family::kRegCodeWord, 1, &codeWord, problem) != 0)
            problems << problem;
        if (SetRegisterPage(c, page, problems)) {
            waitMs(kBeforePageWriteMs);
            problem.clear();
            if (deviceWrite(c, kFirstPageRegister, kPageRegisters, &cell(kFirstPageRegister), problem) != 0)
                problems << problem;
        }
        problem.clear();
        if (deviceWrite(c, family::kRegCodeWord, 1, &zero, problem) != 0)
            problems << problem;
    }
    report(problems);
}

void clsQT8180::report(const QStringList& problems)
{
    if (!problems.isEmpty())
        tell(problems.join(u'\n'), true);
}

void clsQT8180::DataToView()
{
    // A page not read shows no values: what the image holds there is no register's.
    if (isOnline() && !m_pageRead) {
        m_grid->showNotRead(cell(family::kRegPageSelect), kPageRegisters);
        return;
    }
    m_grid->UltimaDataToView(cell(family::kRegPageSelect), std::span<const int32_t>(image().data(), image().size()),
                             kFirstPageRegister, kPageRegisters);
}

bool clsQT8180::ViewToData()
{
    return m_grid->ViewToUltlimaData(std::span<int32_t>(&cell(0), image().size()), kFirstPageRegister, kPageRegisters);
}

void clsQT8180::cmdRead_Click()
{
    if (!isOnline() || position() == -1)
        return;
    const auto page = pageOfBox();
    if (!page)
        return;
    QStringList problems;
    if (!SetRegisterPage(channel(), *page, problems)) {
        report(problems);
        return;
    }
    ReadRegisters();
    DataToView();
    noteShown();
}

void clsQT8180::cmdWrite_Click()
{
    // A page that was not read is not written over: it is read again.
    if (isOnline() && position() != -1 && !m_pageRead) {
        tell(pick(QStringLiteral("Die Register R%1..R%2 der Seite konnten nicht gelesen werden. Es wurde nichts "
                                 "geschrieben; die Seite wird neu gelesen."),
                  QStringLiteral("The registers R%1..R%2 of the page could not be read. Nothing was written; the "
                                 "page is read again."))
                 .arg(kFirstPageRegister)
                 .arg(kFirstPageRegister + kPageRegisters - 1),
             true);
        ReadRegisters();
        DataToView();
        noteShown();
        return;
    }
    // The grid is written into the page it shows. A page typed into the page box is taken too: one
    // that is no page, or another page than the grid's, is refused by name (its text and the focus
    // stay in the box) and nothing is written; Read shows that page first.
    const auto typed = pageOfBox();
    if (!typed)
        return;
    const int32_t shown = cell(family::kRegPageSelect) & 0xFFFF;
    if (*typed != shown) {
        refuseField(QStringLiteral("editReg4"),
                    captionedText(captionOf(QStringLiteral("lblPage")),
                                  pick(QStringLiteral("das Raster zeigt Seite %1, in die \"Write\" schreibt; Seite %2 zeigt "
                                                      "\"Read\". Es wurde nichts geschrieben."),
                                       QStringLiteral("the grid shows page %1, which \"Write\" writes into; \"Read\" shows "
                                                      "page %2. Nothing was written."))
                                      .arg(shown)
                                      .arg(*typed)));
        return;
    }
    showNumber(QStringLiteral("editReg4"), shown);
    if (!ViewToData())
        return;
    if (isOnline() && channelsToWrite().empty()) {
        tellChannelsUnknown();
        return;
    }
    WriteRegisters();
    ReadRegisters();
    DataToView();
    noteShown();
}

void clsQT8180::UltimaRegisters1_GotFocus()
{
    auto* box = findChild<QLineEdit*>(QStringLiteral("editReg4"));
    bool ok = false;
    const int shownInBox = box->text().trimmed().toInt(&ok);
    if (!ok || shownInBox != cell(family::kRegPageSelect))
        showNumber(QStringLiteral("editReg4"), cell(family::kRegPageSelect) & 0xFFFF);
}

} // namespace tvk::term
