#pragma once

// Animated WebP files written in memory with libwebp's animation encoder,
// for the tests of animations: Qt writes WebP stills only.

#include <QByteArray>
#include <QImage>
#include <vector>

namespace animation_test {

struct WebpFrame {
    QImage image;
    int delay = 200; // milliseconds
};

// A lossless animated WebP of the frames (all of one size); it plays
// `loopCount` times, 0 for ever. Empty when libwebp refuses.
[[nodiscard]] QByteArray webpAnimation(const std::vector<WebpFrame> &frames, int loopCount);

} // namespace animation_test
