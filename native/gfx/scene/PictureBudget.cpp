/*
 * Books a picture's work and pixels against the scene's running totals; a refusal leaves both
 * totals alone but sets m_exceeded for good.
 */
#include "native/gfx/scene/PictureBudget.h"

#include <cmath>

namespace tvk::native::gfx {

bool PictureBudget::take(double work, qint64 pixels, QString& why)
{
    // A request equal to what is left still fits; work that is NaN, infinite or negative does not.
    const bool workFits = std::isfinite(work) && work >= 0 && work <= m_maxWork - m_work;
    const bool pixelsFit = pixels >= 0 && pixels <= m_maxPixels - m_pixels;
    if (workFits && pixelsFit) {
        m_work += work;
        m_pixels += pixels;
        return true;
    }
    m_exceeded = true;
    // When both limits fail, the pixels are given as the reason.
    if (!pixelsFit)
        why = QStringLiteral("the scene's pictures would hold %1 pixels, more than the %2 of its budget")
                  .arg(m_pixels + pixels)
                  .arg(m_maxPixels);
    else
        why = QStringLiteral("making the scene's pictures would take %1 steps, more than the %2 of its budget")
                  .arg(m_work + work, 0, 'f', 0)
                  .arg(m_maxWork, 0, 'f', 0);
    return false;
}

} // namespace tvk::native::gfx
