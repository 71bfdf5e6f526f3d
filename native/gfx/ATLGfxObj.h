#pragma once
// HvGfxSvr.ATLGfxObj: the station graphics. Every device of the station drawn as its picture,
// side by side; with display mode 2 the pictures follow the live process data and a click on an
// output lamp switches it. Drag to scroll; the popup menu prints, exports, switches monitoring
// and shows the log. The keyboard does all of it as well: the arrow keys, Page Up/Down, Home and
// End scroll, + and - (with or without Ctrl) and 0 zoom, Ctrl+Right/Left pick the next or previous
// output lamp and Ctrl+Down/Up the first lamp of the next or previous device, Space or Enter
// switches the lamp picked.
#include <functional>
#include <memory>
#include <QPoint>
#include <QRect>
#include <QStringList>

#include "native/gfx/scene/GfxView.h"
#include "viewkit/ViewBase.h"

class QAction;
class QMenu;
class QPrinter;

namespace tvk::native::gfx {

class CATLGfxObj : public ViewBase {
    Q_OBJECT
public:
    // Menu commands.
    enum Command { kCmdPrint = 32770, kCmdExport = 32773, kCmdOnline = 32778, kCmdLog = 32779 };

    explicit CATLGfxObj(QWidget* parent = nullptr);
    ~CATLGfxObj() override;

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;
    int DEBUGRefreshData();
    int OnPrintView();
    int OnSaveView();

    // The menu command's action (CMD_EvaluateSelection).
    void runCommand(int command);

    int displayMode() const { return m_displayMode; }
    CGfxView& view() { return m_view; }
    bool monitoring() const;
    // The picture as the screen shows it (the back buffer's client part).
    QImage renderFrame();
    // Whether the values shown are the last ones read, not current (monitoring while the reads
    // fail), and the reason then (else empty).
    bool valuesNotRead() const;
    QString notReadText() const;
    // What became of the last click on an output that did not switch it as asked (empty after one
    // that did): shown at the foot of the window until the next click.
    QString switchText() const { return m_switchText; }
    // Why monitoring stopped as it started (the coupler failed its first check), shown at the foot
    // of the window; empty while it runs or was not asked for.
    QString stoppedText() const;
    // The output lamp the keyboard picked (index into view().switches(), -1 for none).
    int pickedSwitch() const { return m_picked; }
    // Switches the lamp as a click on it does; what became of it shows at the foot.
    void switchOutput(CGfxDYNManipulator* item);
    // Whether the lamps show values read and still current (else they are drawn faded).
    bool lampsCurrent() const;

    // The band at the foot of the window that the lines above (the switch text, the reason the
    // values are not read) take; the pictures are drawn above it. Empty without such lines.
    QRect footBand() const;

    // Tests answer the print dialog (set the printer up, true to print) and the save dialog (the
    // file name, empty for cancel) through these hooks.
    using PrintHook = std::function<bool(QPrinter& printer)>;
    using SaveHook = std::function<QString()>;
    static void setPrintHook(PrintHook hook);
    static void setSaveHook(SaveHook hook);

    // "<Params><DisplayMode>n</DisplayMode></Params>": n as a C integer (0, 1 or 2; 1 is taken as
    // 0). false when the text holds no display mode first or the value is not 0..2 (mode -2).
    static bool readDisplayMode(const xml::Document& params, int& mode, LOG_CReport& log);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class Dispatcher;
    void paintPlaceholder(QPainter& painter);
    QStringList footLines() const;
    QRect footBand(qsizetype lines) const;
    void updateMenu();
    // Picks the lamp at index (wrapping round) and scrolls it into sight.
    void pick(int index);
    void scrollIntoSight(const Rect& rect);
    void zoomBy(double factor);

    std::unique_ptr<Dispatcher> m_dispatcher;
    CGfxView m_view;
    int m_displayMode = -1;
    QPoint m_dragPoint;
    bool m_dragging = false;
    CGfxFragment* m_pressed = nullptr;
    QSize m_lastSize;
    QMenu* m_menu = nullptr;
    QAction* m_online = nullptr;
    int m_notReadCode = 0;
    int m_startFailure = 0;   // the device error code of the coupler test that stopped monitoring
    QString m_switchText;
    int m_picked = -1;
};

} // namespace tvk::native::gfx
