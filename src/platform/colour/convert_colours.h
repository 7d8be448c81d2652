#pragma once

// Converting decoded pixels from the profile they are in to the profile of
// the monitor they are shown on. Profiles are ICC bytes; empty means sRGB.

#include <QByteArray>
#include <QImage>
#include <QRgb>

namespace platform::colour {

// `image` converted from `source` to `destination` (perceptual intent with
// black point compensation; alpha is kept). The source profile's colour
// space says what the pixels hold: RGB, or grey in each of red, green and
// blue. The image comes back as it is when the two profiles are the same
// (both empty: sRGB to sRGB) or no transform can be made between them.
[[nodiscard]] QImage convertColours(QImage image, const QByteArray &source,
                                    const QByteArray &destination);

// Ink kept in a 32-bit image until it is converted: cyan, magenta, yellow
// and black from 0 (no ink) to 255 (full ink), in the channels of an
// ARGB32_Premultiplied pixel, so that Qt's scaling averages each on its
// own (the pixel is no colour: it is never drawn or converted by Qt).
[[nodiscard]] inline QRgb inkPixel(int cyan, int magenta, int yellow, int black)
{
    return qRgba(yellow, magenta, cyan, black);
}
inline constexpr QImage::Format kInkFormat = QImage::Format_ARGB32_Premultiplied;

// An image of ink (see inkPixel) as an RGB32 image in `destination`,
// through the CMYK profile `source`; where there is no such transform,
// through the plain formula light = (255 - ink) * (255 - black) / 255 that
// decoders use for CMYK without a profile.
[[nodiscard]] QImage convertInk(const QImage &ink, const QByteArray &source,
                                const QByteArray &destination);

} // namespace platform::colour
