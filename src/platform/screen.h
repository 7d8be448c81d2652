#pragma once

#include <QRect>

namespace platform {

inline constexpr double kTwipsPerInch = 1440.0;

// The primary screen's width and height in twips, read afresh at each call:
// pixels * 1440 / logical dots per inch (15 twips to the pixel at 96).
[[nodiscard]] float screenWidthTwips();
[[nodiscard]] float screenHeightTwips();

// The primary screen's geometry in pixels.
[[nodiscard]] QRect screenGeometry();

// Twips per pixel on the primary screen (15 at 96 dots per inch).
[[nodiscard]] double twipsPerPixel();

// Twips to whole pixels, rounded to the nearest, and back.
[[nodiscard]] int twipsToPixels(double twips);
[[nodiscard]] double pixelsToTwips(int pixels);

} // namespace platform
