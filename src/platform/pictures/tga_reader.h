#pragma once

// A reader for Truevision TGA pictures: colour-mapped, true-colour and grey
// pictures (image types 1, 2, 3 and their run-length-coded forms 9, 10, 11),
// 8, 15, 16, 24 and 32 bits a pixel, either origin, with or without the
// closing footer. Files are untrusted: every length and index is checked
// against the data, and nothing is allocated for a claimed size before the
// size is checked against the caller's memory limit.

#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <optional>

namespace platform {

// The picture size in pixels if `data` starts with a TGA header this reader
// can decode (a known image type, depth and colour map, non-zero size, and
// the header, identification field and colour map all inside `data`);
// nothing otherwise.
[[nodiscard]] std::optional<QSize> tgaPictureSize(QByteArrayView data);

// Decodes the TGA picture in `data`, upright, as Format_ARGB32 when it has a
// usable alpha channel and Format_RGB32 otherwise; nothing when the header is
// not one tgaPictureSize() accepts, the pixel data is truncated or damaged,
// or the decoded picture would need more than `memoryLimit` bytes.
[[nodiscard]] std::optional<QImage> readTga(QByteArrayView data, qint64 memoryLimit);

} // namespace platform
