#pragma once

// What a PNG file says of its colours, read with libpng: an embedded ICC
// profile (iCCP), else the sRGB chunk, else a gamma with chromaticities
// (gAMA and cHRM), from which a profile is made; and its EXIF block (eXIf).

#include "platform/colour/icc_profiles.h"

#include <QByteArray>
#include <QIODevice>
#include <optional>

namespace platform {

struct PngColour {
    QByteArray icc;  // embedded or made from gAMA and cHRM; empty for sRGB or nothing said
    QByteArray exif; // "Exif\0\0" and the eXIf chunk's TIFF structure, if any
    std::optional<colour::ColourModel> model; // grey or RGB, from the colour type
    bool described = false; // the file says what its colours are (iCCP, sRGB, or gAMA and cHRM)
};

// Reads the chunks before the first image data of the PNG file open in
// `device`; nothing when libpng refuses it. The device is left where it
// was. Never writes to standard error.
[[nodiscard]] PngColour readPngColour(QIODevice &device);

} // namespace platform
