#pragma once
// The pages of the four- and eight-channel analog output terminals: six operating-mode bits of R32,
// user offset R33 (signed), user gain R34 and user activation value R35 (signed for the type named
// by the page's prefix), raw register values, for one channel or all channels.
#include "views/termhw/pagebase/HwPageBase.h"

namespace tvk::termhw {

class AnalogOutputPage : public HwPageBase {
    Q_OBJECT
protected:
    AnalogOutputPage(const QString& signedPrefix, QWidget* parent);
    void applyVariants() override;

private:
    QString m_signedPrefix;
};

class configQT42x4 : public AnalogOutputPage {
    Q_OBJECT
public:
    explicit configQT42x4(QWidget* parent = nullptr) : AnalogOutputPage(QStringLiteral("QT4294"), parent) {}
};

class configQT42x8 : public AnalogOutputPage {
    Q_OBJECT
public:
    explicit configQT42x8(QWidget* parent = nullptr) : AnalogOutputPage(QStringLiteral("QT4298"), parent) {}
};

} // namespace tvk::termhw
