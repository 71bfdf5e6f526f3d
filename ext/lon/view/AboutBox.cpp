/*
 * Puts together a small dialog with a drawn picture, the version text and an OK button, and shows
 * it over a given window. run creates the box on the stack, places it, and either enters the modal
 * loop or, with a hook installed, shows the box and hands it to the hook. setHook and run share
 * one process-wide hook, held in a function-local static.
 */
#include "ext/lon/view/AboutBox.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/forms/WindowPlacement.h"
#include "platform/version/ComponentVersion.h"

namespace tvk::lon {

namespace {

AboutBox::Hook& hook()
{
    static AboutBox::Hook h;
    return h;
}

// The box's picture: a terminal with its green status lamp.
QPixmap picture()
{
    QPixmap pm(48, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
    p.setBrush(QColor(0xE8, 0xE8, 0xE0));
    p.drawRoundedRect(QRectF(4, 2, 40, 60), 4, 4);
    p.setBrush(QColor(0x30, 0xB0, 0x40));
    p.drawEllipse(QRectF(16, 10, 16, 16));
    p.setBrush(QColor(0x90, 0x90, 0x90));
    p.drawRect(QRectF(12, 36, 24, 18));
    return pm;
}

} // namespace

AboutBox::AboutBox(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmLonAbout"));
    setWindowTitle(QString());
    auto* layout = new QVBoxLayout(this);
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("imgAbout"));
    image->setPixmap(picture());
    image->setAlignment(Qt::AlignCenter);
    layout->addWidget(image);
    auto* title = new QLabel(QStringLiteral("QT6251 LON terminal view"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    m_version = new QLabel(versionText(), this);
    m_version->setObjectName(QStringLiteral("lblVersion"));
    m_version->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_version);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(m_ok, 0, Qt::AlignCenter);
}

QString AboutBox::versionText()
{
    // The address of this function tells which binary holds it, so the version read is that of the
    // library and not of the program that loaded it.
    const QString file = version::fileHolding(reinterpret_cast<const void*>(&AboutBox::versionText));
    const std::optional<version::ComponentVersion> v = version::readFileVersion(file, QStringLiteral("HvTermLon"));
    return v ? QStringLiteral("v%1.%2.%3.%4").arg(v->major).arg(v->minor).arg(v->build).arg(v->revision)
             : QStringLiteral("v0.0.0.0");
}

void AboutBox::run(QWidget* owner)
{
    AboutBox box(owner);
    forms::placeOver(&box, owner);
    if (hook()) {
        box.show();
        // The box is a local and is destroyed when run returns, so the hook must not keep the
        // reference.
        hook()(box);
        return;
    }
    box.exec();
}

AboutBox::Hook AboutBox::setHook(Hook h)
{
    // The former hook goes back to the caller, who can install it again; an empty one restores the
    // modal loop.
    Hook previous = std::move(hook());
    hook() = std::move(h);
    return previous;
}

} // namespace tvk::lon
