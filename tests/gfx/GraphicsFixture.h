#pragma once
// The station graphics against the in-process simulated demo station, as the graphics' tests open
// them: the station scanned and mapped, a device that notes the writes, the control made with a
// display mode, its focus, and the lamps it draws.
#include <QApplication>
#include <QFocusEvent>
#include <gtest/gtest.h>

#include "NativeFixture.h"
#include "interfaces/HResult.h"
#include "native/cfgterm/HvCfgData.h"
#include "native/gfx/ATLGfxObj.h"
#include "native/gfx/GfxModule.h"
#include "platform/forms/MsgBox.h"

namespace tvk::test {

class GraphicsTest : public NativeTest {
protected:
    void SetUp() override
    {
        openStation(QStringLiteral("demo.xml"));
        native::CHvCfgData data;
        ASSERT_EQ(data.refresh(m_station, m_dev).status, S_OK);
        native::gfx::gfxModule().focus = false;
        m_device = std::make_shared<RefusingDevice>(m_dev, [](int, int, int) { return false; });
    }

    static QString params(int mode)
    {
        return QStringLiteral("<Params><DisplayMode>%1</DisplayMode></Params>").arg(mode);
    }

    // The control opened on the station in a display mode; result receives what RefreshData answered.
    std::unique_ptr<native::gfx::CATLGfxObj> open(int mode, QVariant* result = nullptr)
    {
        auto ctl = std::make_unique<native::gfx::CATLGfxObj>();
        ctl->resize(800, 170);
        xml::Node node = m_station;
        DevComPtr dev = m_device;
        QVariant userData(params(mode));
        const QVariant r = ctl->RefreshData(node, dev, userData);
        if (result)
            *result = r;
        return ctl;
    }

    static void focus(native::gfx::CATLGfxObj& ctl, bool in)
    {
        QFocusEvent e(in ? QEvent::FocusIn : QEvent::FocusOut);
        QApplication::sendEvent(&ctl, &e);
    }

    uint16_t peek(int table, int reg)
    {
        uint16_t v = 0;
        EXPECT_TRUE(m_sim->station().peek(0, table, reg, v));
        return v;
    }

    // The centre of lamp n of picture i (the lamps stand at (7, 16 + 9 n), 6 x 6).
    static QPoint lamp(native::gfx::CATLGfxObj& ctl, size_t picture, int n)
    {
        return QPoint(ctl.view().scrollX() + ctl.view().originOf(picture) + 10, ctl.view().scrollY() + 19 + 9 * n);
    }

    std::shared_ptr<RefusingDevice> m_device;
    forms::ScopedMsgBoxAnswer m_quiet;
};

} // namespace tvk::test
