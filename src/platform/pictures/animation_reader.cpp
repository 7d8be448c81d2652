#include "animation_reader.h"

#include "platform/pictures/decoder_messages.h"
#include "platform/pictures/plain_file.h"

#include <cstring>
#include <new>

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

// Whether every pixel of a 32-bit picture has an alpha byte of 255: the
// pixels of each line are taken two at a time.
bool isOpaque(const QImage &image)
{
    constexpr quint64 kAlphas = 0xff000000ff000000ull;
    const int pairs = image.width() / 2;
    const bool odd = image.width() % 2 != 0;
    const int height = image.height();
    for (int y = 0; y < height; ++y) {
        const uchar *line = image.constScanLine(y);
        quint64 all = kAlphas;
        for (int i = 0; i < pairs; ++i) {
            quint64 two;
            std::memcpy(&two, line + 8 * i, sizeof two);
            all &= two;
        }
        if (odd) {
            QRgb last;
            std::memcpy(&last, line + 8 * pairs, sizeof last);
            all &= quint64(last) | 0xff00000000000000ull;
        }
        if ((all & kAlphas) != kAlphas)
            return false;
    }
    return true;
}

// A picture of format ARGB32 in premultiplied form, in place.
void premultiply(QImage &image)
{
    const int width = image.width();
    const int height = image.height();
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qPremultiply(line[x]);
    }
    image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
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
        // The reader composes the next frame on its own canvas: with this
        // copy gone, that canvas has one owner again and is not copied.
        QImage image = m_buffers->copyOf(decoded);
        decoded = QImage();
        // Qt's GIF reader composes on a canvas without alpha when the first
        // frame has no transparent colour, yet marks the pixels that no
        // frame covers, or that a frame's disposal clears, as transparent
        // in the alpha byte: read with it, they show what is behind the
        // picture, as browsers show them. A frame without such pixels stays
        // as it is, the cheapest to draw.
        if (image.format() == QImage::Format_RGB32 && m_format == "gif" && !isOpaque(image))
            image.reinterpretAsFormat(QImage::Format_ARGB32);
        // Premultiplied, as the painter draws it without converting it.
        if (image.format() == QImage::Format_ARGB32)
            premultiply(image);
        return AnimationFrame{std::move(image), playedFrameDelay(m_reader->nextImageDelay())};
    } catch (const std::bad_alloc &) {
        m_over = true; // no memory for the frame: the last one stays
        return std::nullopt;
    }
}

} // namespace platform
