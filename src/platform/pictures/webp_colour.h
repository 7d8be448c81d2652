#pragma once

// What a WebP file says of its colours, read with libwebp's demuxer: the
// embedded ICC profile (ICCP chunk) and the EXIF block (EXIF chunk).

#include <QByteArray>

namespace platform {

struct WebpColour {
    QByteArray icc;
    QByteArray exif; // "Exif\0\0" and the chunk's TIFF structure, if any
};

// Reads the chunks of the WebP file `bytes`; nothing when the demuxer
// refuses it.
[[nodiscard]] WebpColour readWebpColour(const QByteArray &bytes);

} // namespace platform
