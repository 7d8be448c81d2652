#pragma once

// The frames of a GIF, read one at a time through giflib and composed as
// browsers compose them: the canvas starts transparent, each frame is drawn
// over what the frame before it left (its pixels of the transparent colour
// leave the canvas as it was), and what a frame leaves is as its disposal
// says: the frame left in place, its area cleared to transparent, or its
// area put back as it was before the frame. Transparent is the show's
// black, so the frames come opaque, composed over black.

#include "platform/pictures/frame_buffers.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;
struct GifFileType;

namespace platform {

class GifFrames {
public:
    struct Frame {
        QImage image;  // the whole canvas, Format_RGB32
        int delay = 0; // hundredths of a second, as the file gives it
        // The part of the canvas that differs from the frame before it: the
        // whole canvas for the first frame of a play.
        QRect changed;
    };

    // The GIF read from `device`, from its start: a file giflib reads as a
    // GIF, with a canvas of 1 to maxCanvasPixels pixels. Reads the file's
    // structure to its end (its frames, its looping) without decoding any
    // pixels; nothing for anything else. The device must outlive the
    // frames and be read by nothing else meanwhile. Frames larger than
    // maxCanvasPixels end the animation where they come.
    [[nodiscard]] static std::unique_ptr<GifFrames> open(QIODevice &device, qint64 maxCanvasPixels,
                                                         std::shared_ptr<FrameBuffers> buffers);

    GifFrames(const GifFrames &) = delete;
    GifFrames &operator=(const GifFrames &) = delete;
    ~GifFrames();

    [[nodiscard]] QSize canvasSize() const noexcept { return m_canvas.size(); }
    // The frames the file holds, as far as it reads.
    [[nodiscard]] int frameCount() const noexcept { return m_frameCount; }
    // The looping extension's count (0: for ever), if the file has one.
    [[nodiscard]] std::optional<int> loopCount() const noexcept { return m_loopCount; }
    // Whether the file reads whole, to its trailer.
    [[nodiscard]] bool whole() const noexcept { return m_whole; }

    // The next frame, composed; its buffer comes from the buffers given to
    // open(). Nothing after the last frame, and nothing from a frame that
    // does not decode whole (damaged or cut short): then ended() is false
    // and no frame follows.
    [[nodiscard]] std::optional<Frame> next();
    // Whether the frames read so far reached the file's trailer.
    [[nodiscard]] bool ended() const noexcept { return m_state == State::Ended; }
    // Back to the first frame, on a clear canvas. False when the file can
    // no longer be read from its start.
    [[nodiscard]] bool rewind();

private:
    enum class State { Reading, Ended, Damaged };
    struct Input;

    GifFrames(QIODevice &device, qint64 maxFramePixels, std::shared_ptr<FrameBuffers> buffers);
    bool openAtStart();
    void close() noexcept;
    void scan();
    std::optional<Frame> compose();
    void buildBase(QImage &out) const;
    bool drawPixels(QImage &out, const QRect &visible);

    std::unique_ptr<Input> m_input;
    qint64 m_maxFramePixels;
    std::shared_ptr<FrameBuffers> m_buffers;
    GifFileType *m_gif = nullptr;
    QRect m_canvas;
    int m_frameCount = 0;
    std::optional<int> m_loopCount;
    bool m_whole = false;
    State m_state = State::Reading;

    // The graphic control of the frame to come.
    int m_disposal = 0;
    int m_transparent = -1;
    int m_delay = 0;

    // What the last frame left, for the next to be drawn over.
    QImage m_previous;
    QRect m_previousArea; // the last frame's area on the canvas
    int m_previousDisposal = 0;
    QImage m_underPrevious; // its area as it was before it, for disposal 3

    std::array<QRgb, 256> m_colours{};
    std::vector<unsigned char> m_line;
};

} // namespace platform
