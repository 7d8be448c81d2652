#pragma once

// Reading the frames of an animated picture (GIF through giflib, and
// animated WebP where Qt's plugin reads it) one at a time, in the order they
// play, composed as browsers compose them: each frame drawn over the ones
// before it as the file's disposal says, and over the show's black where
// nothing was drawn or what was drawn is transparent.

#include "platform/pictures/frame_buffers.h"
#include "platform/pictures/gif_frames.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

namespace platform {

// A frame delay the file gives in milliseconds, as it is played: 0 to
// kShortFrameDelay count as kDefaultFrameDelay, as browsers play them, so
// that no file can make the program spin.
inline constexpr int kShortFrameDelay = 10;
inline constexpr int kDefaultFrameDelay = 100;
[[nodiscard]] int playedFrameDelay(int fileDelay);

struct AnimationFrame {
    // The whole canvas, composed, and composed over black where it is
    // transparent, as the show shows it: Format_RGB32, which the painter
    // copies to the screen without blending.
    QImage image;
    int delay = kDefaultFrameDelay; // milliseconds, as played
    // The part of the canvas that differs from the frame before it in
    // playing order, as far as the reader knows: the whole canvas when it
    // does not.
    QRect changed;
};

// An animation open for playing. Not for sharing between threads: one
// thread at a time reads it.
class AnimationReader {
public:
    // The animation in the file at a host path: a GIF, or a file whose
    // format Qt reads as an animation, with more than one frame and a canvas
    // of at most maxCanvasPixels pixels. Nothing for anything else (a still
    // picture, a one-frame animation, a file that cannot be read, a canvas
    // too large to compose frame after frame), so that it is shown still.
    // Safe on any thread once initPictureLoading() has run; reads the
    // file's structure, decodes nothing yet.
    [[nodiscard]] static std::unique_ptr<AnimationReader> open(const QString &hostPath,
                                                               qint64 maxCanvasPixels);

    AnimationReader(const AnimationReader &) = delete;
    AnimationReader &operator=(const AnimationReader &) = delete;
    ~AnimationReader();

    [[nodiscard]] QSize canvasSize() const noexcept { return m_canvas; }
    [[nodiscard]] int frameCount() const noexcept { return m_frameCount; }
    // How many times the frames play: -1 for ever; a file that does not
    // say plays once, a GIF whose looping extension says N plays N + 1
    // times and a WebP whose loop count is N plays N times, as browsers
    // play them.
    [[nodiscard]] int plays() const noexcept { return m_plays; }

    // The next frame in playing order: after the last frame of a play, the
    // first of the next while plays remain. Nothing once the plays are
    // over, and nothing from a frame that cannot be decoded on: a damaged
    // file ends at its last good frame, and a file cut short plays once
    // whatever it asks.
    [[nodiscard]] std::optional<AnimationFrame> next();

private:
    AnimationReader() = default;
    bool startPlay();
    std::optional<AnimationFrame> nextGifFrame();
    std::optional<AnimationFrame> nextQtFrame();

    QFile m_file;
    QByteArray m_format;
    std::unique_ptr<GifFrames> m_gif;
    std::unique_ptr<QImageReader> m_reader; // the formats Qt composes
    std::shared_ptr<FrameBuffers> m_buffers;
    QSize m_canvas;
    int m_frameCount = 0;
    int m_plays = 1;
    int m_played = 0;       // plays begun
    int m_readThisPlay = 0; // frames read in the play under way
    bool m_over = false;
};

} // namespace platform
