#pragma once
// What the pictures of one scene may take together, as the scene is loaded: the work of making
// them (in the steps of EmfDrawWork, about a pixel written each) and the pixels they hold. Each
// metafile and each surface is bounded on its own, but a scene may name any number of them: twenty
// metafiles of the largest size, each within its own bound, held the login for seconds and more
// than a gigabyte. A picture that does not fit in what is left is refused, with the reason, before
// its memory is taken.
#include <QString>
#include <QtGlobal>

namespace tvk::native::gfx {

class PictureBudget {
public:
    // A picture of the scene is made (cleared, drawn or decoded, keyed) a pixel at a time.
    static constexpr double kStepsPerPicturePixel = 1;
    // About a second of work for the whole scene: what the largest metafile may take to draw with
    // the largest picture made for it.
    static constexpr double kDefaultWork = 6.0e7;
    // Two pictures of the largest size (4096 x 4096), 128 MiB.
    static constexpr qint64 kDefaultPixels = qint64(32) << 20;

    explicit PictureBudget(double work = kDefaultWork, qint64 pixels = kDefaultPixels)
        : m_maxWork(work), m_maxPixels(pixels)
    {
    }

    // Takes the work and the pixels of one picture; false with the reason, and nothing taken, when
    // the scene has not that much left.
    bool take(double work, qint64 pixels, QString& why);
    // What making a picture of that many pixels takes, besides drawing into it.
    static double making(qint64 pixels) { return kStepsPerPicturePixel * double(pixels); }

    double work() const { return m_work; }
    qint64 pixels() const { return m_pixels; }
    // Whether a picture was refused for want of budget.
    bool exceeded() const { return m_exceeded; }
    double maxWork() const { return m_maxWork; }
    qint64 maxPixels() const { return m_maxPixels; }

private:
    double m_maxWork;
    qint64 m_maxPixels;
    double m_work = 0;
    qint64 m_pixels = 0;
    bool m_exceeded = false;
};

} // namespace tvk::native::gfx
