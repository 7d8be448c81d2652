#pragma once

// GIF files written in memory for the tests of animations: Qt reads GIF
// but cannot write it, so the tests make their own, each frame with its
// place, delay, disposal and transparency as the test needs them.

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <optional>
#include <vector>

namespace testing_support {

struct GifFrame {
    // At most 127 colours; pixels of alpha 0 are transparent.
    QImage image;
    QPoint at{0, 0};         // where the frame lies on the canvas; it may lie outside
    int delay = 20;          // hundredths of a second
    int disposal = 1;        // 0 unspecified, 1 left in place, 2 cleared, 3 the earlier canvas back
    bool interlaced = false; // rows stored every eighth from 0, from 4, every fourth, every second
};

// A GIF89a file of the frames on a canvas of the given size; with a loop
// count when one is given (0: for ever), without a looping extension
// otherwise (the file then plays once). With a background colour, the file
// has a global colour table whose first colour it is, named as the
// background.
[[nodiscard]] QByteArray gifFile(QSize canvas, const std::vector<GifFrame> &frames,
                                 std::optional<int> loopCount,
                                 std::optional<QRgb> background = std::nullopt);

// A frame of one colour all over.
[[nodiscard]] GifFrame solidFrame(QSize size, QRgb colour, int delay = 20);

} // namespace testing_support
