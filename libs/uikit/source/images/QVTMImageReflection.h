#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>

// A picture together with the size it is drawn at, which may differ from
// its pixels' (a combined picture taller than wide claims a square).
struct QVTMSizedImage
{
    QImage image;
    QSizeF size;
};

// Mirrored reflections of pictures, as on a glossy floor.
namespace QVTMNSImage_Reflection {

// The picture upside down, fading from half opacity at the top edge to
// nothing at `amount` of its height. With `clipInvisiblePortion` the result
// is just that strip (the picture's width, `amount` × its height); without
// it the result has the picture's size and is transparent below the strip.
QImage qvtmReflectedImage(const QImage &image, double amount, bool clipInvisiblePortion);
QImage qvtmReflectedImage(const QImage &image, double amount);

// The whole picture reflected, clipped: the amount is always 1.0.
QImage qvtmImageWithReflectionFromImage(const QImage &image, double amount);

// `top` standing on `bottom`: the top's width and both heights. When the
// result is taller than wide its size is a square of its height.
QVTMSizedImage qvtmCombineImage(const QImage &top, const QImage &bottom);

} // namespace QVTMNSImage_Reflection

// Where a reflected picture is drawn in `bounds`: at its size, scaled down
// to fit when larger, centred; the pixels keep their proportions within it.
QRectF qvtmReflectedImageTargetRect(const QVTMSizedImage &picture, const QRectF &bounds);

// The lazily made picture of an image standing on its reflection, shared by
// the kit's reflected image views and cell. A new image (even the same one
// again) is recombined at the next drawing; drawing the combined picture
// itself again is not.
class QVTMLazyReflection
{
public:
    static constexpr double reflectionPosition = 0.3;

    // Clears the flag: the next prepare() recombines.
    void imageWasSet() { m_updatedImage = false; }
    bool updatedImage() const { return m_updatedImage; }

    // Makes the combined picture from `displayed` when needed and answers
    // whether it did; `displayed` then is the combined picture. With a
    // `fitSize` the picture is first scaled, in its proportions, to fit it;
    // `originalImage` stays the image as it was given.
    bool prepare(QImage &displayed, const QSize &fitSize = QSize());

    const QVTMSizedImage &reflectionImage() const { return m_reflection; }
    const QImage &originalImage() const { return m_original; }
    void clear();

private:
    bool m_updatedImage = false;
    QVTMSizedImage m_reflection;
    QImage m_original;
};
