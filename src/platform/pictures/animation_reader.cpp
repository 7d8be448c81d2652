#include "animation_reader.h"

#include "platform/pictures/decoder_messages.h"
#include "platform/pictures/plain_file.h"

#include <new>

namespace platform {
namespace {

// Copies a line of ARGB32 pixels composed over black: each pixel as it shows
// on the show's black, opaque.
void copyLineOverBlack(QRgb *to, const QRgb *from, int width)
{
    for (int x = 0; x < width; ++x)
        to[x] = qPremultiply(from[x]) | 0xff000000u;
}

// Copies a line of premultiplied pixels composed over black: black adds
// nothing, so each pixel's colour stays and it becomes opaque.
void copyPremultipliedLineOverBlack(QRgb *to, const QRgb *from, int width)
{
    for (int x = 0; x < width; ++x)
        to[x] = from[x] | 0xff000000u;
}

} // namespace

int playedFrameDelay(int fileDelay)
{
    return fileDelay <= kShortFrameDelay ? kDefaultFrameDelay : fileDelay;
}

std::unique_ptr<AnimationReader> AnimationReader::open(const QString &hostPath,
                                                       qint64 maxCanvasPixels)
{
    const DecodingScope decoding;
    std::unique_ptr<AnimationReader> animation(new AnimationReader);
    animation->m_buffers = FrameBuffers::create();
    if (!openPlainFile(animation->m_file, hostPath))
        return nullptr;
    animation->m_format = QImageReader::imageFormat(&animation->m_file);
    if (animation->m_format == "gif") {
        try {
            animation->m_gif =
                GifFrames::open(animation->m_file, maxCanvasPixels, animation->m_buffers);
        } catch (const std::bad_alloc &) {
            return nullptr;
        }
        const GifFrames *gif = animation->m_gif.get();
        if (!gif || gif->frameCount() < 2)
            return nullptr;
        animation->m_canvas = gif->canvasSize();
        animation->m_frameCount = gif->frameCount();
        // The count is of plays after the first, as browsers read it; a
        // file cut short plays once.
        const std::optional<int> loops = gif->loopCount();
        animation->m_plays = !gif->whole() || !loops ? 1 : *loops == 0 ? -1 : *loops + 1;
        animation->m_played = 1;
        return animation;
    }
    if (animation->m_format != "webp")
        return nullptr; // the formats whose Qt readers compose frames
    if (!animation->startPlay())
        return nullptr;
    QImageReader &reader = *animation->m_reader;
    if (!reader.supportsAnimation())
        return nullptr;
    animation->m_canvas = reader.size();
    animation->m_frameCount = reader.imageCount();
    const QSize canvas = animation->m_canvas;
    if (animation->m_frameCount < 2 || canvas.isEmpty() ||
        qint64(canvas.width()) * canvas.height() > maxCanvasPixels)
        return nullptr;
    const int loops = reader.loopCount();
    animation->m_plays = loops < 0 ? -1 : loops + 1;
    return animation;
}

AnimationReader::~AnimationReader() = default;

bool AnimationReader::startPlay()
{
    if (!m_file.seek(0))
        return false;
    m_reader = std::make_unique<QImageReader>(&m_file, m_format);
    m_reader->setAutoTransform(true);
    m_readThisPlay = 0;
    ++m_played;
    return true;
}

std::optional<AnimationFrame> AnimationReader::next()
{
    if (m_over)
        return std::nullopt;
    const DecodingScope decoding;
    try {
        std::optional<AnimationFrame> frame = m_gif ? nextGifFrame() : nextQtFrame();
        if (!frame)
            m_over = true;
        return frame;
    } catch (const std::bad_alloc &) {
        m_over = true; // no memory for the frame: the last one stays
        return std::nullopt;
    }
}

std::optional<AnimationFrame> AnimationReader::nextGifFrame()
{
    std::optional<GifFrames::Frame> frame = m_gif->next();
    if (!frame && m_gif->ended() && (m_plays < 0 || m_played < m_plays) && m_gif->rewind()) {
        ++m_played;
        frame = m_gif->next();
    }
    if (!frame)
        return std::nullopt;
    return AnimationFrame{std::move(frame->image), playedFrameDelay(frame->delay * 10),
                          frame->changed};
}

std::optional<AnimationFrame> AnimationReader::nextQtFrame()
{
    if (m_readThisPlay == m_frameCount && ((m_plays >= 0 && m_played >= m_plays) || !startPlay()))
        return std::nullopt;
    QImage decoded = m_reader->read();
    if (decoded.isNull())
        return std::nullopt;
    ++m_readThisPlay;
    // Frames are shown on the show's black: composed over it here, on the
    // worker, each frame is opaque and the painter copies it to the screen
    // as it is, without blending.
    if (!FrameBuffers::holds(decoded.format()))
        decoded = decoded.convertToFormat(QImage::Format_ARGB32);
    FrameBuffers::LineCopy compose = nullptr;
    if (decoded.format() == QImage::Format_ARGB32_Premultiplied)
        compose = &copyPremultipliedLineOverBlack;
    else if (decoded.format() == QImage::Format_ARGB32)
        compose = &copyLineOverBlack;
    // The reader composes the next frame on its own canvas: with this copy
    // gone, that canvas has one owner again and is not copied.
    QImage image = m_buffers->copyOf(decoded, QImage::Format_RGB32, compose);
    decoded = QImage();
    const QRect whole = image.rect();
    return AnimationFrame{std::move(image), playedFrameDelay(m_reader->nextImageDelay()), whole};
}

} // namespace platform
