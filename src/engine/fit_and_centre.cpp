#include "engine/fit_and_centre.h"

namespace engine {

ImageArea fitAndCentre(float screenWidth, float screenHeight, float width, float height)
{
    ImageArea area{0, 0, width, height, false};
    const double sw = screenWidth;
    const double sh = screenHeight;
    // Width first: the height follows by the same factor (quotient first,
    // then the product).
    if (area.width > screenWidth) {
        area.stretch = true;
        area.height = static_cast<float>(sw / area.width * area.height);
        area.width = screenWidth;
    }
    // Height second, on the sizes as the first step left them.
    if (area.height > screenHeight) {
        area.stretch = true;
        area.width = static_cast<float>(sh / area.height * area.width);
        area.height = screenHeight;
    }
    area.left = static_cast<float>((sw - area.width) / 2.0);
    area.top = static_cast<float>((sh - area.height) / 2.0);
    return area;
}

} // namespace engine
