// The layout of the DALI main view: the header, its four pages with their controls, and the room a
// window shorter than the view gives to its lists and grids.
#include <algorithm>
#include <QGroupBox>
#include <QHeaderView>

#include "platform/forms/TextFit.h"
#include "platform/forms/Twips.h"
#include "viewkit/ScrolledWindow.h"
#include "views/dali/main/DaliIcons.h"
#include "views/dali/main/configMain.h"
#include "views/dali/protocol/DaliStrings.h"
#include "views/dali/subviews/DaliWidgets.h"

namespace tvk::dali {

namespace {

// The caption comes from daliText by number, and the starting tick is set before a caller connects
// the clicked signal. The place is given in the same design units as elsewhere in the view, not in
// pixels.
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

// Fills the list so that the position of an entry is the address itself: entry 0 is address 0 and
// entry 63 is address 63. Callers can use currentIndex as the address as long as this order and
// the start at 0 are kept.
QComboBox* addressList(QWidget* parent, const char* name, bool mask, int l, int t, int w, int h)
{
    auto* cbo = make<QComboBox>(parent, name, l, t, w, h);
    for (int i = 0; i <= 63; ++i)
        cbo->addItem(QString::number(i));
    // The extra entry breaks the rule that position equals address: it stands at position 64 but
    // means 255, so code reading the box has to translate 64 into 255 itself.
    if (mask)
        cbo->addItem(QStringLiteral("255 (") + daliText(5092) + QLatin1Char(')'));
    return cbo;
}

} // namespace

// Needs the header's frame and all four pages to exist already, because it hands over the widget
// pointers as they are at the moment of the call. A widget added to a page later has to be entered
// here as well, or it keeps its place while its neighbours move.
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
    // The element type is spelled out because the entries are pointers to different widget
    // classes, from which the loop could not deduce a common type. The caption above the
    // new-address list has no member of its own and is looked up by name, so the text here must
    // stay equal to the name used in buildAddressingPages.
    for (QWidget* w : std::initializer_list<QWidget*>{
             cmdScanDevices, chkOpticalSelectionFeedback, prgState, lblPhySelStatus, lblRndAddrStatus,
             findChild<QWidget*>(QStringLiteral("lblChangeAddrNewAddress")), cboChangeAddrNewAddress,
             chkChangeAddrOpticalSelectionFeedback, lblChangeAddrStatus, cmdArchivOptions,
             chkArchivOpticalSelectionFeedback, prgArchiv})
        room.rises(w);
    // The height given to the sub-view's area decides whether the sub-view needs a vertical scroll
    // bar, and with it the width. The widths are therefore worked out again after the heights.
    room.setOnGiven([this] { fitSubViewArea(); });
}

// Works outwards from the sub-view: first the area's width, then the tab control around it, then
// the two frames. Each step reads the geometry set by the step before, so the order must stay.
// Each width starts from a stored smallest value and not from the present one, so everything
// narrows again when a smaller sub-view follows a wide one. Heights are left alone.
void configMain::fitSubViewArea()
{
    const int bar = forms::twipsToPixels(ScrollLayout::Input{}.vbarWidth);
    int width = m_subViewSize.width();
    // The bar's width is added only where the sub-view is higher than its area; without it the bar
    // would take the width from the sub-view itself. With a bar of 17 pixels, a sub-view 400 wide
    // and 500 high in an area 450 high asks for 417; in an area 500 high it asks for 400.
    if (m_subView)
        width = std::max(width, m_subView->width() + (m_subView->height() > m_subViewArea->height() ? bar : 0));
    m_subViewArea->resize(width, m_subViewArea->height());
    const int margin = forms::twipsToPixels(120);
    // QRect::right() is the last pixel inside, x + width - 1, hence the + 1. An area at x 216 and
    // 361 wide has right() 576 and ends at 577, to which the margin is added.
    tabMain->resize(std::max(m_tabMainWidth, m_subViewArea->geometry().right() + 1 + margin), tabMain->height());
    const int frames = tabMain->geometry().right() + 1 + margin;
    m_frame1->resize(std::max(m_frame1Width, frames), m_frame1->height());
    m_frame2->resize(std::max(m_frame2Width, frames), m_frame2->height());
}

// Only the value labels are kept in members, since their texts change later; they start empty. The
// captions are fixed once made.
void configMain::buildHeader(QWidget* c)
{
    auto* frame1 = make<CaptionFrame>(c, "Frame1", 120, 120, 9135, 1215);
    // The variant without the terminal's own addressing shows the DALI logo on the right and
    // moves the header's middle and right columns left to make room for it.
    const bool logo = !m_variant.firmwareAddressing;
    const int channelLeft = logo ? 2220 : 3300, channelValueLeft = logo ? 2940 : 4140;
    // The columns are packed closely in the logo variant: the right values end at 4920 + 1635 =
    // 6555, just before the logo at 6615, and the type's value ends at 900 + 3255 = 4155, just
    // before the right captions at 4200. A wider label here runs into its neighbour.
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

// The page is made without a parent, so the caller has to take it over, for instance by adding it
// to a tab control. The same holds for the other page builders that return a widget.
QWidget* configMain::buildDevicePage()
{
    auto* page = new QWidget;
    treeDevices = make<QTreeWidget>(page, "treeDevices", 120, 480, 3015, 5895);
    treeDevices->setHeaderHidden(true);
    treeDevices->setIndentation(forms::twipsToPixels(200));
    // itemClicked comes from a mouse click, so selecting a node from code or with the arrow keys
    // does not reach treeDevices_NodeClick by this connection.
    connect(treeDevices, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { treeDevices_NodeClick(item); });
    cmdScanDevices = button(page, "cmdScanDevices", 5071, 120, 6480, 3015, 375);
    connect(cmdScanDevices, &QPushButton::clicked, this, [this] { cmdScanDevices_Click(); });
    chkOpticalSelectionFeedback = check(page, "chkOpticalSelectionFeedback", 5100, false, 3240, 6585, 5055, 315);
    // Only ticking the box sends the broadcast, and only while operationMode is 0; clearing it
    // sends nothing from here. The clicked signal is not raised by setChecked, so code may set the
    // box without causing bus traffic.
    connect(chkOpticalSelectionFeedback, &QCheckBox::clicked, this, [this] {
        if (m_link.operationMode == 0 && chkOpticalSelectionFeedback->isChecked())
            feedback(cmd::RecallMin, kBroadcast, 0);
    });
    // The bar lies on the same place as the check box above, so it starts hidden and the two are
    // meant to be shown in turn. Its range 0 to 63 gives one step to each short address.
    prgState = make<QProgressBar>(page, "prgState", 3240, 6585, 5535, 255);
    prgState->setRange(0, 63);
    prgState->setTextVisible(false);
    prgState->hide();
    // The sub-view chosen in the tree stands right of it, scrolling where a short window takes
    // room from it.
    m_subViewArea = make<ScrolledWindow>(page, "subViewArea", 3240, 480, 5415, 6015);
    return page;
}

// The three lists share one place on their pages and differ only in headings and column widths.
// With widths of 700 and 1500 the columns take 2200 of the 2295 available, which leaves little
// room for a wider column before a horizontal scroll bar appears.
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
    // This aligns the heading alone. In a QTreeWidget the cells carry their own alignment, so
    // whoever adds rows has to set it on each item.
    if (secondRight)
        list->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    return list;
}

// Example in pixels, with the top limit at 2: a label at y 32 that lacks 40 takes 30 upwards and
// ends at y 2, and the remaining 10 go downwards, so the widgets below move by 10. A second call
// finds nothing missing at the same width and font and moves nothing again.
void configMain::growInfoLabels()
{
    // An explanation whose text needs more lines than the design gives grows upwards into the
    // page's top margin, no further than the page's top, and then downwards: what stands below it
    // on its page moves down with it.
    for (QLabel* l : m_infoLabels) {
        // Polishing applies the style's font before the text is measured; measured earlier, the
        // height could belong to another font.
        l->ensurePolished();
        const int missing = l->heightForWidth(l->width()) - l->height();
        if (missing <= 0)
            continue;
        // The outer max covers a label that already stands above the limit: the difference is then
        // negative, nothing is taken upwards and the whole missing height goes down.
        const int up = std::max(0, std::min(missing, l->y() - forms::twipsToPixels(30)));
        const int down = missing - up;
        // Has to be read before the label is resized. The new bottom edge may already lie below
        // the top of the next widget, which would then fail the test below and stay covered.
        const int bottom = l->geometry().bottom();
        l->setGeometry(l->x(), l->y() - up, l->width(), l->height() + missing);
        if (down <= 0)
            continue;
        // Only direct children are moved, because the contents of a frame travel with the frame;
        // moving them too would shift them twice. The result list beside the label starts above
        // the old bottom edge and therefore stays.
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
        // The default top also serves as the mark for labels that may grow. A label placed
        // elsewhere, such as the bold note on the address-change page, is only pushed down by the
        // one above it. Changing the default top means changing this test with it.
        if (top == 480)
            m_infoLabels.push_back(l);
        return l;
    };
    // The status line starts at 6120, below the result list, which ends at 480 + 5535 = 6015, and
    // runs over the full width under both columns.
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
    // The box is made in this variant alone. In the other one this method leaves the member as it
    // was, so code reading chkRndAddrOpticalFeedback has to check the variant or the pointer
    // first.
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
    // Position -1 shows an empty field, so address 0 does not look chosen before the user has
    // picked anything. Code reading the box has to treat -1 as no choice.
    cboChangeAddrNewAddress->setCurrentIndex(-1);
    lstChangeAddrView = resultList(change, "lstChangeAddrView", 5102, kChangeAddrColumnWidth, 5103, 1400, false);
    lblChangeAddrStatus = status(change, "lblChangeAddrStatus");
    connect(cmdChangeAddrStart, &QPushButton::clicked, this, [this] { cmdChangeAddrStart_Click(); });
    connect(lstChangeAddrView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { lstChangeAddrView_ItemClick(item); });
    // The activated signal is raised by the user's choice only, also when the same entry is picked
    // again, and not by setCurrentIndex. Resetting the box from code therefore starts no address
    // change. QOverload picks the variant that carries the position.
    connect(cboChangeAddrNewAddress, QOverload<int>::of(&QComboBox::activated), this, [this] { cboChangeAddrNewAddress_Click(); });
    connect(chkChangeAddrOpticalSelectionFeedback, &QCheckBox::clicked, this,
            [this] { chkChangeAddrOpticalSelectionFeedback_Click(); });
    tabs->addTab(change, daliText(5101));
}

// Builds the controls without any device state: neither radio button is selected and the firmware
// label is empty until other code fills them. The handlers hang on clicked, so filling the
// controls with setChecked writes nothing back to the device.
QWidget* configMain::buildOptionsPage()
{
    auto* page = new QWidget;
    QLabel* info = makeLabel(page, "lblOptions", daliText(5126), 240, 480, 8415, 495);
    info->setWordWrap(true);
    auto* mode = make<CaptionFrame>(page, "fraOperationMode", 240, 1080, 2175, 855);
    mode->setTitle(daliText(5067));
    // Both radio buttons are children of the same frame, which is what makes Qt treat them as
    // exclusive. Giving one of them another parent would allow both to be selected.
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
        // The sense is inverted: a ticked box passes 0 and a cleared one passes 0x08, so the set
        // bit means that the option is off. Code that shows the device's state in this box has to
        // invert it in the same way.
        writeFeature(0x08, chkPowerSupplyUnit->isChecked() ? 0 : 0x08);
    });
    connect(chkCountDALIDevices, &QCheckBox::clicked, this, [this] {
        // Inverted like the power-supply option, here with bit 0x10.
        writeFeature(0x10, chkCountDALIDevices->isChecked() ? 0 : 0x10);
    });
    connect(Option4, &QRadioButton::clicked, this, [this] {
        if (Option4->isChecked()) {
            // Both modes name the same four bits, 0xF000: DALI passes 0 and DSI passes 0x1000. The
            // other feature bits are not named in the call.
            writeFeature(0xF000, 0);
        }
    });
    connect(Option5, &QRadioButton::clicked, this, [this] {
        if (Option5->isChecked())
            writeFeature(0xF000, 0x1000);
    });
    return page;
}

// Both grids have one row for each of the 64 short addresses and one column for each of 16 scenes
// or groups, so row and column numbers can be used directly as address and as scene or group
// number.
QWidget* configMain::buildArchivePage()
{
    auto* page = new QWidget;
    tabArchiv = make<QTabWidget>(page, "tabArchiv", 120, 360, 8655, 6015);
    // The grids are made without a parent; addTab further down makes the tab control their owner.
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
        // The pixel sizes are turned into twips at 15 to a pixel, the ratio at 96 dpi, and then
        // back for the actual screen. A column of 42 pixels is 630 twips, which stays 42 pixels at
        // 96 dpi and becomes 63 at 144 dpi.
        grid->horizontalHeader()->setDefaultSectionSize(forms::twipsToPixels(42 * 15));
        grid->verticalHeader()->setDefaultSectionSize(forms::twipsToPixels(17 * 15));
        grid->horizontalHeader()->setFixedHeight(forms::twipsToPixels(20 * 15));
        grid->verticalHeader()->setFixedWidth(forms::twipsToPixels(55 * 15));
    }
    tabArchiv->addTab(gridScenes, daliText(5018));
    tabArchiv->addTab(gridGroups, daliText(5017));
    cmdArchivOptions = button(page, "cmdArchivOptions", 5070, 120, 6480, 1695, 375);
    chkArchivOpticalSelectionFeedback = check(page, "chkArchivOpticalSelectionFeedback", 5100, false, 1920, 6600, 5055, 315);
    // Shares the lower edge of the page with the options button and the check box, so it starts
    // hidden. As on the device page, the range gives one step to each short address.
    prgArchiv = make<QProgressBar>(page, "prgArchiv", 120, 6600, 8655, 255);
    prgArchiv->setRange(0, 63);
    prgArchiv->hide();
    connect(cmdArchivOptions, &QPushButton::clicked, this, [this] { cmdArchivOptions_Click(); });
    // Works like the check box on the device page, but broadcasts Off instead of RecallMin.
    connect(chkArchivOpticalSelectionFeedback, &QCheckBox::clicked, this, [this] {
        if (m_link.operationMode == 0 && chkArchivOpticalSelectionFeedback->isChecked())
            feedback(cmd::Off, kBroadcast, 0);
    });
    return page;
}

} // namespace tvk::dali
