#pragma once

// Buffers for the frames of an animation that go back to be used again when
// a frame is dropped. Large buffers go back to the system as soon as they
// are freed (see initPictureLoading); without these, playing an animation
// would map and clear fresh memory at every frame.

#include <QImage>
#include <QtGlobal>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class FrameBuffers : public std::enable_shared_from_this<FrameBuffers> {
public:
    // How many buffers wait for a frame at most; more go back to the system.
    // As many as an animation has frames out at once (those decoded ahead,
    // the one on the screen and the one going on it, and one more), so that
    // playing takes no fresh memory once it runs.
    static constexpr std::size_t kKept = 6;

    [[nodiscard]] static std::shared_ptr<FrameBuffers> create();

    // Whether pictures of the format are copied into buffers: the 32-bit
    // formats.
    [[nodiscard]] static bool holds(QImage::Format format) noexcept;

    FrameBuffers(const FrameBuffers &) = delete;
    FrameBuffers &operator=(const FrameBuffers &) = delete;

    // How a line of pixels is copied, `width` pixels from `from` to `to`,
    // when a copy is more than its bytes (the pixels changed on the way).
    using LineCopy = void (*)(QRgb *to, const QRgb *from, int width);

    // A copy of a 32-bit picture in a buffer of its own that comes back here
    // when the copy and all images sharing it are gone; any thread may drop
    // it. A picture of another format is handed back as it is.
    [[nodiscard]] QImage copyOf(const QImage &image);
    // The same, each line copied by `copyLine` and the copy in `format` (a
    // 32-bit format that the pixels match once copied).
    [[nodiscard]] QImage copyOf(const QImage &image, QImage::Format format, LineCopy copyLine);
    // A Format_RGB32 picture of `size` in a buffer of its own, as copyOf
    // gives, for the caller to fill: its pixels are whatever the buffer held.
    // A null image when there is no memory for it.
    [[nodiscard]] QImage blank(QSize size);

private:
    struct Loan;
    FrameBuffers() = default;
    // A buffer of `bytes` bytes, kept or new, and the loan it goes out with.
    [[nodiscard]] std::unique_ptr<Loan> lend(qsizetype bytes);
    // The picture over a loan's buffer; the loan is the picture's from then on.
    [[nodiscard]] static QImage wrap(std::unique_ptr<Loan> loan, QSize size, qsizetype bytesPerLine,
                                     QImage::Format format);
    static void giveBack(void *loan);

    std::mutex m_mutex;
    qsizetype m_bytes = 0; // the size of every buffer kept
    std::vector<std::unique_ptr<uchar[]>> m_free;
};

} // namespace platform
