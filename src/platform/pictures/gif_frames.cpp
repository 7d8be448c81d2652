#include "gif_frames.h"

#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <gif_lib.h>
#include <new>

namespace platform {

// The file's bytes as giflib asks for them: a length byte, then a block of
// at most 255 bytes, over and over. Read from the device in large pieces:
// handing each of those small reads to QFile costs about 1 % more
// instructions over a whole decode (callgrind, a 1024 x 768 GIF).
struct GifFrames::Input {
    explicit Input(QIODevice &from) : device(from) {}

    QIODevice &device;
    std::array<char, 64 * 1024> buffer{};
    qint64 at = 0;   // the next byte to hand out
    qint64 held = 0; // the bytes in the buffer

    bool restart()
    {
        at = held = 0;
        return device.seek(0);
    }

    static int read(GifFileType *gif, GifByteType *to, int length)
    {
        auto &input = *static_cast<Input *>(gif->UserData);
        int given = 0;
        while (given < length) {
            if (input.at == input.held) {
                input.at = 0;
                input.held = std::max<qint64>(
                    0, input.device.read(input.buffer.data(), qint64(input.buffer.size())));
                if (input.held == 0)
                    break; // the end of the file, or it cannot be read
            }
            const auto piece = std::min<qint64>(length - given, input.held - input.at);
            std::memcpy(to + given, input.buffer.data() + input.at, std::size_t(piece));
            input.at += piece;
            given += int(piece);
        }
        return given;
    }
};

namespace {

constexpr QRgb kBlack = 0xff000000u; // transparent, as the show shows it

// Reads past the rest of an extension's blocks.
bool skipExtension(GifFileType *gif, GifByteType *block)
{
    while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
            return false;
    }
    return true;
}

// Reads past a frame's pixel data without decoding it.
bool skipPixels(GifFileType *gif)
{
    int codeSize = 0;
    GifByteType *block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR)
        return false;
    while (block) {
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR)
            return false;
    }
    return true;
}

// The looping count of a NETSCAPE2.0 (or ANIMEXTS1.0) application
// extension whose identifying block is `block`; reads the extension's
// remaining blocks. Nothing when it is another application's.
std::optional<int> readLoopCount(GifFileType *gif, GifByteType *block, bool &ok)
{
    const bool looping = block && block[0] == 11 &&
                         (std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 ||
                          std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0);
    std::optional<int> count;
    ok = true;
    while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
            ok = false;
            return count;
        }
        if (looping && block && block[0] >= 3 && (block[1] & 7) == 1 && !count)
            count = block[2] | (block[3] << 8);
    }
    return count;
}

// The canvas row of the n-th row of an interlaced frame `height` rows tall,
// as its rows come in the file: every eighth from 0, every eighth from 4,
// every fourth from 2, every second from 1.
int interlacedRow(int n, int height)
{
    const int first = (height + 7) / 8;
    if (n < first)
        return n * 8;
    n -= first;
    const int second = (height + 3) / 8;
    if (n < second)
        return 4 + n * 8;
    n -= second;
    const int third = (height + 1) / 4;
    if (n < third)
        return 2 + n * 4;
    return 1 + (n - third) * 2;
}

void fill(QImage &image, const QRect &area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y)) + area.left();
        std::fill(line, line + area.width(), colour);
    }
}

void copyArea(QImage &to, QPoint at, const QImage &from)
{
    const auto bytes = static_cast<std::size_t>(from.width()) * sizeof(QRgb);
    for (int y = 0; y < from.height(); ++y)
        std::memcpy(reinterpret_cast<QRgb *>(to.scanLine(at.y() + y)) + at.x(),
                    from.constScanLine(y), bytes);
}

} // namespace

GifFrames::GifFrames(QIODevice &device, qint64 maxFramePixels,
                     std::shared_ptr<FrameBuffers> buffers)
    : m_input(std::make_unique<Input>(device)), m_maxFramePixels(maxFramePixels),
      m_buffers(std::move(buffers))
{}

GifFrames::~GifFrames()
{
    close();
}

std::unique_ptr<GifFrames> GifFrames::open(QIODevice &device, qint64 maxCanvasPixels,
                                           std::shared_ptr<FrameBuffers> buffers)
{
    std::unique_ptr<GifFrames> frames(new GifFrames(device, maxCanvasPixels, std::move(buffers)));
    if (!frames->openAtStart())
        return nullptr;
    const QSize canvas(frames->m_gif->SWidth, frames->m_gif->SHeight);
    if (canvas.isEmpty() || qint64(canvas.width()) * canvas.height() > maxCanvasPixels)
        return nullptr;
    frames->m_canvas = QRect(QPoint(0, 0), canvas);
    frames->scan(); // a file cut short plays the frames it holds
    if (!frames->rewind())
        return nullptr;
    return frames;
}

bool GifFrames::openAtStart()
{
    close();
    if (!m_input->restart())
        return false;
    int error = 0;
    m_gif = DGifOpen(m_input.get(), &Input::read, &error);
    return m_gif != nullptr;
}

void GifFrames::close() noexcept
{
    if (m_gif) {
        int error = 0;
        DGifCloseFile(m_gif, &error); // frees the handle whatever it says
        m_gif = nullptr;
    }
}

void GifFrames::scan()
{
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(m_gif, &type) == GIF_ERROR)
            return;
        switch (type) {
        case IMAGE_DESC_RECORD_TYPE:
            if (DGifGetImageHeader(m_gif) == GIF_ERROR)
                return;
            ++m_frameCount;
            if (!skipPixels(m_gif))
                return;
            break;
        case EXTENSION_RECORD_TYPE: {
            int code = 0;
            GifByteType *block = nullptr;
            if (DGifGetExtension(m_gif, &code, &block) == GIF_ERROR)
                return;
            bool ok = true;
            if (code == APPLICATION_EXT_FUNC_CODE) {
                const std::optional<int> count = readLoopCount(m_gif, block, ok);
                if (count && !m_loopCount)
                    m_loopCount = count;
            } else {
                ok = skipExtension(m_gif, block);
            }
            if (!ok)
                return;
            break;
        }
        case TERMINATE_RECORD_TYPE:
            m_whole = true;
            return;
        default:
            return;
        }
    }
}

bool GifFrames::rewind()
{
    m_state = State::Damaged;
    m_previous = QImage();
    m_underPrevious = QImage();
    m_previousDisposal = 0;
    m_disposal = 0;
    m_transparent = -1;
    m_delay = 0;
    if (!openAtStart())
        return false;
    m_state = State::Reading;
    return true;
}

std::optional<GifFrames::Frame> GifFrames::next()
{
    while (m_state == State::Reading) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(m_gif, &type) == GIF_ERROR)
            break;
        if (type == TERMINATE_RECORD_TYPE) {
            m_state = State::Ended;
            return std::nullopt;
        }
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageHeader(m_gif) == GIF_ERROR)
                break;
            std::optional<Frame> frame = compose();
            if (!frame)
                break;
            return frame;
        }
        if (type != EXTENSION_RECORD_TYPE)
            break;
        int code = 0;
        GifByteType *block = nullptr;
        if (DGifGetExtension(m_gif, &code, &block) == GIF_ERROR)
            break;
        GraphicsControlBlock control{};
        if (code == GRAPHICS_EXT_FUNC_CODE && block &&
            DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
            m_disposal = control.DisposalMode;
            m_transparent = control.TransparentColor;
            m_delay = control.DelayTime;
        }
        if (!skipExtension(m_gif, block))
            break;
    }
    m_state = m_state == State::Ended ? State::Ended : State::Damaged;
    return std::nullopt;
}

std::optional<GifFrames::Frame> GifFrames::compose()
{
    const GifImageDesc &desc = m_gif->Image;
    const ColorMapObject *map = desc.ColorMap ? desc.ColorMap : m_gif->SColorMap;
    if (!map || qint64(desc.Width) * desc.Height > m_maxFramePixels)
        return std::nullopt;
    // Indices the colour table does not hold are black, as in browsers
    // that fill the rest of a short table with zeros.
    m_colours.fill(kBlack);
    for (int i = 0; i < map->ColorCount && i < 256; ++i) {
        const GifColorType &c = map->Colors[i];
        m_colours[std::size_t(i)] = qRgb(c.Red, c.Green, c.Blue);
    }
    const QRect area(desc.Left, desc.Top, desc.Width, desc.Height);
    const QRect visible = area & m_canvas;
    const int disposal = m_disposal;

    QImage out = m_buffers->blank(m_canvas.size());
    if (out.isNull())
        return std::nullopt;
    // A frame that covers the canvas with opaque pixels needs nothing of
    // what was there, unless its disposal puts that back afterwards.
    if (m_transparent >= 0 || visible != m_canvas || disposal == DISPOSE_PREVIOUS)
        buildBase(out);
    if (disposal == DISPOSE_PREVIOUS)
        m_underPrevious = visible.isEmpty() ? QImage() : out.copy(visible);
    if (!drawPixels(out, visible))
        return std::nullopt;

    // What changed: this frame's area, and the last frame's where its
    // disposal took it away.
    QRect changed = m_canvas;
    if (!m_previous.isNull()) {
        changed = visible;
        if (m_previousDisposal == DISPOSE_BACKGROUND || m_previousDisposal == DISPOSE_PREVIOUS)
            changed |= m_previousArea;
    }
    m_previous = out;
    m_previousArea = visible;
    m_previousDisposal = disposal;
    Frame frame{std::move(out), m_delay, changed};
    // A graphic control is for the one frame that follows it.
    m_disposal = 0;
    m_transparent = -1;
    m_delay = 0;
    return frame;
}

void GifFrames::buildBase(QImage &out) const
{
    if (m_previous.isNull()) {
        out.fill(kBlack);
        return;
    }
    std::memcpy(out.bits(), m_previous.constBits(), std::size_t(out.sizeInBytes()));
    if (m_previousArea.isEmpty())
        return;
    if (m_previousDisposal == DISPOSE_BACKGROUND)
        fill(out, m_previousArea, kBlack);
    else if (m_previousDisposal == DISPOSE_PREVIOUS && !m_underPrevious.isNull())
        copyArea(out, m_previousArea.topLeft(), m_underPrevious);
}

bool GifFrames::drawPixels(QImage &out, const QRect &visible)
{
    const GifImageDesc &desc = m_gif->Image;
    if (desc.Width <= 0 || desc.Height <= 0)
        return skipPixels(m_gif);
    m_line.resize(std::size_t(desc.Width));
    unsigned char *line = m_line.data();
    const int from = visible.left() - desc.Left; // the first visible pixel of a row
    const int count = visible.width();
    const QRgb *colours = m_colours.data();
    for (int n = 0; n < desc.Height; ++n) {
        if (DGifGetLine(m_gif, line, desc.Width) == GIF_ERROR)
            return false;
        const int y = desc.Top + (desc.Interlace ? interlacedRow(n, desc.Height) : n);
        if (count <= 0 || y < visible.top() || y > visible.bottom())
            continue;
        QRgb *to = reinterpret_cast<QRgb *>(out.scanLine(y)) + visible.left();
        const unsigned char *index = line + from;
        if (m_transparent < 0) {
            for (int x = 0; x < count; ++x)
                to[x] = colours[index[x]];
        } else {
            const auto transparent = static_cast<unsigned char>(m_transparent);
            for (int x = 0; x < count; ++x) {
                if (index[x] != transparent)
                    to[x] = colours[index[x]];
            }
        }
    }
    return true;
}

} // namespace platform
