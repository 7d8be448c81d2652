#pragma once

// What libjpeg reads of a JPEG file's colours: its embedded ICC profile
// (APP2 ICC_PROFILE segments, joined in their sequence order), its EXIF
// block and its components; and the raw decode of a CMYK file, whose ink
// Qt's decoder would turn into RGB by a plain formula first.

#include "platform/colour/icc_profiles.h"

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <optional>

namespace platform {

struct JpegColour {
    QByteArray icc;  // the embedded profile; empty when there is none or its segments are damaged
    QByteArray exif; // the content of the first EXIF segment ("Exif\0\0..."), if any
    std::optional<colour::ColourModel> model; // from the number of components
    bool adobeInk = false;                    // CMYK stored inverted, as Adobe's APP14 marker says
};

// Reads the segments before the first scan of the JPEG file open in
// `device`; nothing when it is no JPEG libjpeg reads. The device is left
// where it was. Never writes to standard error.
[[nodiscard]] JpegColour readJpegColour(QIODevice &device);

// Decodes the CMYK JPEG file open in `device` at `eighths` / 8 of its size
// (libjpeg's scaled IDCT) to ink (see colour::inkPixel), 0 meaning no ink
// (Adobe's inverted values are turned round when `adobeInk`). Nothing when
// the file is no CMYK JPEG or libjpeg fails on it; a file cut short gives
// what libjpeg made of it, as the usual decoder does. The device is left
// where it was.
[[nodiscard]] std::optional<QImage> decodeJpegInk(QIODevice &device, int eighths, bool adobeInk);

} // namespace platform
