#pragma once

// ICC profiles as the program meets them: embedded in picture files, made
// from what a file says of its colours, and set on monitors. A profile is
// kept as its bytes; the empty profile means sRGB.

#include <QByteArray>
#include <QPointF>
#include <QtGlobal>

namespace platform::colour {

// A profile larger than this is taken for damage, not read.
inline constexpr qsizetype kMaxProfileBytes = qsizetype(4) * 1024 * 1024;

// What the numbers of a pixel stand for.
enum class ColourModel { Grey, Rgb, Cmyk };

// Whether pixels of `model` can be converted from `icc`: littleCMS reads it
// whole and makes a transform from it, its colour space is `model`, and its
// class can be a source (not a device link, an abstract or a named colour
// profile). The empty profile (sRGB) is usable for RGB only.
[[nodiscard]] bool isUsableSourceProfile(const QByteArray &icc, ColourModel model);

// Whether pictures can be converted to `icc` for a monitor: littleCMS makes
// an RGB output transform to it. The empty profile (sRGB) is usable.
[[nodiscard]] bool isUsableDisplayProfile(const QByteArray &icc);

// Whether the RGB profile `icc` is sRGB in all but its bytes (as the sRGB
// profiles that cameras and editors embed are): converted to sRGB, a grid
// of colours across the whole cube comes back within a level of itself.
// Such a picture is shown as an untagged one, without a conversion.
[[nodiscard]] bool isSrgbEquivalent(const QByteArray &icc);

// The built-in profiles, made with littleCMS once per process.
[[nodiscard]] QByteArray srgbProfile();
// Adobe RGB (1998): its published primaries, the D65 white point and a
// gamma of 563/256.
[[nodiscard]] QByteArray adobeRgbProfile();

// The chromaticities of a white point and three primaries, as CIE xy.
struct Chromaticities {
    QPointF white;
    QPointF red;
    QPointF green;
    QPointF blue;
};

// A profile for pixels that a file describes only by their encoding gamma
// (as PNG's gAMA chunk gives it: 0.45455 for pixels meant for a 2.2
// display) and, for RGB, the chromaticities of their white and primaries
// (PNG's cHRM). Grey uses only the white point. Empty when littleCMS cannot
// make one of them (a gamma that is not positive, primaries in a line).
[[nodiscard]] QByteArray profileFromGamma(ColourModel model, double encodingGamma,
                                          const Chromaticities &chromaticities);

} // namespace platform::colour
