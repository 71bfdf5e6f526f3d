#include "views/panel/map/clsVDDevicesView.h"

#include "interfaces/Discard.h"
#include "native/support/poll/StationQueue.h"
#include "platform/devcom/QueuedTransfers.h"

#include <QMouseEvent>
#include <QPushButton>

#include "platform/forms/ControlNames.h"
#include "platform/forms/Hourglass.h"
#include "viewkit/NumberText.h"
#include "viewkit/ScrolledWindow.h"
#include "views/panel/widgets/PanelWidgets.h"

namespace tvk::panel {

namespace {

const QString kArrayNames[] = {QString(), QStringLiteral("clsDeviceVDButtonX"), QStringLiteral("clsDeviceVDLOFOX"),
                               QStringLiteral("clsDeviceVDDPRAMX")};

} // namespace

PanelMapFrame::PanelMapFrame(clsVDDevicesView* view, QWidget* parent) : QGroupBox(parent), m_view(view)
{
    setMouseTracking(true);
}

void PanelMapFrame::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    m_view->PanelFrame_MouseMove(static_cast<int>(event->buttons()), static_cast<int>(event->modifiers()),
                                 forms::pixelsToTwips(p.x()), forms::pixelsToTwips(p.y()));
    QGroupBox::mouseMoveEvent(event);
}

clsVDDevicesView::clsVDDevicesView(QWidget* parent) : PanelViewBase(parent)
{
    resize(forms::twipsToPixels(13605), forms::twipsToPixels(18000));
    QWidget* s = surface();
    InfoFrame = forms::makeControl<QGroupBox>(s, QStringLiteral("InfoFrame"), 240, 120, 8655, 2055);
    label(InfoFrame, QStringLiteral("lblType"), QStringLiteral("Typ:"), 120, 240, 1095, 255);
    // The type text ("VD9590-0000     (Control panel with UPS)") takes the room up to the right column.
    lblValueType = label(InfoFrame, QStringLiteral("lblValueType"), QStringLiteral("ValueType"), 1320, 240, 3900, 255);
    label(InfoFrame, QStringLiteral("lblFirmware"), QStringLiteral("Firmware:"), 120, 480, 1095, 255);
    lblValueFirmware = label(InfoFrame, QStringLiteral("lblValueFirmware"), QStringLiteral("Firmware"), 1320, 480, 3135, 255);
    label(InfoFrame, QStringLiteral("lblAddress"), QStringLiteral("Adresse:"), 120, 720, 975, 255);
    lblValueAddress = label(InfoFrame, QStringLiteral("lblValueAddress"), QStringLiteral("Adresse"), 1320, 720, 2775, 255);
    label(InfoFrame, QStringLiteral("lblIdentSwitch"), QStringLiteral("Ident schalter:"), 120, 960, 1095, 255);
    lblValueIdentSwitch =
        label(InfoFrame, QStringLiteral("lblValueIdentSwitch"), QStringLiteral("identSwitch"), 1320, 960, 3015, 255);
    chkMailboxSupport = check(InfoFrame, QStringLiteral("chkMailboxSupport"), QStringLiteral("NelmPexil mailbox"), 120, 1320, 3255, 255);
    chkPLCInterfaceSupport =
        check(InfoFrame, QStringLiteral("chkPLCInterfaceSupport"), QStringLiteral("2 Byte PLC interface "), 120, 1560, 3015, 255);
    chkConfErr = check(InfoFrame, QStringLiteral("chkConfErr"), QStringLiteral("Fehler: Konfiguration"), 5280, 240, 3255, 255);
    chkComErr = check(InfoFrame, QStringLiteral("chkComErr"), QStringLiteral("Fehler: Kommunikation"), 5280, 480, 3255, 255);
    chkYBusErr = check(InfoFrame, QStringLiteral("chkYBusErr"), QStringLiteral("Fehler: Y-Bus"), 5280, 720, 3255, 255);
    chkPDLenErr = check(InfoFrame, QStringLiteral("chkPDLenErr"), QString::fromUtf8("Fehler: Prozesdatenlänge"), 5280, 960, 3135, 255);
    label(InfoFrame, QStringLiteral("Label1"), QStringLiteral("VD9590 PexilNetId:"), 5280, 1320, 2775, 255);
    editPexilNetId = forms::makeControl<QLineEdit>(InfoFrame, QStringLiteral("editPexilNetId"), 5280, 1560, 2295, 285);
    editPexilNetId->setText(QStringLiteral("0.0.0.0.0.0"));
    PanelFrame = new PanelMapFrame(this, s);
    PanelFrame->setObjectName(QStringLiteral("PanelFrame"));
    forms::placeTwips(PanelFrame, 240, 2280, 8655, 10120);
    cmdCancel = button(s, QStringLiteral("cmdCancel"), QStringLiteral("&Abbrechen"), 9000, 2400, 1215, 375);
    cmdApply = button(s, QStringLiteral("cmdApply"), QString::fromUtf8("&Übernehmen"), 9000, 2880, 1215, 375);
    m_reply = std::make_shared<native::DYN_CReplyBox>(this);
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    connect(m_timer, &QTimer::timeout, this, &clsVDDevicesView::Timer1_Timer);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { raiseReqUnload(); });
    connect(cmdApply, &QPushButton::clicked, this, &clsVDDevicesView::cmdApply_Click);
    // The templates, element 0 of each array.
    for (int kind = 1; kind <= 3; ++kind)
        createWidget(kind, 0)->hide();
    InitControls();
}

clsVDDevicesView::~clsVDDevicesView()
{
    // Nothing the queue still answers reaches the view once it goes.
    m_reply->close();
    // The keys' writes still queued go out after it: what the view leaves to the station.
    for (const auto& pending : m_pendingWrites) {
        std::lock_guard lock(pending->mutex);
        if (pending->done)
            continue;
        pending->leaving = true;
        pending->mark = devcom::leavingTransferQueued(devcom::Leaving::Keys);
    }
}

std::span<const CaptionId> clsVDDevicesView::englishCaptions() const
{
    static const CaptionId captions[] = {{"cmdCancel", 104}, {"cmdApply", 105},   {"lblType", 2000},
                                         {"lblFirmware", 2001}, {"lblAddress", 2002}, {"lblIdentSwitch", 2003},
                                         {"chkConfErr", 2004}, {"chkComErr", 2005}, {"chkYBusErr", 2006},
                                         {"chkPDLenErr", 2007}};
    return captions;
}

void clsVDDevicesView::InitControls()
{
    InfoFrame->setEnabled(false);
    m_timer->setInterval(100);
    m_timer->stop();
    cmdApply->setEnabled(false);
    m_captureFlag = false;
    m_capturedNumber = 0;
    m_capturedKind = 0;
}

PanelWidget* clsVDDevicesView::createWidget(int kind, int number)
{
    PanelWidget* w = nullptr;
    switch (kind) {
    case 1: w = new clsDeviceVDButton(PanelFrame); break;
    case 2: w = new clsDeviceVDLOFO(PanelFrame); break;
    case 3: w = new clsDeviceVDDPRAM(PanelFrame); break;
    default: return nullptr;
    }
    w->setObjectName(forms::controlName(kArrayNames[kind], number));
    w->hide();
    connect(w, &PanelWidget::OnCapture, this, [this, number](int deviceType, bool captured) {
        onCapture(number, deviceType, captured);
    });
    m_widgets[kind][number] = w;
    return w;
}

PanelWidget* clsVDDevicesView::widget(int kind, int number) const
{
    const auto k = m_widgets.find(kind);
    if (k == m_widgets.end())
        return nullptr;
    const auto n = k->second.find(number);
    return n == k->second.end() ? nullptr : n->second;
}

QVariant clsVDDevicesView::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    takeRefreshArguments(objDeviceNode, objDevCom, UserData);
    lblValueType->setText(typeCaption(objDeviceNode, 0, languageId()));
    const DeviceList list = readDeviceList(objDeviceNode);
    if (list.writeProtection)
        cmdApply->setEnabled(*list.writeProtection != 1);
    m_devices = list.devices;
    m_nelmPexil = list.nelmPexil;
    m_station = objDevCom ? native::DYN_CStation::of(objDevCom) : nullptr;
    forms::Hourglass hourglass;
    beginRequests();
    ReadImage(512);
    PanelStatusRead(true);
    hourglass.release();
    tellOutcome();
    m_timer->start();
    return {};
}

bool clsVDDevicesView::LoadDeviceSettings()
{
    for (int i = 1; i <= static_cast<int>(m_devices.size()); ++i) {
        const xml::Node& device = m_devices[static_cast<size_t>(i - 1)];
        const auto placement = readPlacement(device);
        if (!placement)
            return false;
        if (placement->kind < 1 || placement->kind > 3)
            continue;
        PanelWidget* w = widget(placement->kind, i);
        if (!w)
            w = createWidget(placement->kind, i);
        QString error;
        const bool sound = w->refresh(device, panelLink() ? devCom() : DevComPtr(), &error);
        if (!sound && !w->isRefused())
            return false;   // a missing attribute: the widget stays hidden and the list ends here
        w->setPost([this](PanelWidget::Transfer transfer) { postTransfer(std::move(transfer)); });
        w->moveTwips(placement->posX, placement->posY);
        w->show();
        fitPanelFrame();
    }
    return true;
}

void clsVDDevicesView::fitPanelFrame()
{
    // The map frame reaches as far as the widgets shown on it (a memory grid that shows sixteen
    // bytes a row is wider than the design), and the buttons stand to the right of both frames.
    const int margin = forms::twipsToPixels(120);
    int right = PanelFrame->width();
    for (auto* w : PanelFrame->findChildren<PanelWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!w->isHidden())
            right = std::max(right, w->geometry().right() + 1 + margin);
    }
    if (right == PanelFrame->width())
        return;
    PanelFrame->resize(right, PanelFrame->height());
    const int buttonsLeft =
        std::max(InfoFrame->geometry().right(), PanelFrame->geometry().right()) + 1 + forms::twipsToPixels(105);
    for (QPushButton* b : {cmdCancel, cmdApply}) {
        if (b->x() < buttonsLeft)
            b->move(buttonsLeft, b->y());
    }
    if (auto* sw = findChild<ScrolledWindow*>())
        sw->ArrangeConstituentControls();
}

void clsVDDevicesView::PanelStatusRead(bool loadWidgets)
{
    if (loadWidgets && !LoadDeviceSettings())
        return;
    IPanelLink* link = panelLink();
    if (!link)
        return;
    // What is not read now is left blank: nothing of an earlier read stands as the panel's value.
    for (QLabel* l : {lblValueFirmware, lblValueAddress, lblValueIdentSwitch})
        l->clear();
    for (QCheckBox* b : {chkConfErr, chkComErr, chkYBusErr, chkPDLenErr, chkMailboxSupport, chkPLCInterfaceSupport})
        showNotRead(b);
    editPexilNetId->clear();
    // The whole status record in one read.
    PanelState state;
    if (readStep(statusName(), [&] { state = link->State(); })) {
        lblValueFirmware->setText(state.firmware);
        lblValueAddress->setText(hexText(state.address, 8));
        lblValueIdentSwitch->setText(hexText(state.identSwitch, 4));
        setCheck(chkConfErr, state.confErr);
        setCheck(chkComErr, state.comErr);
        setCheck(chkYBusErr, state.yBusErr);
        setCheck(chkPDLenErr, state.pdLenErr);
        setCheck(chkMailboxSupport, state.mbxSupport);
        setCheck(chkPLCInterfaceSupport, state.plcIntfSupport);
    }
    if (chkMailboxSupport->checkState() == Qt::Checked && m_nelmPexil) {
        const auto id = readNetId(captionName(findChild<QLabel*>(QStringLiteral("Label1"))));
        editPexilNetId->setText(id ? netIdText(*id, true) : QString());
    } else if (chkMailboxSupport->checkState() == Qt::Unchecked) {
        editPexilNetId->setText(QStringLiteral("0.0.0.0.0.0"));   // not used: the form's text
    }
}

void clsVDDevicesView::Timer1_Timer()
{
    m_timer->stop();
    if (m_tickPending)
        return;
    // Which widgets a tick shows, in the order of the list; a list element without its kind stops the polling.
    for (int i = 1; i <= static_cast<int>(m_devices.size()); ++i) {
        if (!parseWholeNumber(m_devices[static_cast<size_t>(i - 1)].attribute(QStringLiteral("DeviceTypeID"))))
            return;
    }
    const std::shared_ptr<IPanelLink> link = panelLinkOf(devCom());
    if (!link || !m_station) {
        // Offline the widgets show what offline reads give, as the view did on its own thread.
        showPolled(true, std::vector<uint8_t>(kDpramSize, 0));
        return;
    }
    // A memory widget shown shows the panel's cycle counter too: the poll reads it with the memory.
    bool wantCycles = false;
    for (int i = 1; i <= static_cast<int>(m_devices.size()); ++i) {
        if (PanelWidget* w = widget(3, i); w && w->isVisible())
            wantCycles = true;
    }
    m_tickPending = true;
    m_station->post([this, link, wantCycles, reply = m_reply](native::DYN_CStation&) {
        std::vector<uint8_t> image(kDpramSize, 0);
        bool read = true;
        try {
            link->ReadDpramBytes(0, kDpramSize, image.data());
        } catch (const ComError&) {
            read = false;
        }
        std::optional<int16_t> cycles;
        if (read && wantCycles) {
            try {
                cycles = link->PDCycles();
            } catch (const ComError&) {
                cycles.reset();   // shown as not read; the memory read stands
            }
        }
        // The reply box hands nothing over once the view has gone.
        reply->send([this, read, image = std::move(image), cycles] { showPolled(read, image, cycles); });
    });
}

void clsVDDevicesView::showPolled(bool read, const std::vector<uint8_t>& image, std::optional<int16_t> cycles)
{
    m_tickPending = false;
    if (!read)
        return;   // the panel link failed: polling stays stopped until the next RefreshData
    for (int i = 1; i <= static_cast<int>(m_devices.size()); ++i) {
        const auto kind = parseWholeNumber(m_devices[static_cast<size_t>(i - 1)].attribute(QStringLiteral("DeviceTypeID")));
        if (!kind)
            return;
        if (PanelWidget* w = widget(*kind, i); w && w->isVisible()) {
            w->setPolledImage(&image);
            w->setPolledCycles(cycles);
            try {
                w->TriggerDevice();
            } catch (const ComError&) {
                // The widget reads the image handed over: no transfer of its own can fail here.
            }
            w->setPolledImage(nullptr);
            w->setPolledCycles(std::nullopt);
        }
    }
    m_timer->start();
}

void clsVDDevicesView::postTransfer(PanelWidget::Transfer transfer)
{
    const std::shared_ptr<IPanelLink> link = panelLinkOf(devCom());
    if (!link)
        return;
    if (!m_station) {
        ignoreResult(transfer(*link), "a key the panel did not take shows so at the next poll");
        return;
    }
    std::erase_if(m_pendingWrites, [](const std::shared_ptr<PendingWrite>& p) {
        std::lock_guard lock(p->mutex);
        return p->done;
    });
    auto pending = std::make_shared<PendingWrite>();
    m_pendingWrites.push_back(pending);
    m_station->post([link, transfer = std::move(transfer), pending](native::DYN_CStation&) {
        const bool answered = transfer(*link);
        std::lock_guard lock(pending->mutex);
        pending->done = true;
        if (pending->leaving)
            devcom::leavingTransferDone(devcom::Leaving::Keys,
                                        answered ? devcom::LeavingEnd::Answered : devcom::LeavingEnd::Unanswered, pending->mark);
    });
}

void clsVDDevicesView::onCapture(int number, int kind, bool captured)
{
    if (!cmdApply->isEnabled())
        return;
    m_captureFlag = captured;
    m_capturedNumber = number;
    m_capturedKind = kind;
}

void clsVDDevicesView::PanelFrame_MouseMove(int, int, int x, int y)
{
    if (!m_captureFlag)
        return;
    if (PanelWidget* w = widget(m_capturedKind, m_capturedNumber))
        w->moveTwips(snapToGrid(x), snapToGrid(y));
}

bool clsVDDevicesView::SaveDeviceSettings()
{
    for (int i = 1; i <= static_cast<int>(m_devices.size()); ++i) {
        xml::Node device = m_devices[static_cast<size_t>(i - 1)];
        const auto kind = parseWholeNumber(device.attribute(QStringLiteral("DeviceTypeID")));
        if (!kind)
            return false;
        if (*kind < 1 || *kind > 3)
            continue;
        PanelWidget* w = widget(*kind, i);
        if (!w || !device.hasAttribute(QStringLiteral("DevicePosX")) || !device.hasAttribute(QStringLiteral("DevicePosY")))
            return false;
        device.setAttribute(QStringLiteral("DevicePosX"), QString::number(w->leftTwips()));
        device.setAttribute(QStringLiteral("DevicePosY"), QString::number(w->topTwips()));
    }
    return true;
}

void clsVDDevicesView::cmdApply_Click()
{
    SaveDeviceSettings();
    // Only what the user changed goes back to the panel; the panel's live bytes stay as they are.
    beginRequests();
    // A write the panel did not take leaves the user's changes in the image, marked as changed:
    // reading the image over them would show the panel's bytes as if the write had gone.
    if (WriteImage(256))
        ReadImage(512);
    // The widgets exist already: the status alone is read again.
    PanelStatusRead(false);
    tellOutcome();
}

} // namespace tvk::panel
