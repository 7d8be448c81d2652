#include "pixel_area.h"

#include <algorithm>
#include <cmath>

namespace platform {

QRect pixelAreaOfTwips(double left, double top, double width, double height, double twipsPerPixel)
{
    const auto toPixels = [twipsPerPixel](double twips) {
        return static_cast<int>(std::lround(twips / twipsPerPixel));
    };
    const int x = toPixels(left);
    const int y = toPixels(top);
    const int right = toPixels(left + width);
    const int bottom = toPixels(top + height);
    return {x, y, std::max(0, right - x), std::max(0, bottom - y)};
}

QSize devicePixels(QSize size, qreal devicePixelRatio)
{
    return (QSizeF(size) * devicePixelRatio).toSize();
}

} // namespace platform
