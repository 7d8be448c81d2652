#pragma once

// A check of a PNG file's chunk structure before it is decoded: libpng
// reports a damaged file on standard error by itself, past any message
// handler, so a file it would refuse is told apart here first, without a
// word.

#include <QIODevice>

namespace platform {

// Whether the PNG file open in `device` reads to its end chunk as libpng
// would accept it: the signature, then whole chunks with a valid type, and a
// valid checksum on every critical chunk (a damaged ancillary chunk is
// dropped by libpng, not refused). The device is left where it was.
[[nodiscard]] bool pngChunksIntact(QIODevice &device);

} // namespace platform
