#pragma once

// Test pictures for the benchmarks: the same pixels for the same seed on
// every run.

#include <QColorSpace>
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>

namespace bench {

// Gradients across the picture, soft waves and noise of a few levels, so the
// encoder has detail to keep and the decoder real coefficients to turn back.
// A null image when there is no memory for it.
[[nodiscard]] QImage makePicture(QSize size, std::uint64_t seed);

// makePicture() written to `path` as a JPEG of quality 90, baseline or
// progressive, tagged with the colour space's ICC profile when one is given
// (the pixels' numbers stay the same); false (with a message on standard
// error) when it cannot be.
[[nodiscard]] bool writeJpeg(const QString &path, QSize size, std::uint64_t seed, bool progressive,
                             const QColorSpace &colourSpace = QColorSpace());

} // namespace bench
