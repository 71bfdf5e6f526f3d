/*
 * Draws switch pictures with QPainter, and lays out and connects the twenty pictures of a
 * ten-switch frame. addDipSwitches creates an on and an off picture at the same place for each
 * switch and enters them in the array; onDipClicks then connects the entries, so it has to run
 * after the array is filled. A picture's look is fixed when it is constructed, so a switch changes
 * by showing the one or the other picture, and a click merely reports the element number.
 */
#include "views/term/ethernet/DipPicture.h"

#include <QPainter>

#include "platform/forms/ControlNames.h"

namespace tvk::term::ethernet {

DipPicture::DipPicture(QWidget* parent, Look look, int number) : QAbstractButton(parent), m_look(look), m_number(number)
{
    // A click leaves the keyboard focus where it is, for example in an entry field.
    setFocusPolicy(Qt::NoFocus);
}

void DipPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    switch (m_look) {
    case Look::Grey:
    case Look::White:
    case Look::Housing: {
        const QColor fill = m_look == Look::Grey    ? QColor(128, 128, 128)
                            : m_look == Look::White ? QColor(255, 255, 255)
                                                    : QColor(54, 83, 144);
        p.fillRect(r, fill);
        p.setPen(QColor(40, 40, 40));
        // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size,
        // so it is shrunk to keep them visible.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        break;
    }
    case Look::Legend: {
        p.fillRect(r, QColor(40, 40, 40));
        p.setPen(Qt::white);
        const int cx = r.width() / 2;
        const int h = r.height() / 2;
        p.drawLine(cx, 4, cx, h);
        p.drawLine(cx - 4, h - 5, cx, h);
        p.drawLine(cx + 4, h - 5, cx, h);
        QFont f = font();
        f.setPixelSize(std::max(8, r.width() / 2));
        p.setFont(f);
        p.drawText(QRect(0, h, r.width(), h), Qt::AlignCenter, QStringLiteral("on"));
        break;
    }
    case Look::LeverUp:
    case Look::LeverDown: {
        p.fillRect(r, QColor(40, 40, 40));
        const int slotHeight = r.height() * 2 / 3;
        const QRect slot(2, 2, r.width() - 4, slotHeight);
        p.fillRect(slot, QColor(90, 90, 90));
        // With a height of 30 the slot is 20 high from y = 2; the raised lever fills 2 to 11, the
        // lowered one 11 to 20.
        const QRect lever = m_look == Look::LeverUp ? QRect(slot.left(), slot.top(), slot.width(), slot.height() / 2)
                                                    : QRect(slot.left(), slot.center().y(), slot.width(), slot.height() / 2);
        p.fillRect(lever, Qt::white);
        p.setPen(m_look == Look::LeverUp ? QColor(150, 150, 150) : QColor(255, 255, 255));
        QFont f = font();
        f.setPixelSize(std::max(7, r.width() / 2));
        p.setFont(f);
        p.drawText(QRect(0, slotHeight + 2, r.width(), r.height() - slotHeight - 2), Qt::AlignCenter,
                   QString::number(m_number));
        break;
    }
    }
}

void addDipSwitches(QWidget* frame, DipPictures& pictures, DipPicture::Look onLook, DipPicture::Look offLook,
                    int left, int step, int top, const std::function<int(int k)>& width, int height)
{
    for (int k = 1; k <= 10; ++k) {
        // With left 100 and step 50, switch 3 stands at 200 twips.
        const int x = left + step * (k - 1);
        // The on picture first, so that the off picture lies in front of it.
        auto* on = new DipPicture(frame, onLook, k);
        on->setObjectName(forms::controlName(QStringLiteral("picDip"), 10 + k));
        forms::placeTwips(on, x, top, width(k), height);
        auto* off = new DipPicture(frame, offLook, k);
        off->setObjectName(forms::controlName(QStringLiteral("picDip"), k));
        forms::placeTwips(off, x, top, width(k), height);
        // Entry 0 is not set here; the frame owns the pictures as their Qt parent.
        pictures[static_cast<size_t>(k)] = off;
        pictures[static_cast<size_t>(10 + k)] = on;
    }
}

void onDipClicks(const DipPictures& pictures, QObject* context, const std::function<void(int e)>& click)
{
    for (int e = 1; e <= 20; ++e)
        QObject::connect(pictures[static_cast<size_t>(e)], &QAbstractButton::clicked, context, [click, e] { click(e); });
}

} // namespace tvk::term::ethernet
