#include "views/dali/main/configMain.h"

#include <algorithm>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>

#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/files/WholeFile.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/TextFit.h"
#include "platform/forms/Twips.h"
#include "views/dali/subviews/DaliWidgets.h"
#include "platform/paths/AppPaths.h"
#include "platform/registry/RegAccess.h"
#include "platform/wait/Wait.h"
#include "viewkit/ReportLine.h"
#include "viewkit/ScrolledWindow.h"
#include "viewkit/WriteProblem.h"
#include "views/dali/main/DaliIcons.h"
#include "views/dali/protocol/DaliStrings.h"
#include "views/dali/subviews/DaliSubView.h"
#include "views/dali/subviews/SubViews.h"

namespace tvk::dali {

using Icon = forms::MsgBox::Icon;

namespace {

constexpr int kChangeAddrColumnWidth = 800;   // twips: the address column of the address change list

QCheckBox* check(QWidget* parent, const char* name, int textId, bool on, int l, int t, int w, int h)
{
    auto* box = make<QCheckBox>(parent, name, l, t, w, h);
    box->setText(daliText(textId));
    box->setChecked(on);
    return box;
}

QPushButton* button(QWidget* parent, const char* name, int textId, int l, int t, int w, int h)
{
    auto* b = make<QPushButton>(parent, name, l, t, w, h);
    b->setText(daliText(textId));
    return b;
}

QComboBox* addressList(QWidget* parent, const char* name, bool mask, int l, int t, int w, int h)
{
    auto* cbo = make<QComboBox>(parent, name, l, t, w, h);
    for (int i = 0; i <= 63; ++i)
        cbo->addItem(QString::number(i));
    if (mask)
        cbo->addItem(QStringLiteral("255 (") + daliText(5092) + QLatin1Char(')'));
    return cbo;
}

QTimer* timer(QObject* parent, const char* name)
{
    auto* t = new QTimer(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setSingleShot(true);
    return t;
}

// The new-address column of the address-change list: the address, or "255 (MASK)".
QString newAddressText(int address)
{
    return address == 255 ? QStringLiteral("255 (") + daliText(5092) + QLatin1Char(')') : QString::number(address);
}

QString errorText(const QString& procedure, const std::exception& e)
{
    QString source;
    int32_t number = 0;
    if (const auto* c = dynamic_cast<const ComError*>(&e)) {
        source = QString::fromStdString(c->source());
        number = c->number();
    }
    return errorBoxText(procedure, QString::fromStdString(e.what()), source, number);
}

} // namespace

configMain::configMain(const DaliVariant& variant, QWidget* parent) : ViewBase(parent), m_variant(variant)
{
    readLanguage();
    setObjectName(variant.firmwareAddressing ? QStringLiteral("configQT6481") : QStringLiteral("configQT6401"));
    // Waits inside an exchange keep the window painted but take no clicks.
    m_link.setSleeper([](int ms) { wait::pumpFor(ms, QEventLoop::ExcludeUserInputEvents); });
    m_ctx.link = &m_link;
    m_ctx.devices = &m_devices;
    m_ctx.message = [this](const QString& text, const QString& title, Icon icon) { forms::MsgBox::show(this, text, title, icon); };

    ScrolledWindow* sw = createScrolledWindow();
    QWidget* c = sw->contents();
    buildHeader(c);
    auto* frame2 = make<CaptionFrame>(c, "Frame2", 120, 1440, 9135, 7335);
    tabMain = make<QTabWidget>(frame2, "tabMain", 120, 240, 8880, 6975);
    tabMain->addTab(buildDevicePage(), daliText(5000));
    tabMain->addTab(buildAddressingPage(), daliText(5001));
    tabMain->addTab(buildOptionsPage(), daliText(5070));
    tabMain->addTab(buildArchivePage(), daliText(5125));

    timerWatchdog = timer(this, "timerWatchdog");
    timerWatchdog->setInterval(500);
    timerScanDevices = timer(this, "timerScanDevices");
    timerPhySel = timer(this, "timerPhySel");
    timerRndAddr = timer(this, "timerRndAddr");
    timerRndAddrFirmware = timer(this, "timerRndAddrFirmware");
    timerChangeAddr = timer(this, "timerChangeAddr");
    connect(timerWatchdog, &QTimer::timeout, this, [this] { timerWatchdog_Timer(); });
    connect(timerScanDevices, &QTimer::timeout, this, [this] { timerScanDevices_Timer(); });
    connect(timerPhySel, &QTimer::timeout, this, [this] { timerPhySel_Timer(); });
    connect(timerRndAddr, &QTimer::timeout, this, [this] { timerRndAddr_Timer(); });
    connect(timerRndAddrFirmware, &QTimer::timeout, this, [this] { timerRndAddrFirmware_Timer(); });
    connect(timerChangeAddr, &QTimer::timeout, this, [this] { timerChangeAddr_Timer(); });

    m_ctx.rebuild = [this] { rebuildAll(); };
    m_ctx.changeFeedback = [this] { chkChangeAddrOpticalSelectionFeedback_Click(); };
    m_ctx.deviceFound = [this] { CreateTreeDevices(); };
    m_ctx.progress = [this](int value) { prgState->setValue(value); };
    CreateScenesView();
    CreateGroupsView();
    for (QTabWidget* tabs : {tabMain, tabAddressing, tabArchiv})
        placeOnTabPages(tabs);
    growInfoLabels();
    fitControlsToText();
    m_frame1 = c->findChild<QWidget*>(QStringLiteral("Frame1"));
    m_frame2 = frame2;
    m_tabMainWidth = tabMain->width();
    m_frame1Width = m_frame1->width();
    m_frame2Width = m_frame2->width();
    m_subViewSize = m_subViewArea->size();
    // Where German captions widened the tab control, the two frames follow it.
    fitSubViewArea();
    giveRoomWhenShort(sw, frame2);
    sw->ArrangeConstituentControls();
}

void configMain::giveRoomWhenShort(ScrolledWindow* sw, QWidget* frame2)
{
    // In a window shorter than the view the tree, the sub-view's area, the lists and the grids get
    // shorter (the sub-view scrolls inside its area), the tab controls and the frame around them
    // with them, and what stands below them rises: the scan button and its progress bar, the
    // status lines, the new-address list and the archive's options button stay in sight.
    constexpr int kLeastList = 1800;   // twips: a list's heading and a few rows
    constexpr int kLeastGrid = 2400;   // twips: the tab strip, the grid's heading and a few rows
    RoomGiving& room = sw->roomGiving();
    room.shrinks(frame2);
    room.shrinks(tabMain);
    room.shrinks(treeDevices, kLeastList);
    room.shrinks(m_subViewArea, kLeastList);
    room.shrinks(tabAddressing);
    room.shrinks(lstPhySelView, kLeastList);
    room.shrinks(lstRndAddrView, kLeastList);
    room.shrinks(lstChangeAddrView, kLeastList);
    room.shrinks(tabArchiv, kLeastGrid);
    for (QWidget* w : std::initializer_list<QWidget*>{
             cmdScanDevices, chkOpticalSelectionFeedback, prgState, lblPhySelStatus, lblRndAddrStatus,
             findChild<QWidget*>(QStringLiteral("lblChangeAddrNewAddress")), cboChangeAddrNewAddress,
             chkChangeAddrOpticalSelectionFeedback, lblChangeAddrStatus, cmdArchivOptions,
             chkArchivOpticalSelectionFeedback, prgArchiv})
        room.rises(w);
    room.setOnGiven([this] { fitSubViewArea(); });
}

void configMain::fitSubViewArea()
{
    const int bar = forms::twipsToPixels(ScrollLayout::Input{}.vbarWidth);
    int width = m_subViewSize.width();
    if (m_subView)
        width = std::max(width, m_subView->width() + (m_subView->height() > m_subViewArea->height() ? bar : 0));
    m_subViewArea->resize(width, m_subViewArea->height());
    const int margin = forms::twipsToPixels(120);
    tabMain->resize(std::max(m_tabMainWidth, m_subViewArea->geometry().right() + 1 + margin), tabMain->height());
    const int frames = tabMain->geometry().right() + 1 + margin;
    m_frame1->resize(std::max(m_frame1Width, frames), m_frame1->height());
    m_frame2->resize(std::max(m_frame2Width, frames), m_frame2->height());
}

configMain::~configMain()
{
    timerWatchdog->stop();
    SaveSettingsToRegistry();
}

void configMain::closeEvent(QCloseEvent* event)
{
    timerWatchdog->stop();
    ViewBase::closeEvent(event);
}

void configMain::buildHeader(QWidget* c)
{
    auto* frame1 = make<CaptionFrame>(c, "Frame1", 120, 120, 9135, 1215);
    // The variant without the terminal's own addressing shows the DALI logo on the right and
    // moves the header's middle and right columns left to make room for it.
    const bool logo = !m_variant.firmwareAddressing;
    const int channelLeft = logo ? 2220 : 3300, channelValueLeft = logo ? 2940 : 4140;
    const int rightLeft = logo ? 4200 : 6480, rightValueLeft = logo ? 4920 : 7320;
    makeLabel(frame1, "lblPos", daliText(110) + QLatin1Char(':'), 240, 300, 555, 255);
    lblValuePos = makeLabel(frame1, "lblValuePos", {}, 900, 300, 975, 255);
    makeLabel(frame1, "lblChannel", daliText(112) + QLatin1Char(':'), channelLeft, 300, 675, 255);
    lblValueChannel = makeLabel(frame1, "lblValueChannel", {}, channelValueLeft, 300, 1095, 255);
    makeLabel(frame1, "lblOffset", daliText(113) + QLatin1Char(':'), rightLeft, 300, 675, 255);
    lblValueOffset = makeLabel(frame1, "lblValueOffset", {}, rightValueLeft, 300, 1635, 255);
    makeLabel(frame1, "lblType", daliText(111) + QLatin1Char(':'), 240, 720, 555, 255);
    lblValueType = makeLabel(frame1, "lblValueType", {}, 900, 720, 3255, 255);
    makeLabel(frame1, "lblFormat", QStringLiteral("Format:"), rightLeft, 720, 615, 255);
    lblValueFormat = makeLabel(frame1, "lblValueFormat", {}, rightValueLeft, 720, 1635, 255);
    if (logo) {
        auto* picture = make<QLabel>(frame1, "imgDaliLogo", 6615, 195, 2415, 900);
        picture->setPixmap(daliLogo());
        picture->setAlignment(Qt::AlignCenter);
    }
}

QWidget* configMain::buildDevicePage()
{
    auto* page = new QWidget;
    treeDevices = make<QTreeWidget>(page, "treeDevices", 120, 480, 3015, 5895);
    treeDevices->setHeaderHidden(true);
    treeDevices->setIndentation(forms::twipsToPixels(200));
    connect(treeDevices, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { treeDevices_NodeClick(item); });
    cmdScanDevices = button(page, "cmdScanDevices", 5071, 120, 6480, 3015, 375);
    connect(cmdScanDevices, &QPushButton::clicked, this, [this] { cmdScanDevices_Click(); });
    chkOpticalSelectionFeedback = check(page, "chkOpticalSelectionFeedback", 5100, false, 3240, 6585, 5055, 315);
    connect(chkOpticalSelectionFeedback, &QCheckBox::clicked, this, [this] {
        if (m_link.operationMode == 0 && chkOpticalSelectionFeedback->isChecked()) {
            uint8_t data = 0;
            m_link.SendDALICommand(cmd::RecallMin, data, kBroadcast, 0, nullptr);
        }
    });
    prgState = make<QProgressBar>(page, "prgState", 3240, 6585, 5535, 255);
    prgState->setRange(0, 63);
    prgState->setTextVisible(false);
    prgState->hide();
    // The sub-view chosen in the tree stands right of it, scrolling where a short window takes
    // room from it.
    m_subViewArea = make<ScrolledWindow>(page, "subViewArea", 3240, 480, 5415, 6015);
    return page;
}

QTreeWidget* configMain::resultList(QWidget* page, const char* name, int firstId, int firstWidth, int secondId,
                                    int secondWidth, bool secondRight)
{
    auto* list = make<QTreeWidget>(page, name, 6240, 480, 2295, 5535);
    list->setFrameShape(QFrame::NoFrame);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setColumnCount(2);
    list->setHeaderLabels({daliText(firstId), daliText(secondId)});
    list->setColumnWidth(0, forms::twipsToPixels(firstWidth));
    list->setColumnWidth(1, forms::twipsToPixels(secondWidth));
    if (secondRight)
        list->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    return list;
}

void configMain::growInfoLabels()
{
    // An explanation whose text needs more lines than the design gives grows upwards into the
    // page's top margin, no further than the page's top, and then downwards: what stands below it
    // on its page moves down with it.
    for (QLabel* l : m_infoLabels) {
        l->ensurePolished();
        const int missing = l->heightForWidth(l->width()) - l->height();
        if (missing <= 0)
            continue;
        const int up = std::max(0, std::min(missing, l->y() - forms::twipsToPixels(30)));
        const int down = missing - up;
        const int bottom = l->geometry().bottom();
        l->setGeometry(l->x(), l->y() - up, l->width(), l->height() + missing);
        if (down <= 0)
            continue;
        for (QWidget* w : l->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w != l && w->y() > bottom)
                w->move(w->x(), w->y() + down);
        }
    }
}

QWidget* configMain::buildAddressingPage()
{
    auto* page = new QWidget;
    tabAddressing = make<QTabWidget>(page, "tabAddressing", 120, 360, 8655, 6495);
    buildAddressingPages(tabAddressing);
    return page;
}

void configMain::buildAddressingPages(QTabWidget* tabs)
{
    // The explanations are German longer than the design's 5775 x 855: they take the width of the
    // options frame below them and the height down to it, and grow upwards into the page's top
    // margin where the text needs still more lines.
    // (growInfoLabels does that once the tab strip is taken off the design's places.)
    auto infoLabel = [this](QWidget* p, const char* name, int id, int top = 480, int height = 945) {
        QLabel* l = makeLabel(p, name, daliText(id), 240, top, 5895, height);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        if (top == 480)
            m_infoLabels.push_back(l);
        return l;
    };
    auto status = [](QWidget* p, const char* name) {
        QLabel* l = makeLabel(p, name, {}, 120, 6120, 8415, 255);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };

    // Physical selection
    auto* phy = new QWidget;
    infoLabel(phy, "lblPhySelInfo", 5072);
    auto* phyFrame = make<CaptionFrame>(phy, "fraPhySelOptions", 240, 1440, 5895, 2055);
    phyFrame->setTitle(daliText(5070));
    m_phyOptions = phyFrame;
    chkPhySelCompleteNewInstallation = check(phyFrame, "chkPhySelCompleteNewInstallation", 5085, true, 240, 360, 5535, 255);
    chkPhySelDeleteAllGroupAssignments = check(phyFrame, "chkPhySelDeleteAllGroupAssignments", 5086, false, 240, 720, 5535, 255);
    chkPhySelDeleteAllScenes = check(phyFrame, "chkPhySelDeleteAllScenes", 5105, false, 240, 1080, 5535, 255);
    makeLabel(phyFrame, "lblPhySelStartAddress", daliText(5087) + QLatin1Char(':'), 240, 1560, 1815, 255);
    cboPhySelStartAddress = addressList(phyFrame, "cboPhySelStartAddress", false, 2160, 1500, 735, 315);
    cmdPhySelStart = button(phy, "cmdPhySelStart", 5075, 240, 3600, 1335, 375);
    lstPhySelView = resultList(phy, "lstPhySelView", 5078, 700, 5077, 1500, true);
    lblPhySelStatus = status(phy, "lblPhySelStatus");
    connect(cmdPhySelStart, &QPushButton::clicked, this, [this] { cmdPhySelStart_Click(); });
    tabs->addTab(phy, daliText(5089));

    // Random addressing
    auto* rnd = new QWidget;
    infoLabel(rnd, "lblRndAddrInfo", 5073);
    // Without the optical-feedback box the page takes the places of the physical-selection page.
    const int rndShift = m_variant.firmwareAddressing ? 0 : -360;
    auto* rndFrame = make<CaptionFrame>(rnd, "fraRndAddrOptions", 240, 1440, 5895, 2415 + rndShift);
    rndFrame->setTitle(daliText(5070));
    m_rndOptions = rndFrame;
    chkRndAddrCompleteNewInstallation = check(rndFrame, "chkRndAddrCompleteNewInstallation", 5085, true, 240, 360, 5535, 255);
    chkRndAddrDeleteAllGroupAssignments = check(rndFrame, "chkRndAddrDeleteAllGroupAssignments", 5086, false, 240, 720, 5535, 255);
    chkRndAddrDeleteAllScenes = check(rndFrame, "chkRndAddrDeleteAllScenes", 5105, false, 240, 1080, 5535, 255);
    if (m_variant.firmwareAddressing)
        chkRndAddrOpticalFeedback = check(rndFrame, "chkRndAddrOpticalFeedback", 5138, false, 240, 1440, 5535, 255);
    makeLabel(rndFrame, "lblRndAddrStartAddress", daliText(5087) + QLatin1Char(':'), 240, 1920 + rndShift, 1815, 255);
    cboRndAddrStartAddress = addressList(rndFrame, "cboRndAddrStartAddress", false, 2160, 1860 + rndShift, 735, 315);
    cmdRndAddrStart = button(rnd, "cmdRndAddrStart", 5075, 240, 3960 + rndShift, 1335, 375);
    lstRndAddrView = resultList(rnd, "lstRndAddrView", 5078, 700, 5077, 1500, true);
    lblRndAddrStatus = status(rnd, "lblRndAddrStatus");
    connect(cmdRndAddrStart, &QPushButton::clicked, this, [this] { cmdRndAddrStart_Click(); });
    tabs->addTab(rnd, daliText(5090));

    // Single assignment
    auto* single = new QWidget;
    infoLabel(single, "lblSingleAssignInfo", 5074);
    auto* singleFrame = make<CaptionFrame>(single, "fraSingleAssignOptions", 240, 1440, 5895, 855);
    singleFrame->setTitle(daliText(5070));
    makeLabel(singleFrame, "lblSingleAssignStartAddress", daliText(5088) + QLatin1Char(':'), 240, 360, 1815, 255);
    cboSingleAssignAddress = addressList(singleFrame, "cboSingleAssignAddress", true, 2160, 300, 1695, 315);
    cmdSingleAssignStart = button(single, "cmdSingleAssignStart", 5075, 240, 2400, 1335, 375);
    connect(cmdSingleAssignStart, &QPushButton::clicked, this, [this] { cmdSingleAssignStart_Click(); });
    tabs->addTab(single, daliText(5091));

    // Address change
    auto* change = new QWidget;
    infoLabel(change, "lblChangeAddrInfo0", 5120);
    QLabel* note = infoLabel(change, "lblChangeAddrInfo1", 5121, 1440, 675);
    QFont bold = note->font();
    bold.setBold(true);
    note->setFont(bold);
    cmdChangeAddrStart = button(change, "cmdChangeAddrStart", 5075, 240, 2160, 1335, 375);
    // The check box reaches under the new-address list, which stays on top of it.
    chkChangeAddrOpticalSelectionFeedback = check(change, "chkChangeAddrOpticalSelectionFeedback", 5100, false, 120, 5760, 5055, 255);
    makeLabel(change, "lblChangeAddrNewAddress", daliText(5088), 4200, 5400, 1935, 255);
    cboChangeAddrNewAddress = addressList(change, "cboChangeAddrNewAddress", true, 4200, 5640, 1935, 315);
    cboChangeAddrNewAddress->setCurrentIndex(-1);
    lstChangeAddrView = resultList(change, "lstChangeAddrView", 5102, kChangeAddrColumnWidth, 5103, 1400, false);
    lblChangeAddrStatus = status(change, "lblChangeAddrStatus");
    connect(cmdChangeAddrStart, &QPushButton::clicked, this, [this] { cmdChangeAddrStart_Click(); });
    connect(lstChangeAddrView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { lstChangeAddrView_ItemClick(item); });
    connect(cboChangeAddrNewAddress, QOverload<int>::of(&QComboBox::activated), this, [this] { cboChangeAddrNewAddress_Click(); });
    connect(chkChangeAddrOpticalSelectionFeedback, &QCheckBox::clicked, this,
            [this] { chkChangeAddrOpticalSelectionFeedback_Click(); });
    tabs->addTab(change, daliText(5101));
}

QWidget* configMain::buildOptionsPage()
{
    auto* page = new QWidget;
    QLabel* info = makeLabel(page, "lblOptions", daliText(5126), 240, 480, 8415, 495);
    info->setWordWrap(true);
    auto* mode = make<CaptionFrame>(page, "fraOperationMode", 240, 1080, 2175, 855);
    mode->setTitle(daliText(5067));
    Option4 = make<QRadioButton>(mode, "Option4", 120, 240, 1575, 255);
    Option4->setText(QStringLiteral("DALI"));
    Option5 = make<QRadioButton>(mode, "Option5", 120, 480, 1575, 255);
    Option5->setText(QStringLiteral("DSI"));
    auto* psu = make<CaptionFrame>(page, "fraPowerSupplyUnit", 240, 2040, 2175, 735);
    psu->setTitle(daliText(5068));
    chkPowerSupplyUnit = check(psu, "chkPowerSupplyUnit", 5069, false, 120, 240, 1575, 255);
    auto* count = make<CaptionFrame>(page, "fraCountDALIDevices", 240, 2880, 2175, 735);
    count->setTitle(daliText(5094));
    chkCountDALIDevices = check(count, "chkCountDALIDevices", 5069, false, 120, 240, 1455, 255);
    auto* fw = make<CaptionFrame>(page, "fraFirmwareVersion", 240, 3720, 2175, 855);
    fw->setTitle(daliText(5116));
    lblFirmwareVersion = makeLabel(fw, "lblFirmwareVersion", {}, 240, 360, 1700, 255);

    // Each option is written the moment it is clicked.
    connect(chkPowerSupplyUnit, &QCheckBox::clicked, this, [this] {
        writeFeature(0x08, chkPowerSupplyUnit->isChecked() ? 0 : 0x08);
    });
    connect(chkCountDALIDevices, &QCheckBox::clicked, this, [this] {
        writeFeature(0x10, chkCountDALIDevices->isChecked() ? 0 : 0x10);
    });
    connect(Option4, &QRadioButton::clicked, this, [this] {
        if (Option4->isChecked()) {
            writeFeature(0xF000, 0);
        }
    });
    connect(Option5, &QRadioButton::clicked, this, [this] {
        if (Option5->isChecked())
            writeFeature(0xF000, 0x1000);
    });
    return page;
}

QWidget* configMain::buildArchivePage()
{
    auto* page = new QWidget;
    tabArchiv = make<QTabWidget>(page, "tabArchiv", 120, 360, 8655, 6015);
    gridScenes = new QTableWidget(65 - 1, 16);
    gridScenes->setObjectName(QStringLiteral("gridScenes"));
    gridGroups = new QTableWidget(65 - 1, 16);
    gridGroups->setObjectName(QStringLiteral("gridGroups"));
    for (QTableWidget* grid : {gridScenes, gridGroups}) {
        QFont mono(QStringLiteral("Courier New"), 8);
        grid->setFont(mono);
        for (int col = 0; col < 16; ++col)
            grid->setHorizontalHeaderItem(col, new QTableWidgetItem(QString::number(col)));
        for (int row = 0; row < 64; ++row)
            grid->setVerticalHeaderItem(row, new QTableWidgetItem(QString::number(row)));
        // The grid's units are pixels: header row 20 and data rows 17 high, header column 55 and
        // data columns 42 wide.
        grid->horizontalHeader()->setMinimumSectionSize(1);
        grid->verticalHeader()->setMinimumSectionSize(1);
        grid->horizontalHeader()->setDefaultSectionSize(forms::twipsToPixels(42 * 15));
        grid->verticalHeader()->setDefaultSectionSize(forms::twipsToPixels(17 * 15));
        grid->horizontalHeader()->setFixedHeight(forms::twipsToPixels(20 * 15));
        grid->verticalHeader()->setFixedWidth(forms::twipsToPixels(55 * 15));
    }
    tabArchiv->addTab(gridScenes, daliText(5018));
    tabArchiv->addTab(gridGroups, daliText(5017));
    cmdArchivOptions = button(page, "cmdArchivOptions", 5070, 120, 6480, 1695, 375);
    chkArchivOpticalSelectionFeedback = check(page, "chkArchivOpticalSelectionFeedback", 5100, false, 1920, 6600, 5055, 315);
    prgArchiv = make<QProgressBar>(page, "prgArchiv", 120, 6600, 8655, 255);
    prgArchiv->setRange(0, 63);
    prgArchiv->hide();
    connect(cmdArchivOptions, &QPushButton::clicked, this, [this] { cmdArchivOptions_Click(); });
    connect(chkArchivOpticalSelectionFeedback, &QCheckBox::clicked, this, [this] {
        if (m_link.operationMode == 0 && chkArchivOpticalSelectionFeedback->isChecked()) {
            uint8_t data = 0;
            m_link.SendDALICommand(cmd::Off, data, kBroadcast, 0, nullptr);
        }
    });
    return page;
}

// ---------------------------------------------------------------------------------------------
// Entry

void configMain::fail(const QString& text)
{
    forms::MsgBox::show(this, text, daliText(5113), Icon::Critical);
}

bool configMain::bindProcessImage(const xml::Node& node)
{
    const char* directions[4] = {"STATUS", "INPUT", "CONTROL", "OUTPUT"};
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
        ProcessVariable& v = m_link.image[i];
        v = {};
        const xml::Node var = node.selectSingleNode(QStringLiteral("ProcessData/Channel/Variable[@Dir='%1']").arg(QLatin1String(directions[i])));
        bool good = !var.isNull();
        if (good) {
            const QStringList offset = var.attribute(QStringLiteral("Offset")).split(QLatin1Char('.'));
            bool okOffset = false;
            bool okBit = false;
            bool okTable = false;
            if (offset.size() == 2) {
                v.offset = offset[0].toInt(&okOffset);
                v.bit = offset[1].toInt(&okBit);
            }
            v.table = var.attribute(QStringLiteral("Table")).toInt(&okTable);
            good = okOffset && okBit && okTable && v.offset >= 0 && v.bit >= 0 && v.table >= 0;
            if (!good)
                v = {};
        }
        if (!good) {
            fail(QStringLiteral("Error: RefreshData.GetChannelVariableInfo()!\nnRet: 1"));
            ok = false;
        }
    }
    return ok;
}

void configMain::writeLogFiles(const xml::Node& node, const QVariant& userData)
{
    // Each file is replaced whole or left as it was (UTF-16 with its byte order mark).
    auto write = [this](const QString& suffix, const QString& text) {
        QByteArray bytes;
        {
            QTextStream out(&bytes, QIODevice::WriteOnly);
            out.setEncoding(QStringConverter::Utf16);
            out.setGenerateByteOrderMark(true);
            out << text;
        }
        // A file that cannot be written (a full disk) keeps the last one, and that is told.
        const QString path = paths::userDataFile(m_variant.library + suffix);
        QString why;
        if (!files::writeWholeFile(path, bytes, &why, files::Durability::Cache))
            reportLine(QStringLiteral("%1: %2").arg(path, why));
    };
    if (m_logging.mappingData)
        write(QStringLiteral(".Logging.MappingData.xml"), node.xml());
    if (m_logging.userData)
        write(QStringLiteral(".Logging.UserData.xml"), userData.toString());
}

QVariant configMain::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    keepRefreshArguments(objDeviceNode, objDevCom);
    m_link.device = objDevCom;
    const Params::Reading params = Params::parse(UserData);
    if (!params.ok || !params.hasUserData || !params.hasCompanyId) {
        tabMain->setEnabled(false);
        cmdScanDevices->setEnabled(false);
        chkOpticalSelectionFeedback->setEnabled(false);
        fail(errorBoxText(QStringLiteral("RefreshData"),
                          params.error.isEmpty() ? QStringLiteral("Params/UserData or Params/CompanyId missing") : params.error,
                          m_variant.library, 5));
        return {};
    }
    m_channel = params.params.UserData.toInt();

    RegAccess reg;
    DeviceStore store(reg, m_variant.library);
    m_logging = {};
    store.readLogging(m_logging);
    writeLogFiles(objDeviceNode, UserData);

    bool failed = false;
    const xml::Node global = objDeviceNode.parentNode().selectSingleNode(QStringLiteral("ProcessDataGlobal"));
    m_link.motorola = !global.isNull() && global.attribute(QStringLiteral("EndianFormat")).toUpper() == QLatin1String("MOTOROLA");
    lblValueFormat->setText(m_link.motorola ? QStringLiteral("Motorola") : QStringLiteral("Intel"));

    bool posOk = false;
    m_terminalPos = objDeviceNode.isNull() ? -1 : objDeviceNode.attribute(QStringLiteral("Pos")).toInt(&posOk);
    if (!posOk || m_terminalPos < 0) {
        m_terminalPos = -1;
        failed = true;
        fail(QStringLiteral("Error: RefreshData.GetDevicePos()!\nnRet: %1").arg(objDeviceNode.isNull() ? 1 : 0));
    }
    if (objDeviceNode.isNull() || objDeviceNode.selectSingleNode(QStringLiteral("ProcessData")).isNull()) {
        failed = true;
        forms::MsgBox::show(this, daliText(5135) + QLatin1Char('\n') + daliText(5136), daliText(5112), Icon::Exclamation);
    } else {
        failed = !bindProcessImage(objDeviceNode) || failed;
        lblValuePos->setText(QString::number(m_terminalPos));
        lblValueChannel->setText(QString::number(m_channel + 1));
        lblValueType->setText(objDeviceNode.attribute(QStringLiteral("Name")));
        const ProcessVariable& st = m_link.image[kStatus];
        lblValueOffset->setText(QString::number(st.offset * 2 + st.bit / 8) + QStringLiteral(" [Byte]"));
    }
    if (!m_link.device || failed) {
        fail(QStringLiteral("Error: RefreshData!"));
        return {};
    }

    try {
        m_refreshing = true;
        int32_t cell = 0;
        if (m_link.device->VbRegSyncReadReq(m_terminalPos, 0, 32, 1, &cell) != 0)
            throw ComError(5, "the terminal's feature register R32 could not be read", m_variant.library.toStdString());
        showFeature(cell);
        if (m_link.device->VbRegSyncReadReq(m_terminalPos, 0, 9, 1, &cell) != 0)
            throw ComError(5, "the terminal's firmware register R9 could not be read", m_variant.library.toStdString());
        m_link.firmwareVersion = cell & 0xFFFF;
        lblFirmwareVersion->setText(QStringLiteral("0x") + QString::number(m_link.firmwareVersion, 16).toUpper()
                                    + QStringLiteral("  (") + QChar((m_link.firmwareVersion >> 8) & 0xFF)
                                    + QChar(m_link.firmwareVersion & 0xFF) + QLatin1Char(')'));
        if (chkRndAddrOpticalFeedback) {
            const bool firmwareRun = m_link.firmwareVersion >= 0x314D;
            chkRndAddrOpticalFeedback->setVisible(firmwareRun);
            lstRndAddrView->setVisible(!firmwareRun);
        }
        QString error;
        m_listLoaded = store.read(m_terminalPos, m_devices, &error);
        if (!m_listLoaded)
            fail(errorBoxText(QStringLiteral("ReadSettingsFromRegistry"), error, m_variant.library, 13));
        CreateTreeDevices();
        CreateChangeAddrListView();
        CreateScenesView();
        CreateGroupsView();
        m_online = true;

        if (m_variant.firmwareAddressing) {
            uint8_t status = 0;
            if (m_link.ReadStatusByte(status) == kOk && (status & kStatusFirmwareAddressing)) {
                chkRndAddrOpticalFeedback->show();
                lstRndAddrView->hide();
                tabMain->setCurrentIndex(1);
                tabAddressing->setCurrentIndex(1);
                closeLog({});
                EnableRndAddrOptions(false);
                tabMain->setEnabled(false);
                tabAddressing->setEnabled(false);
                cmdRndAddrStart->setEnabled(false);
                lblRndAddrStatus->setText(daliText(5141));
                ClearAddressingLists();
                m_fw.step(false, false, true);
                m_bRndAddrActive = true;
                timerRndAddrFirmware->start(1000);
            }
        }
        timerWatchdog->start(500);
        m_refreshing = false;
    } catch (const std::exception& e) {
        tabMain->setEnabled(false);
        cmdScanDevices->setEnabled(false);
        chkOpticalSelectionFeedback->setEnabled(false);
        fail(errorText(QStringLiteral("RefreshData"), e));
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Options and watchdog

void configMain::writeFeature(uint16_t clearMask, uint16_t setBits)
{
    if (!m_link.device || m_refreshing)
        return;
    int32_t cell = 0;
    if (const int32_t err = m_link.device->VbRegSyncReadReq(m_terminalPos, 0, 32, 1, &cell)) {
        // Nothing was written: the controls show again the options last known of the terminal.
        fail((english() ? QStringLiteral("Error: R32 of the terminal could not be read (%1); nothing was written.")
                        : QStringLiteral("Fehler: R32 der Busklemme konnte nicht gelesen werden (%1); nichts wurde "
                                         "geschrieben."))
                 .arg(comErrText(err)));
        showFeature(m_feature);
        return;
    }
    const int32_t value = (cell & ~clearMask) | setBits;
    const int32_t codeWord = static_cast<int32_t>(devcom::terminalCodeWord());
    const int32_t closed = 0;
    const int languageId = english() ? 9 : 7;
    auto problem = [languageId](int reg, int32_t err) {
        const QString what = english() ? QStringLiteral("R%1 of the terminal").arg(reg)
                                       : QStringLiteral("R%1 der Busklemme").arg(reg);
        return writeProblem(languageId, what, err, comErrText(err)) + QLatin1Char('.');
    };
    // The code word opens R32 for the write: one the terminal did not take ends it there (one
    // whose answer was lost may have opened it).
    QStringList problems;
    if (const int32_t err = m_link.device->VbRegSyncWriteReq(m_terminalPos, 0, 31, 1, &codeWord)) {
        problems << problem(31, err);
        if (requestFate(err) != RequestFate::AnswerLost) {
            fail(problems.join(QLatin1Char('\n')));
            showFeature(cell);
            return;
        }
    }
    const int32_t written = m_link.device->VbRegSyncWriteReq(m_terminalPos, 0, 32, 1, &value);
    if (written != 0)
        problems << problem(32, written);
    // The bracket is closed whatever became of the value.
    if (const int32_t err = m_link.device->VbRegSyncWriteReq(m_terminalPos, 0, 31, 1, &closed))
        problems << problem(31, err);
    if (!problems.isEmpty())
        fail(problems.join(QLatin1Char('\n')));
    const RequestFate fate = requestFate(written);
    if (fate == RequestFate::Failed || fate == RequestFate::NotSent) {
        // The terminal keeps its option: the controls show it again.
        showFeature(cell);
        return;
    }
    // Written, or perhaps taken (its answer was lost): the controls show what was chosen.
    m_feature = value;
    if (clearMask == 0xF000)
        m_link.operationMode = setBits == 0x1000 ? 1 : 0;
}

void configMain::showFeature(int32_t r32)
{
    m_feature = r32;
    chkPowerSupplyUnit->setChecked((r32 & 0x08) == 0);
    chkCountDALIDevices->setChecked((r32 & 0x10) == 0);
    const int mode = (r32 >> 12) & 0x0F;
    if (mode == 0) {
        Option4->setChecked(true);
        m_link.operationMode = 0;
    } else if (mode == 1) {
        Option5->setChecked(true);
        m_link.operationMode = 1;
    }
}

void configMain::timerWatchdog_Timer()
{
    if (m_link.device && !m_busy) {
        const int32_t cells[3] = {devcom::watchdogCommandWord(), 1, family::kWatchdogLeaseMs};
        try {
            m_link.device->VbRegSyncWriteReq(0, 99, 0, 3, cells);
        } catch (const std::exception&) {
            // The next tick tries again; the lease lapses only after 15 s.
        }
    }
    timerWatchdog->start(500);
}

// ---------------------------------------------------------------------------------------------
// Known devices and displays

void configMain::CreateTreeDevices()
{
    treeDevices->clear();
    auto* root = new QTreeWidgetItem(treeDevices, {daliText(5014)});
    root->setData(0, Qt::UserRole, QStringLiteral("Root"));
    root->setIcon(0, daliIcon(QStringLiteral("DALI")));
    for (const clsDevice& d : m_devices.list()) {
        const QString nn = QStringLiteral("%1").arg(d.m_nShortAddress, 2, 10, QLatin1Char('0'));
        auto* node = new QTreeWidgetItem(root, {daliText(5015) + QStringLiteral(" #") + nn});
        node->setData(0, Qt::UserRole, nn + QStringLiteral("Device"));
        node->setIcon(0, daliIcon(d.m_bDALIConflict ? QStringLiteral("LampDALIError") : QStringLiteral("LampDALI")));
        const std::pair<const char*, int> children[] = {{"Variables", 5016}, {"Groups", 5017}, {"Scenes", 5018}};
        const char* icons[] = {"LampFade", "Groups", "Scenes"};
        for (int i = 0; i < 3; ++i) {
            auto* child = new QTreeWidgetItem(node, {daliText(children[i].second)});
            child->setData(0, Qt::UserRole, nn + QString::fromLatin1(children[i].first));
            child->setIcon(0, daliIcon(QString::fromLatin1(icons[i])));
        }
    }
    root->setExpanded(true);
}

void configMain::CreateChangeAddrListView()
{
    lstChangeAddrView->clear();
    for (const clsDevice& d : m_devices.list()) {
        // A device an address change left at one of two addresses shows both.
        const QString where = !d.uncertain() ? QString::number(d.m_nShortAddress)
            : daliText(5911).arg(d.m_nShortAddress)
                  .arg(d.m_nMaybeShortAddress == 255 ? daliText(5912) : QString::number(d.m_nMaybeShortAddress));
        auto* item = new QTreeWidgetItem(lstChangeAddrView, {where, newAddressText(d.m_nNewShortAddress)});
        item->setIcon(0, daliIcon(QStringLiteral("Lamp")));
        item->setData(0, Qt::UserRole, d.m_nShortAddress);
        item->setToolTip(0, where);
    }
    // Two addresses need more room than the design's column gives one: the column grows to show
    // them whole, never narrower than designed.
    lstChangeAddrView->resizeColumnToContents(0);
    lstChangeAddrView->setColumnWidth(0, std::max(forms::twipsToPixels(kChangeAddrColumnWidth),
                                                  lstChangeAddrView->columnWidth(0)));
    if (lstChangeAddrView->topLevelItemCount() > 0)
        lstChangeAddrView->setCurrentItem(lstChangeAddrView->topLevelItem(0));
}

void configMain::CreateScenesView()
{
    gridScenes->clearContents();
}

void configMain::CreateGroupsView()
{
    gridGroups->clearContents();
}

void configMain::ClearAddressingLists()
{
    lstPhySelView->clear();
    lstRndAddrView->clear();
    lstChangeAddrView->clear();
}

void configMain::rebuildAll()
{
    m_listLoaded = true;   // the list now is what the line answered
    CreateChangeAddrListView();
    CreateScenesView();
    CreateGroupsView();
    CreateTreeDevices();
}

void configMain::SaveSettingsToRegistry()
{
    // Only a list that was loaded from the store or found on the line replaces the stored one.
    if (!m_listLoaded || m_terminalPos < 0)
        return;
    RegAccess reg;
    DeviceStore(reg, m_variant.library).save(m_terminalPos, m_devices);
}

// ---------------------------------------------------------------------------------------------
// Sub-views

QString configMain::subViewName() const
{
    return m_subView ? m_subView->objectName() : QString();
}

void configMain::RemoveSubViews()
{
    if (m_subView) {
        m_subView->hide();
        m_subView->deleteLater();
        m_subView->setParent(nullptr);
        m_subView = nullptr;
        m_subViewKind.clear();
        fitSubViewArea();
        scrolledWindow()->ArrangeConstituentControls();
    }
}

void configMain::showSubView(const QString& kind, int address)
{
    static const std::map<QString, QString> classes{{QStringLiteral("Root"), QStringLiteral("Commands")},
                                                    {QStringLiteral("Device"), QStringLiteral("LightControl")},
                                                    {QStringLiteral("Variables"), QStringLiteral("Variables")},
                                                    {QStringLiteral("Groups"), QStringLiteral("Groups")},
                                                    {QStringLiteral("Scenes"), QStringLiteral("Scenes")}};
    const QString model = m_variant.firmwareAddressing ? QStringLiteral("QT6481") : QStringLiteral("QT6401");
    const QString name = QStringLiteral("config") + model + classes.at(kind);
    if (m_subView && m_subViewKind != kind)
        RemoveSubViews();
    if (m_subView && kind != QLatin1String("Root") && (m_subView->DALIAddr() != address || m_link.operationMode != 0))
        RemoveSubViews();
    if (!m_subView && (kind == QLatin1String("Root") || m_link.operationMode == 0)) {
        QString error;
        QObject* o = com::ComponentRegistry::instance().create(m_variant.library + QLatin1Char('.') + name, &error);
        m_subView = qobject_cast<DaliSubView*>(o);
        if (!m_subView) {
            delete o;
            m_subView = createSubView(classes.at(kind));
        }
        if (m_subView) {
            m_subView->setObjectName(name);
            m_subView->setParent(m_subViewArea->contents());
            m_subView->setGeometry(QRect(QPoint(0, 0), m_subViewSize));
            forms::growToText(m_subView);
            // A sub-view that grew for its texts (the German captions are longer) is shown whole:
            // its area takes the room it needs to its right, the tab control widening where the
            // page lacks it.
            fitSubViewArea();
            m_subViewArea->ArrangeConstituentControls();
            scrolledWindow()->ArrangeConstituentControls();
            m_subView->setEventSink([this](const QString& event, QVariantMap& args) { HandleObjectEvents(event, args); });
            m_subView->setModeSource([this] { return static_cast<int>(m_link.operationMode); });
            m_subView->show();
            m_subViewKind = kind;
        }
    }
    if (m_subView && kind != QLatin1String("Root")) {
        m_subView->setDALIAddrType(0);
        m_subView->setDALIAddr(address);
    }
    chkOpticalSelectionFeedback->setVisible(kind == QLatin1String("Root"));
}

void configMain::treeDevices_NodeClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const QString key = item->data(0, Qt::UserRole).toString();
    uint8_t data = 0;
    if (chkOpticalSelectionFeedback->isChecked() && m_link.operationMode == 0) {
        if (key == QLatin1String("Root")) {
            m_link.SendDALICommand(cmd::RecallMin, data, kBroadcast, 0, nullptr);
            m_highlighted = -1;
        } else {
            bool ok = false;
            const int a = key.left(2).toInt(&ok);
            if (ok && a != m_highlighted) {
                m_link.SendDALICommand(cmd::RecallMin, data, kBroadcast, 0, nullptr);
                m_link.SendDALICommand(cmd::RecallMax, data, kShort, static_cast<int16_t>(a), nullptr);
                m_highlighted = a;
            }
        }
    }
    if (key == QLatin1String("Root")) {
        showSubView(key, -1);
        return;
    }
    bool ok = false;
    const int address = key.left(2).toInt(&ok);
    const QString kind = key.mid(2);
    static const QStringList kinds{QStringLiteral("Device"), QStringLiteral("Variables"), QStringLiteral("Groups"),
                                   QStringLiteral("Scenes")};
    if (!ok || !kinds.contains(kind)) {
        fail(QStringLiteral("Error: treeDevices_NodeClick:") + key);
        RemoveSubViews();
        return;
    }
    showSubView(kind, address);
}

void configMain::HandleObjectEvents(const QString& name, QVariantMap& args)
{
    if (name == QLatin1String("SendDALICommand")) {
        uint8_t data = static_cast<uint8_t>(args.value(QStringLiteral("nData")).toInt());
        const auto id = static_cast<int16_t>(args.value(QStringLiteral("nCommandId")).toInt());
        const auto type = static_cast<int16_t>(args.value(QStringLiteral("nAddrType")).toInt());
        const auto addr = static_cast<int16_t>(args.value(QStringLiteral("nAddr")).toInt());
        m_busy = true;
        args[QStringLiteral("nRet")] = m_link.SendDALICommand(id, data, type, addr, nullptr);
        args[QStringLiteral("bHandedOver")] = m_link.frameHandedOver();
        m_busy = false;
    } else if (name == QLatin1String("ReceiveDALIData")) {
        uint8_t data = 0;
        m_busy = true;
        const int16_t r = m_link.ReceiveDALIData(data, nullptr);
        m_busy = false;
        args[QStringLiteral("nRet")] = r;
        args[QStringLiteral("nData")] = data;
    } else if (name == QLatin1String("SendDSICommand")) {
        m_busy = true;
        args[QStringLiteral("nRet")] = m_link.SendDSICommand(static_cast<uint8_t>(args.value(QStringLiteral("nData")).toInt()));
        args[QStringLiteral("bHandedOver")] = m_link.frameHandedOver();
        m_busy = false;
    }
}

} // namespace tvk::dali
