#include "animation_reader.h"

#include "platform/pictures/decoder_messages.h"
#include "platform/pictures/plain_file.h"

#include <cstring>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace platform {
namespace {

// Whether the GIF file open in `file` ends in the trailer, as a file that
// was written whole does; the file is left where it was.
bool endsInGifTrailer(QFile &file)
{
    const qint64 at = file.pos();
    char last = 0;
    const bool whole = file.size() > 0 && file.seek(file.size() - 1) && file.getChar(&last) &&
                       quint8(last) == 0x3b;
    file.seek(at);
    return whole;
}

// Copies a line of 32-bit pixels and tells whether every one has an alpha
// byte of 255, reading each pixel once: four at a time where the processor
// has SSE2 (every x86-64 one).
bool copyLineTellingOpaque(QRgb *to, const QRgb *from, int width)
{
    quint32 all = 0xffffffffu;
    int x = 0;
#ifdef __SSE2__
    __m128i four = _mm_set1_epi32(-1);
    for (; x + 4 <= width; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + x));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + x), pixels);
        four = _mm_and_si128(four, pixels);
    }
    quint32 lanes[4];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(lanes), four);
    all = lanes[0] & lanes[1] & lanes[2] & lanes[3];
#endif
    for (; x < width; ++x) {
        to[x] = from[x];
        all &= from[x];
    }
    return (all & 0xff000000u) == 0xff000000u;
}

// Copies a line of ARGB32 pixels composed over black: each pixel as it shows
// on the show's black, opaque. Most lines of most frames are opaque already,
// and are only copied.
void copyLineOverBlack(QRgb *to, const QRgb *from, int width)
{
    if (copyLineTellingOpaque(to, from, width))
        return;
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

bool isThirtyTwoBit(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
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
    if (animation->m_format != "gif" && animation->m_format != "webp")
        return nullptr; // the formats whose Qt readers compose frames
    animation->m_whole = animation->m_format != "gif" || endsInGifTrailer(animation->m_file);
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
        if (m_readThisPlay == m_frameCount &&
            (!m_whole || (m_plays >= 0 && m_played >= m_plays) || !startPlay())) {
            m_over = true;
            return std::nullopt;
        }
        QImage decoded = m_reader->read();
        if (decoded.isNull()) {
            m_over = true;
            return std::nullopt;
        }
        ++m_readThisPlay;
        // Frames are shown on the show's black: composed over it here, on
        // the worker, each frame is opaque and the painter copies it to the
        // screen as it is, without blending. Qt's GIF reader composes on a
        // canvas without alpha when the first frame has no transparent
        // colour, yet marks the pixels that no frame covers, or that a
        // frame's disposal clears, as transparent in the alpha byte: read
        // with it, they show the black behind the picture, as browsers show
        // them.
        if (!isThirtyTwoBit(decoded.format()))
            decoded = decoded.convertToFormat(QImage::Format_ARGB32);
        FrameBuffers::LineCopy compose = nullptr;
        if (decoded.format() == QImage::Format_ARGB32_Premultiplied)
            compose = &copyPremultipliedLineOverBlack;
        else if (decoded.format() == QImage::Format_ARGB32 || m_format == "gif")
            compose = &copyLineOverBlack;
        // The reader composes the next frame on its own canvas: with this
        // copy gone, that canvas has one owner again and is not copied.
        QImage image = m_buffers->copyOf(decoded, QImage::Format_RGB32, compose);
        decoded = QImage();
        return AnimationFrame{std::move(image), playedFrameDelay(m_reader->nextImageDelay())};
    } catch (const std::bad_alloc &) {
        m_over = true; // no memory for the frame: the last one stays
        return std::nullopt;
    }
}

} // namespace platform
