#pragma once

#include <QRect>
#include <QSize>

// Where a picture lands on the screen's pixels.

namespace platform {

// The pixels an image control covers when it lies at left, top with the
// given width and height, all in twips: each edge rounded to the nearest
// pixel, as the control lays itself out.
[[nodiscard]] QRect pixelAreaOfTwips(double left, double top, double width, double height,
                                     double twipsPerPixel);

// A size in device-independent pixels as device pixels at a ratio.
[[nodiscard]] QSize devicePixels(QSize size, qreal devicePixelRatio);

} // namespace platform
