/*
 * Shows a station as pictures in a window, follows its live values and turns clicks and keys into
 * output switches, scrolling and zooming. RefreshData fills the view from the device node, reads
 * the display mode and in mode 2 goes online through the dispatcher. The dispatcher's callbacks
 * keep what they heard in the control and ask for a repaint; renderFrame later draws pictures and
 * foot lines from that state. Measurement, back buffer, focus flag and background belong to the
 * module from gfxModule(), so controls share them. The graphics must be set up before renderFrame
 * runs, which paintEvent checks.
 */
#include "native/gfx/ATLGfxObj.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFontDatabase>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPen>
#include <QWheelEvent>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <algorithm>
#include <cstdlib>

#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "interfaces/HResult.h"
#include "native/gfx/GfxModule.h"
#include "native/gfx/draw/GfxOutput.h"
#include "native/support/PrintDialog.h"
#include "platform/forms/FileDialogs.h"
#include "platform/forms/MsgBox.h"
#include "platform/registry/RegAccess.h"
#include "viewkit/Captions.h"

namespace tvk::native::gfx {

namespace {

const QString kCaption = QStringLiteral("Station Graph");
// How far an arrow key or a wheel step scrolls (window pixels), and the zoom of one step.
constexpr int kKeyScrollStep = 40;
constexpr double kKeyZoomStep = 1.25;

// One hook for the whole process, created at the first call and so usable whatever the order of
// static initialisation. While it is empty, OnPrintView asks with the printer dialog instead.
CATLGfxObj::PrintHook& printHook()
{
    static CATLGfxObj::PrintHook h;
    return h;
}

CATLGfxObj::SaveHook& saveHook()
{
    static CATLGfxObj::SaveHook h;
    return h;
}

// Qt keeps override cursors on a stack, so each set needs its restore; tying the pair to a scope
// keeps them balanced on early returns too.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The pages of a printer or of the PDF a print into a file is painted into first.
class PrinterPages : public PageDevice {
public:
    // Keeps a reference only, so the device must outlive this object and its painter.
    explicit PrinterPages(QPagedPaintDevice& printer) : m_printer(printer) {}
    int horzRes() const override { return m_printer.width(); }
    int dpiX() const override { return m_printer.logicalDpiX(); }
    int dpiY() const override { return m_printer.logicalDpiY(); }
    bool startPage() override
    {
        // QPainter::begin already opens the first page; calling newPage for it as well would put a
        // blank sheet in front. From the second page on the painter is active and newPage moves
        // on.
        if (!m_painter.isActive())
            return m_painter.begin(&m_printer);
        return m_printer.newPage();
    }
    void drawPage(const QImage& page, const QRect& target) override { m_painter.drawImage(target, page); }
    bool endPage() override { return m_painter.isActive(); }
    // A painter that was not begun counts as finished, so a print that fails before its first page
    // does not also report a failed finish.
    bool finish() { return !m_painter.isActive() || m_painter.end(); }

private:
    QPagedPaintDevice& m_printer;
    QPainter m_painter;
};

} // namespace

namespace {

// What a click on an output lamp left, by the one rule of a request's fate; empty when it switched.
QString switchProblem(int code)
{
    if (code == ComErrNo)
        return {};
    // The dispatcher's own two refusals are sorted out first; requestFate then divides the
    // remaining codes into answer lost, not sent and failed.
    if (code == DYN_CDispatcher::kNotCurrent)
        return QStringLiteral("Output not switched: the values shown are not current; nothing was written.");
    if (code == DYN_CDispatcher::kNotWritable)
        return QStringLiteral("Output not switched: it cannot be written.");
    switch (requestFate(code)) {
    case RequestFate::AnswerLost:
        return QStringLiteral("Output switch: ") + answerLostText(code, 9) + u'.';
    case RequestFate::NotSent:
        return QStringLiteral("Output not switched: ") + notSentText(code, 9) + u'.';
    default:
        return QStringLiteral("Output not switched (%1).").arg(comErrText(code));
    }
}

} // namespace

// Receives the callbacks of the measurement for one control. It refers back to its owner, which
// holds it in m_dispatcher. The callbacks just note state and call update(), so the drawing itself
// waits for the next paint event.
class CATLGfxObj::Dispatcher : public DYN_CDispatcher {
public:
    Dispatcher(DYN_CMeasure& m, CATLGfxObj& owner) : DYN_CDispatcher(m), m_owner(owner) {}
    void OnDataChanged(bool changed) override
    {
        if (changed)
            m_owner.update();
    }
    void OnUpdate() override { m_owner.update(); }
    // The lamps and value lines show the values last read, faded, with the reason under them.
    void OnReadFailed(int code) override
    {
        // notReadText names this code. When the dispatcher is offline the code also goes into
        // m_startFailure, with ComErrTimeout1 in place of 0, because stoppedText takes 0 to mean
        // that there was no failure.
        m_owner.m_notReadCode = code;
        // Heard offline: the coupler failed the test that starts monitoring, which stopped.
        if (!online())
            m_owner.m_startFailure = code != 0 ? code : ComErrTimeout1;
        m_owner.update();
    }
    // The values are current again: a note on a click refused or unsure meanwhile is over.
    void OnReadAgain() override
    {
        m_owner.m_switchText.clear();
        m_owner.update();
    }

private:
    CATLGfxObj& m_owner;
};

void CATLGfxObj::setPrintHook(PrintHook hook)
{
    printHook() = std::move(hook);
}

void CATLGfxObj::setSaveHook(SaveHook hook)
{
    saveHook() = std::move(hook);
}

CATLGfxObj::CATLGfxObj(QWidget* parent) : ViewBase(parent)
{
    GfxModule& module = gfxModule();
    module.log().Put("Ctor: CATLGfxObj called\n");
    setObjectName(QStringLiteral("ATLGfxObj"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports moves only while a button is held, and mouseMoveEvent could not
    // show the pointing hand over a lamp.
    setMouseTracking(true);
    // Qt then skips erasing the window before a paint, so each path of paintEvent has to cover the
    // whole area, as the frame and the placeholder do.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_dispatcher = std::make_unique<Dispatcher>(module.measure(), *this);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("mnuPopup"));
    const struct {
        const char* name;
        const char* text;
        int command;
    } items[] = {{"mnuPrint", "&Print", kCmdPrint},
                 {"mnuExport", "&Export", kCmdExport},
                 {"mnuOnline", "&Online", kCmdOnline},
                 {"mnuLog", "&Log", kCmdLog}};
    for (const auto& item : items) {
        QAction* a = m_menu->addAction(QString::fromLatin1(item.text));
        a->setObjectName(QString::fromLatin1(item.name));
        // The lambda needs a copy of its own: the items array is gone by the time a menu entry is
        // chosen.
        const int command = item.command;
        connect(a, &QAction::triggered, this, [this, command] { runCommand(command); });
        if (command == kCmdOnline) {
            a->setCheckable(true);
            m_online = a;
        }
    }
    // Uses m_online without a check, so it has to come after the loop that sets it.
    updateMenu();

    // The first control of the module loads the scene.
    module.module().SetMsgBoxOwner(this);
    if (module.graphicsState == kGfxNotLoaded) {
        WaitCursor wait;
        module.setUpGraphics(this);
    }
    setCursor(Qt::OpenHandCursor);
    resize(640, 240);
}

CATLGfxObj::~CATLGfxObj()
{
    gfxModule().log().Put("FinalRelease\n");
    gfxModule().registerWindowSize(this, QSize());
}

bool CATLGfxObj::monitoring() const
{
    // Both tests are needed: the measurement is shared, and it can stand still while this
    // control's dispatcher is online.
    return m_dispatcher->online() && gfxModule().measure().running();
}

// Expects a Params root whose first child is DisplayMode. With another structure mode stays as it
// was; a value that cannot be scanned or lies outside 0 to 2 sets it to -2. Both cases return
// false.
bool CATLGfxObj::readDisplayMode(const xml::Document& params, int& mode, LOG_CReport& log)
{
    const xml::Node root = params.documentElement();
    if (root.isNull() || root.nodeName() != QLatin1String("Params"))
        return false;
    const xml::Node first = root.firstChild();
    if (first.isNull() || !first.isElement() || first.nodeName() != QLatin1String("DisplayMode"))
        return false;
    const QByteArray text = first.text().toLatin1();
    char* end = nullptr;
    // Base 0 also takes hexadecimal and octal, so "0x2" gives 2. Text without a number leaves end
    // at the start, which tells it from a real 0.
    const long v = std::strtol(text.constData(), &end, 0);
    const bool scanned = end && end != text.constData();
    if (!scanned || v < 0 || v > 2) {
        log.Put("CDisplayMode: scan failed\n");
        mode = -2;
        return false;
    }
    // 0 and 1 both become 0, and 2 stays 2. Mode 1 therefore does not come from the parameters;
    // runCommand sets it when monitoring is switched off from the menu.
    mode = v == 1 ? 0 : static_cast<int>(v);
    return true;
}

QVariant CATLGfxObj::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    GfxModule& module = gfxModule();
    LOG_CReport& log = module.log();
    log.Put("RD: Gfx-RefreshData start\n");
    // Stays E_FAIL until the display mode has been read. A failure to go online after that still
    // answers S_OK and is told in the foot of the window instead.
    int result = E_FAIL;
    // Captures result by reference, so each exit logs the end and returns the value held at that
    // moment.
    auto end = [&] {
        log.Put("RD: Gfx-RefreshData end\n");
        return QVariant(result);
    };
    QString message;
    if (!log.CheckDirectory(message)) {
        forms::MsgBox::show(this, message, kCaption, forms::MsgBox::Icon::Exclamation);
        return end();
    }
    const CastResult cast = CastDeviceNode(objDeviceNode, log);
    if (cast.status != 0) {
        const QString text = cast.status == -32767   ? QStringLiteral("Fatal error")
                             : cast.status == -32766 ? QStringLiteral("Out of memory error")
                             : cast.message.isEmpty() ? QStringLiteral("No memory to allocate error description")
                                                      : cast.message;
        forms::MsgBox::show(this, text, kCaption, forms::MsgBox::Icon::Critical);
        raiseReqUnload();   // the host closes the document window
        return end();
    }
    keepRefreshArguments(objDeviceNode, objDevCom);
    const ProcessDataGlobal global = PD_ParseProcessDataGlobal(objDeviceNode, log);
    // A failure here is only logged: the devices are still added, with the endian value the result
    // carries.
    if (global.status != 0)
        log.Printf("%s\n", qPrintable(global.message));
    const xml::Node devices = cast.document.selectSingleNode(QStringLiteral("/Station/Devices"));
    if (devices)
        for (const xml::Node& d : devices.selectNodes(QStringLiteral("./Device")))
            m_view.AddDevice(d, m_dispatcher.get(), global.endian, module.scene(), log);
    for (const auto& p : m_view.pictures())
        p->SurfaceKind();

    // The pictures are in the view by now, so parameters that cannot be loaded cost the monitoring
    // and the result, not the display of the station.
    CUserDataXml params;
    if (params.Load(UserData, message) != 0) {
        forms::MsgBox::show(this, QStringLiteral("Online monitoring not possible\n") + message, kCaption,
                            forms::MsgBox::Icon::Exclamation);
    } else {
        // Starts from the present mode, so parameters of the wrong structure leave it unchanged,
        // while a failed scan stores -2, for which updateMenu greys the Online entry.
        int mode = m_displayMode;
        const bool read = readDisplayMode(params.document(), mode, log);
        m_displayMode = mode;
        if (read) {
            // A coupler that fails its test at once stops monitoring: the foot says why.
            if (m_displayMode == 2 && !m_dispatcher->RD_GoOnline(objDevCom, 1))
                m_startFailure = module.measure().startFailure();
            result = S_OK;
        }
    }
    m_view.setValueLines(m_displayMode == 2);
    updateMenu();
    update();
    return end();
}

// Feeds RefreshData with the first child of the root of debug.xml, no device connection and
// display mode 0, so it does not go online. S_FALSE means that there was no usable file; the
// result of RefreshData itself is not passed on.
int CATLGfxObj::DEBUGRefreshData()
{
    xml::Document doc;
    if (!doc.load(gfxModule().graphFolder + QStringLiteral("xml/debug.xml")))
        return S_FALSE;
    const xml::Node root = doc.documentElement();
    if (root.isNull())
        return S_FALSE;
    xml::Node node = root.firstChild();
    if (node.isNull())
        return S_FALSE;
    DevComPtr none;
    QVariant userData(QStringLiteral("<Params><DisplayMode>0</DisplayMode></Params>"));
    RefreshData(node, none, userData);
    return S_OK;
}

// Draws one window's content into the module's shared back buffer: background, pictures clipped
// above the foot, the frame of the picked lamp, then the foot lines. It returns a copy, so the
// buffer can serve another control straight away.
QImage CATLGfxObj::renderFrame()
{
    GfxModule& module = gfxModule();
    // A new size is registered before the painter opens, because a QImage must not be replaced
    // while a painter is active on it.
    if (size() != m_lastSize) {
        m_lastSize = size();
        module.registerWindowSize(this, size());
    }
    QImage& back = module.backBuffer();
    QPainter p(&back);
    p.fillRect(QRect(0, 0, width(), height()), QColor::fromRgb(module.currentBackground));
    DrawState state;
    // The focus flag is the module's, not this window's, so it tells whether the graphics have the
    // focus, whichever control got it.
    state.showValues = monitoring() && module.focus;
    // Before the first read came back, and while nothing is read (the window without the focus
    // polls nothing: another view may switch the outputs meanwhile), the lamps hold no current
    // value of the station: they are faded as values that could not be read are.
    state.valuesRead = lampsCurrent();
    state.background = module.currentBackground;
    // The reason once, at the foot of the window; what became of a click above it. The foot lines
    // keep a band of their own: the pictures (their value lines too) end above it, and a drag
    // scrolls what lies under it into view.
    const QStringList foot = footLines();
    const QRect band = footBand(foot.size());
    // The clip keeps pictures out of the foot band. It must be undone before the foot lines are
    // drawn, or they would be cut away themselves.
    p.save();
    p.setClipRect(QRect(0, 0, width(), band.top()));
    m_view.Draw(p, width(), band.top(), state);
    // The lamp the keyboard picked, framed while the window has the focus.
    if (hasFocus() && m_picked >= 0) {
        const auto spots = m_view.switches();
        // m_picked is an index into a list fetched anew each time, so it is checked against the
        // present length.
        if (m_picked < static_cast<int>(spots.size())) {
            const Rect r = spots[static_cast<size_t>(m_picked)].spot.rect;
            const double z = m_view.zoom();
            // Picture to window pixels: add the scroll offset, then multiply by the zoom. A left
            // edge at 100 with scrollX -20 and zoom 1.25 lands at 100.
            const QRectF on((r.left + m_view.scrollX()) * z, (r.top + m_view.scrollY()) * z, (r.right - r.left) * z,
                            (r.bottom - r.top) * z);
            p.setPen(QPen(Qt::black, 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            // Leaves one pixel free around the lamp: for edges at 10 and 20 the lamp fills pixels
            // 10 to 19 and the frame lines fall on 8 and 21.
            p.drawRect(on.adjusted(-2, -2, 1, 1));
        }
    }
    p.restore();
    if (!foot.isEmpty()) {
        p.fillRect(band, QColor::fromRgb(module.currentBackground));
        p.setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
        p.setPen(Qt::black);
        const QFontMetrics fm = p.fontMetrics();
        // Baseline of the first line, counted up from the bottom so that the last line ends 4
        // pixels above the edge. With height 240, descent 4, spacing 16 and two lines the
        // baselines are 216 and 232. footBand repeats this sum, so both must change together.
        int y = height() - 4 - fm.descent() - (static_cast<int>(foot.size()) - 1) * fm.lineSpacing();
        for (const QString& line : foot) {
            p.drawText(4, y, fm.elidedText(line, Qt::ElideRight, std::max(width() - 8, 0)));
            y += fm.lineSpacing();
        }
    }
    p.end();
    return back.copy(0, 0, width(), height());
}

// Collects the lines from top to bottom. The not-read line needs the dispatcher online and the
// stopped line needs it offline, so at most two lines appear together.
QStringList CATLGfxObj::footLines() const
{
    QStringList foot;
    if (!m_switchText.isEmpty())
        foot << m_switchText;
    if (valuesNotRead())
        foot << notReadText();
    if (const QString stopped = stoppedText(); !stopped.isEmpty())
        foot << stopped;
    return foot;
}

QString CATLGfxObj::stoppedText() const
{
    // The code may stay set after a later start succeeds; being online is what hides the line
    // then.
    if (m_startFailure == 0 || m_dispatcher->online())
        return {};
    return QStringLiteral("Monitoring stopped: the coupler did not pass its first check (table 0 R%1: %2).")
        .arg(family::kCouplerRegFeature)
        .arg(comErrText(m_startFailure));
}

QRect CATLGfxObj::footBand(qsizetype lines) const
{
    // Without lines the band is empty and its top equals the window height, which gives the
    // pictures the whole window.
    if (lines <= 0)
        return QRect(0, height(), width(), 0);
    // Measured as the back buffer's painter measures the lines.
    const QFontMetrics fm(QFontDatabase::systemFont(QFontDatabase::GeneralFont), &gfxModule().backBuffer());
    // The first baseline less the ascent and 2 pixels of air. With height 240, descent 4, spacing
    // 16, ascent 12 and two lines the top is 202. A window too low for its lines gets a band from
    // 0.
    const int top = std::max(height() - 4 - fm.descent() - static_cast<int>(lines - 1) * fm.lineSpacing() - fm.ascent() - 2, 0);
    return QRect(0, top, width(), height() - top);
}

QRect CATLGfxObj::footBand() const
{
    return footBand(footLines().size());
}

bool CATLGfxObj::lampsCurrent() const
{
    if (valuesNotRead())
        return false;
    // Without monitoring the lamps are not claimed to be live, so they are not faded. With
    // monitoring they need a completed first read and values that are still current.
    if (!monitoring())
        return true;
    const DYN_CMeasure& measure = gfxModule().measure();
    return measure.firstReadDone() && measure.current();
}

bool CATLGfxObj::valuesNotRead() const
{
    return m_dispatcher->online() && gfxModule().measure().readFailing();
}

QString CATLGfxObj::notReadText() const
{
    return valuesNotRead() ? QStringLiteral("Process data could not be read (%1); faded: the values last read.")
                                 .arg(comErrText(m_notReadCode))
                           : QString();
}

void CATLGfxObj::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (gfxModule().graphicsState != kGfxReady) {
        paintPlaceholder(painter);
        return;
    }
    const QImage frame = renderFrame();
    painter.drawImage(0, 0, frame);
}

void CATLGfxObj::paintPlaceholder(QPainter& painter)
{
    const QRect r = rect();
    painter.fillRect(r, QColor(0, 0, 255));
    painter.setPen(Qt::white);
    painter.setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    const QFontMetrics fm = painter.fontMetrics();
    const QPoint c = r.center();
    for (const auto& [text, dy] : {std::pair{QStringLiteral("ATLGfxObj"), -10}, {QStringLiteral("ATLGfxObj Class"), 10}})
        painter.drawText(c.x() - fm.horizontalAdvance(text) / 2, c.y() + dy, text);
}

void CATLGfxObj::focusInEvent(QFocusEvent* event)
{
    GfxModule& module = gfxModule();
    module.log().Put("WM_SETFOCUS\n");
    // Shared with the other controls: renderFrame takes both the background and the showing of
    // values from the module, not from the widget's own focus.
    module.focus = true;
    module.currentBackground = module.backgrounds.focused;
    ViewBase::focusInEvent(event);
    update();
}

void CATLGfxObj::focusOutEvent(QFocusEvent* event)
{
    // A menu or popup of the program (the graphics' own menu, a menu of the main window) takes
    // the focus only while it is open: the graphics keep watching, with their outputs and lease.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::MenuBarFocusReason) {
        // Leaves before the module's focus flag and background change, so values stay visible
        // behind the open menu.
        ViewBase::focusOutEvent(event);
        return;
    }
    GfxModule& module = gfxModule();
    module.log().Put("WM_KILLFOCUS\n");
    module.focus = false;
    module.currentBackground = module.backgrounds.unfocused;
    // The outputs the lease switched fall back to 0 while nobody watches them.
    if (m_dispatcher->online() && module.measure().running() && module.measure().mode() == 0)
        module.measure().ReleaseLease();
    ViewBase::focusOutEvent(event);
    update();
}

void CATLGfxObj::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;   // right button presses are swallowed; the menu comes with the context menu event
    const QPoint p = event->position().toPoint();
    CGfxFragment* item = nullptr;
    // A press on a lamp is just remembered; the switch happens on release. Returning here leaves
    // m_dragging false, so moving the mouse from a lamp does not scroll the view.
    if (monitoring() && m_view.ClickTest(p.x(), p.y(), &item) == kHitClickable) {
        setCursor(Qt::PointingHandCursor);
        m_pressed = item;
        return;
    }
    setCursor(Qt::ClosedHandCursor);
    m_dragPoint = p;
    m_dragging = true;
}

void CATLGfxObj::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    CGfxFragment* item = nullptr;
    // Cleared on each left release, whatever follows, so a remembered lamp cannot match a later
    // click. Letting go away from the pressed lamp thus cancels the switch.
    CGfxFragment* pressed = std::exchange(m_pressed, nullptr);
    if (monitoring() && m_view.ClickTest(p.x(), p.y(), &item) == kHitClickable && item == pressed) {
        if (auto* m = dynamic_cast<CGfxDYNManipulator*>(item))
            switchOutput(m);
        return;
    }
    setCursor(Qt::OpenHandCursor);
    m_dragging = false;
}

void CATLGfxObj::switchOutput(CGfxDYNManipulator* item)
{
    if (!item || !monitoring())
        return;
    // What became of the switch is told when the station answered.
    QPointer<CATLGfxObj> self(this);
    item->Switch(gfxModule().log(), [self](int code) {
        if (!self)
            return;
        self->m_switchText = switchProblem(code);
        self->update();
    });
}

void CATLGfxObj::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (!m_dragging) {
        setCursor(monitoring() && m_view.HoverTest(p.x(), p.y()) == kHitClickable ? Qt::PointingHandCursor
                                                                                  : Qt::OpenHandCursor);
        return;
    }
    // The release may have gone elsewhere, so a move without the left button ends the drag.
    if (event->buttons() & Qt::LeftButton) {
        // Scrolls by the way since the last move, not since the press; m_dragPoint therefore has
        // to follow each time.
        m_view.Scroll(p.x() - m_dragPoint.x(), p.y() - m_dragPoint.y());
        setCursor(Qt::ClosedHandCursor);
        m_dragPoint = p;
        update();
    } else {
        setCursor(Qt::OpenHandCursor);
        m_dragging = false;
    }
}

// The base class would treat the second press of a double click as an ordinary press. Left empty,
// m_pressed stays null and the second release switches nothing, so a double click switches an
// output once.
void CATLGfxObj::mouseDoubleClickEvent(QMouseEvent*) {}

void CATLGfxObj::wheelEvent(QWheelEvent* event)
{
    // Qt reports 120 for one wheel notch, so 240 gives 2 steps. The division rounds to whole
    // numbers: a delta of 40 gives none.
    const QPoint steps = event->angleDelta() / 120;
    // Ctrl zooms by one step per event, however far the wheel turned. Shift turns the vertical
    // wheel into sideways scrolling; otherwise both axes scroll, 2 steps by 80 pixels.
    if (event->modifiers() & Qt::ControlModifier) {
        if (steps.y() != 0)
            zoomBy(steps.y() > 0 ? kKeyZoomStep : 1 / kKeyZoomStep);
    } else if (event->modifiers() & Qt::ShiftModifier) {
        m_view.Scroll(steps.y() * kKeyScrollStep, 0);
    } else {
        m_view.Scroll(steps.x() * kKeyScrollStep, steps.y() * kKeyScrollStep);
    }
    event->accept();
    update();
}

// Factor 0 asks for zoom 1.0; others multiply the present zoom. A step in by 1.25 and one out by 1
// / 1.25 = 0.8 cancel each other.
void CATLGfxObj::zoomBy(double factor)
{
    m_view.setZoom(factor == 0 ? 1.0 : m_view.zoom() * factor);
    update();
}

// Treats each axis by itself: one on which the rectangle is fully visible keeps its scroll, the
// other is centred. With width 640 and zoom 2 the window shows 320 picture pixels; a lamp from 400
// to 420 at scroll 0 gets sx = 160 - 410 = -250 and stands at 150 to 170.
void CATLGfxObj::scrollIntoSight(const Rect& rect)
{
    const double z = m_view.zoom();
    // What the window shows above its foot, in the pictures' pixels.
    const double w = width() / z;
    const double h = footBand().top() / z;
    int sx = m_view.scrollX();
    int sy = m_view.scrollY();
    if (rect.left + sx < 0 || rect.right + sx > w)
        sx = static_cast<int>(w / 2 - (rect.left + rect.right) / 2.0);
    if (rect.top + sy < 0 || rect.bottom + sy > h)
        sy = static_cast<int>(h / 2 - (rect.top + rect.bottom) / 2.0);
    m_view.scrollTo(sx, sy);
}

void CATLGfxObj::pick(int index)
{
    const auto spots = m_view.switches();
    if (spots.empty()) {
        m_picked = -1;
        return;
    }
    const int n = static_cast<int>(spots.size());
    // Wraps in both directions. The remainder in C++ keeps the sign, hence the added n: with 5
    // lamps -1 becomes 4, and 5 becomes 0.
    m_picked = ((index % n) + n) % n;
    scrollIntoSight(spots[static_cast<size_t>(m_picked)].spot.rect);
    update();
}

void CATLGfxObj::keyPressEvent(QKeyEvent* event)
{
    // Arrows and Enter on the numeric keypad carry the keypad flag; without removing it they would
    // match neither ctrl nor plain.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods == Qt::ControlModifier;
    const bool plain = mods == Qt::NoModifier || mods == Qt::ShiftModifier;
    // Paging keeps 80 pixels of the old view: a 640 pixel window moves by 560. Narrow windows
    // still move by at least 40.
    const int page = std::max(width() - 2 * kKeyScrollStep, kKeyScrollStep);
    const auto spots = m_view.switches();
    // The first lamp of the device after (or before) the one of the lamp picked.
    auto nextDevice = [&](bool forward) {
        if (spots.empty())
            return;
        if (m_picked < 0 || m_picked >= static_cast<int>(spots.size())) {
            pick(forward ? 0 : static_cast<int>(spots.size()) - 1);
            return;
        }
        // The loops below rely on the lamps of one picture standing next to each other in the
        // list. With pictures 0 0 1 1 2 and lamp 3 picked, forward goes to lamp 4 and back goes to
        // lamp 0; forward from lamp 4 wraps to lamp 0.
        const size_t now = spots[static_cast<size_t>(m_picked)].picture;
        int i = m_picked;
        if (forward) {
            while (i < static_cast<int>(spots.size()) && spots[static_cast<size_t>(i)].picture == now)
                ++i;
            pick(i < static_cast<int>(spots.size()) ? i : 0);
            return;
        }
        // Back to the first lamp of the device before.
        while (i >= 0 && spots[static_cast<size_t>(i)].picture == now)
            --i;
        // Going back from the first device wraps to the last lamp; the next loop then walks to the
        // first lamp of that device.
        if (i < 0)
            i = static_cast<int>(spots.size()) - 1;
        const size_t before = spots[static_cast<size_t>(i)].picture;
        while (i > 0 && spots[static_cast<size_t>(i - 1)].picture == before)
            --i;
        pick(i);
    };
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        // With nothing picked, Right starts at lamp 0 and Left passes -1, which pick wraps to the
        // last lamp. Modifiers other than Ctrl or Shift leave the key to the base class.
        if (ctrl)
            pick(m_picked < 0 ? (event->key() == Qt::Key_Right ? 0 : -1) : m_picked + (event->key() == Qt::Key_Right ? 1 : -1));
        else if (plain)
            m_view.Scroll(event->key() == Qt::Key_Left ? kKeyScrollStep : -kKeyScrollStep, 0);
        else
            break;
        update();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (ctrl)
            nextDevice(event->key() == Qt::Key_Down);
        else if (plain)
            m_view.Scroll(0, event->key() == Qt::Key_Up ? kKeyScrollStep : -kKeyScrollStep);
        else
            break;
        update();
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        m_view.Scroll(event->key() == Qt::Key_PageUp ? page : -page, 0);
        update();
        return;
    case Qt::Key_Home:
        m_view.scrollTo(0, 0);
        update();
        return;
    case Qt::Key_End: {
        const Rect extent = m_view.screenExtent();
        const double shown = width() / m_view.zoom();
        // Brings the right edge of the pictures to the right edge of the window: an extent of 1000
        // in a 640 pixel window at zoom 1 scrolls to -360. Pictures that fit go back to 0.
        m_view.scrollTo(extent.right > shown ? static_cast<int>(shown - extent.right) : 0, 0);
        update();
        return;
    }
    case Qt::Key_Plus:
    // On many keyboards plus shares its key with the equals sign, so zooming in works without
    // Shift as well.
    case Qt::Key_Equal:
        zoomBy(kKeyZoomStep);
        return;
    case Qt::Key_Minus:
        zoomBy(1 / kKeyZoomStep);
        return;
    case Qt::Key_0:
        zoomBy(0);
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Without a valid pick, or with a modifier held, the key goes on to the base class.
        // Whether monitoring runs is checked in switchOutput.
        if (mods == Qt::NoModifier && m_picked >= 0 && m_picked < static_cast<int>(spots.size())) {
            switchOutput(spots[static_cast<size_t>(m_picked)].spot.item);
            return;
        }
        break;
    default:
        break;
    }
    ViewBase::keyPressEvent(event);
}

// Modes 1 and 2 are the two sides of the Online entry; in other modes it is greyed. A checkable
// action flips its own mark when chosen, so runCommand calls this afterwards to set it by
// m_displayMode.
void CATLGfxObj::updateMenu()
{
    m_online->setChecked(m_displayMode == 2);
    m_online->setEnabled(m_displayMode == 1 || m_displayMode == 2);
}

void CATLGfxObj::contextMenuEvent(QContextMenuEvent* event)
{
    updateMenu();
    // A menu opened from the keyboard has no meaningful mouse position, so it appears near the
    // window's upper left corner.
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(10, 10)) : event->globalPos();
    const QCursor previous = cursor();
    setCursor(Qt::ArrowCursor);
    m_menu->exec(at);
    setCursor(previous);
}

void CATLGfxObj::runCommand(int command)
{
    GfxModule& module = gfxModule();
    switch (command) {
    case kCmdPrint:
        OnPrintView();
        break;
    case kCmdExport:
        OnSaveView();
        break;
    case kCmdOnline:
        // Switches between 2 and 1. The measurement is the module's, so stopping it here also
        // stops it for the other controls that use it.
        if (m_displayMode == 2) {
            m_displayMode = 1;
            module.measure().StopMeasure();
        } else if (m_displayMode == 1) {
            m_displayMode = 2;
            // Only a control that went online restarts the timer.
            if (m_dispatcher->online())
                ignoreResult(module.measure().RestartMeasure(), "an online control has its dispatcher to restart");
        }
        m_view.setValueLines(m_displayMode == 2);
        updateMenu();
        update();
        break;
    case kCmdLog:
        gfxModule().log().ShowDialog(this);
        break;
    default:
        module.module().MsgBoxInfo(QStringLiteral("CMD_EvaluateSelection\ninvalid menu-id"));
        break;
    }
}

int CATLGfxObj::OnPrintView()
{
    NativeModule& module = gfxModule().module();
    if (m_view.Extent().isEmpty()) {
        module.MsgBoxInfo(QStringLiteral("View is empty"));
        return S_OK;
    }
    QPrinter printer;
    printer.setDocName(QStringLiteral("Tarvik - StationGraph"));
    printer.setCopyCount(1);
    // A hook that returns false counts as a cancelled dialog; both end with S_OK and no message.
    if (printHook()) {
        if (!printHook()(printer))
            return S_OK;
    } else {
        if (!choosePrinter(printer, this))
            return S_OK;
    }
    WaitCursor wait;
    update();
    QString error;
    bool finished = true;
    QString fileError;
    const bool printed = printPages(printer, [&](QPagedPaintDevice& device) {
        PrinterPages pages(device);
        const bool painted = printView(m_view, pages, error) >= 0;
        // Called even when printView failed, so it must not be joined to painted by a
        // short-circuit: the painter has to be closed before printPages goes on with the device.
        finished = pages.finish();
        return painted && finished;
    }, &fileError);
    if (!error.isEmpty())
        forms::MsgBox::show(this, error, QStringLiteral("Error"), forms::MsgBox::Icon::Critical);
    if (!finished)
        forms::MsgBox::show(this, QStringLiteral("Finish print job failed"), QStringLiteral("Error"),
                            forms::MsgBox::Icon::Critical);
    // A print into a file that cannot be written keeps the old file and names it.
    if (!printed && !fileError.isEmpty())
        forms::MsgBox::show(this, fileError + QLatin1Char('\n') + QDir::toNativeSeparators(printer.outputFileName()),
                            QStringLiteral("Error"), forms::MsgBox::Icon::Critical);
    return S_OK;
}

int CATLGfxObj::OnSaveView()
{
    NativeModule& module = gfxModule().module();
    if (m_view.Extent().isEmpty()) {
        module.MsgBoxInfo(QStringLiteral("View is empty"));
        return S_OK;
    }
    gfxModule().log().Put("SG_WV: CreateSurface: ");
    // The picture is made before the file name is asked for, so a lack of memory shows up before
    // the user has chosen a path.
    const QImage image = snapshotImage(m_view);
    if (image.isNull()) {
        module.MsgBoxInfo(QStringLiteral("SaveView: CreateSurface failed.\nMaybe not enough system-memory available."));
        return S_OK;
    }
    gfxModule().log().Put("OK\n");
    QString path;
    if (saveHook())
        path = saveHook()();
    else
        path = forms::getSaveFileName(this,
                                      lang::pick(LanguageHelper::current(), QStringLiteral("Stationsbild speichern"),
                                                 QStringLiteral("Save Station Picture")),
                                      QStringLiteral("Snap.bmp"), QStringLiteral("Bitmap File (*.bmp)"));
    if (path.isEmpty())
        return S_OK;
    // "Snap" becomes "Snap.bmp", while "Snap.BMP" and "Snap.dib" stay as typed; the content is a
    // bitmap in each case.
    if (!path.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive) && !path.contains(QLatin1Char('.')))
        path += QStringLiteral(".bmp");
    WaitCursor wait;
    QString step;
    QString why;
    // step and why are filled by the writer and shown with the path, so the message tells what
    // failed and where.
    if (!writeBmp8(image, path, step, &why))
        module.MsgBoxInfo(step + QLatin1Char('\n') + why + QLatin1Char('\n') + QDir::toNativeSeparators(path));
    return S_OK;
}

} // namespace tvk::native::gfx
