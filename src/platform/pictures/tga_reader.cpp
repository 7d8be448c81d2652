#include "tga_reader.h"

#include <QList>
#include <algorithm>

namespace platform {

namespace {

constexpr qsizetype kHeaderSize = 18;
constexpr qsizetype kFooterSize = 26;
constexpr qsizetype kExtensionSize = 495;
constexpr qsizetype kAttributesTypeAt = 494;       // inside the extension area
constexpr char kSignature[] = "TRUEVISION-XFILE."; // followed by a zero byte

enum class Kind { ColourMapped, TrueColour, Grey };

// What the alpha channel of the pixel data means.
enum class Alpha { None, Straight, Premultiplied };

struct Header {
    Kind kind = Kind::TrueColour;
    bool runLength = false;
    int width = 0;
    int height = 0;
    int pixelBits = 0;
    int alphaBits = 0;
    bool rightToLeft = false;
    bool topDown = false;
    int mapFirst = 0;
    int mapLength = 0;
    int mapEntryBits = 0;
    qsizetype mapOffset = 0;
    qsizetype pixelOffset = 0;
};

quint8 byteAt(QByteArrayView data, qsizetype at)
{
    return static_cast<quint8>(data[at]);
}

quint16 le16(QByteArrayView data, qsizetype at)
{
    return static_cast<quint16>(byteAt(data, at) | (byteAt(data, at + 1) << 8));
}

quint32 le32(QByteArrayView data, qsizetype at)
{
    return quint32(le16(data, at)) | (quint32(le16(data, at + 2)) << 16);
}

bool isColourDepth(int bits)
{
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

std::optional<Header> parseHeader(QByteArrayView data)
{
    if (data.size() < kHeaderSize)
        return std::nullopt;
    const int idLength = byteAt(data, 0);
    const int mapType = byteAt(data, 1);
    const int imageType = byteAt(data, 2);
    const int descriptor = byteAt(data, 17);
    if (mapType > 1 || (descriptor & 0xc0) != 0) // interleaved rows are not read
        return std::nullopt;

    Header h;
    switch (imageType) {
    case 1:
    case 9:
        h.kind = Kind::ColourMapped;
        break;
    case 2:
    case 10:
        h.kind = Kind::TrueColour;
        break;
    case 3:
    case 11:
        h.kind = Kind::Grey;
        break;
    default:
        return std::nullopt;
    }
    h.runLength = imageType >= 9;
    h.mapFirst = le16(data, 3);
    h.mapLength = le16(data, 5);
    h.mapEntryBits = byteAt(data, 7);
    h.width = le16(data, 12);
    h.height = le16(data, 14);
    h.pixelBits = byteAt(data, 16);
    h.alphaBits = descriptor & 0x0f;
    h.rightToLeft = (descriptor & 0x10) != 0;
    h.topDown = (descriptor & 0x20) != 0;
    if (h.width == 0 || h.height == 0)
        return std::nullopt;

    switch (h.kind) {
    case Kind::ColourMapped:
        if (mapType != 1 || h.mapLength == 0 || (h.pixelBits != 8 && h.pixelBits != 16))
            return std::nullopt;
        break;
    case Kind::TrueColour:
        if (!isColourDepth(h.pixelBits))
            return std::nullopt;
        break;
    case Kind::Grey:
        if (h.pixelBits != 8 && h.pixelBits != 16)
            return std::nullopt;
        break;
    }

    // A colour map that is present must be skipped even when the pixels do
    // not use it, so its entry size must be one we know.
    const bool hasMap = mapType == 1 && h.mapLength > 0;
    if (hasMap && !isColourDepth(h.mapEntryBits))
        return std::nullopt;
    const qsizetype mapBytes = hasMap ? qsizetype(h.mapLength) * ((h.mapEntryBits + 7) / 8) : 0;
    h.mapOffset = kHeaderSize + idLength;
    h.pixelOffset = h.mapOffset + mapBytes;
    if (h.pixelOffset > data.size())
        return std::nullopt;
    return h;
}

// The attributes type of the extension area that a closing footer points
// to, or -1 when there is no footer or no readable extension area.
int attributesType(QByteArrayView data)
{
    if (data.size() < kHeaderSize + kFooterSize)
        return -1;
    const qsizetype footer = data.size() - kFooterSize;
    if (data.sliced(footer + 8) != QByteArrayView(kSignature, sizeof kSignature))
        return -1;
    const qint64 extension = le32(data, footer);
    if (extension < kHeaderSize || extension + kExtensionSize > footer)
        return -1;
    if (le16(data, extension) != kExtensionSize)
        return -1;
    return byteAt(data, extension + kAttributesTypeAt);
}

Alpha alphaOf(const Header &h, int attributes)
{
    const int bits = h.kind == Kind::ColourMapped ? h.mapEntryBits : h.pixelBits;
    const bool carriesAlpha =
        bits == 32 || bits == 16; // 15 and 24 bits have no room for it, 8-bit grey neither
    if (!carriesAlpha || h.alphaBits == 0)
        return Alpha::None;
    switch (attributes) {
    case -1: // no extension area: the descriptor's alpha bits decide
    case 3:
        return Alpha::Straight;
    case 4:
        return Alpha::Premultiplied;
    default: // 0 (no alpha), 1 and 2 (undefined, to be ignored)
        return Alpha::None;
    }
}

QRgb colourFrom(const uchar *p, int bits)
{
    switch (bits) {
    case 15:
    case 16: {
        const int v = p[0] | (p[1] << 8);
        const auto expand = [](int five) { return (five << 3) | (five >> 2); };
        return qRgba(expand((v >> 10) & 31), expand((v >> 5) & 31), expand(v & 31),
                     (v & 0x8000) != 0 ? 255 : 0);
    }
    case 24:
        return qRgb(p[2], p[1], p[0]);
    default:
        return qRgba(p[2], p[1], p[0], p[3]);
    }
}

// Turns the bytes of one stored pixel into a colour.
class PixelDecoder {
public:
    PixelDecoder(const Header &h, QByteArrayView data, Alpha alpha)
        : m_kind(h.kind), m_bits(h.pixelBits), m_mapFirst(h.mapFirst),
          m_keepAlpha(alpha != Alpha::None)
    {
        if (h.kind != Kind::ColourMapped)
            return;
        const int entryBytes = (h.mapEntryBits + 7) / 8;
        m_map.reserve(h.mapLength);
        for (int i = 0; i < h.mapLength; ++i) {
            const auto *p = reinterpret_cast<const uchar *>(data.data()) + h.mapOffset +
                            qsizetype(i) * entryBytes;
            m_map.append(colourFrom(p, h.mapEntryBits));
        }
    }

    [[nodiscard]] int bytesPerPixel() const { return (m_bits + 7) / 8; }

    // False when a colour index falls outside the colour map.
    [[nodiscard]] bool decode(const uchar *p, QRgb *out) const
    {
        QRgb c = 0;
        switch (m_kind) {
        case Kind::ColourMapped: {
            const int index = (m_bits == 8 ? p[0] : (p[0] | (p[1] << 8))) - m_mapFirst;
            if (index < 0 || index >= m_map.size())
                return false;
            c = m_map[index];
            break;
        }
        case Kind::TrueColour:
            c = colourFrom(p, m_bits);
            break;
        case Kind::Grey:
            c = qRgba(p[0], p[0], p[0], m_bits == 16 ? p[1] : 255);
            break;
        }
        *out = m_keepAlpha ? c : (c | 0xff000000u);
        return true;
    }

private:
    Kind m_kind;
    int m_bits;
    int m_mapFirst;
    bool m_keepAlpha;
    QList<QRgb> m_map;
};

// Places the pixels of the stored order into the upright picture.
class PixelSink {
public:
    PixelSink(QImage &image, const Header &h)
        : m_image(image), m_width(h.width), m_height(h.height), m_rightToLeft(h.rightToLeft),
          m_topDown(h.topDown)
    {
        startRow();
    }

    void put(QRgb colour)
    {
        m_line[m_rightToLeft ? m_width - 1 - m_x : m_x] = colour;
        m_alphaSeen |= colour;
        if (++m_x == m_width) {
            m_x = 0;
            if (++m_row < m_height)
                startRow();
        }
    }

    [[nodiscard]] bool anyAlpha() const { return (m_alphaSeen & 0xff000000u) != 0; }

private:
    void startRow()
    {
        const int y = m_topDown ? m_row : m_height - 1 - m_row;
        m_line = reinterpret_cast<QRgb *>(m_image.scanLine(y));
    }

    QImage &m_image;
    int m_width;
    int m_height;
    bool m_rightToLeft;
    bool m_topDown;
    int m_x = 0;
    int m_row = 0;
    QRgb *m_line = nullptr;
    QRgb m_alphaSeen = 0;
};

// The fewest bytes of pixel data that can hold the picture: every pixel when
// raw, a packet of 128 pixels at most when run-length coded.
qint64 minimumPixelBytes(const Header &h)
{
    const qint64 pixels = qint64(h.width) * h.height;
    const int bytes = (h.pixelBits + 7) / 8;
    return h.runLength ? (pixels + 127) / 128 * (1 + bytes) : pixels * bytes;
}

bool readRaw(QByteArrayView data, const Header &h, const PixelDecoder &decoder, PixelSink &sink)
{
    const qint64 pixels = qint64(h.width) * h.height;
    const int bytes = decoder.bytesPerPixel();
    if (h.pixelOffset + pixels * bytes > data.size())
        return false;
    const auto *p = reinterpret_cast<const uchar *>(data.data()) + h.pixelOffset;
    QRgb colour = 0;
    for (qint64 i = 0; i < pixels; ++i, p += bytes) {
        if (!decoder.decode(p, &colour))
            return false;
        sink.put(colour);
    }
    return true;
}

// Packets may run on from one row into the next; a packet that runs past
// the last pixel is cut short.
bool readRunLength(QByteArrayView data, const Header &h, const PixelDecoder &decoder,
                   PixelSink &sink)
{
    const auto *base = reinterpret_cast<const uchar *>(data.data());
    const int bytes = decoder.bytesPerPixel();
    qint64 remaining = qint64(h.width) * h.height;
    qsizetype at = h.pixelOffset;
    QRgb colour = 0;
    while (remaining > 0) {
        if (at >= data.size())
            return false;
        const int packet = base[at++];
        const qint64 count = std::min<qint64>((packet & 0x7f) + 1, remaining);
        if ((packet & 0x80) != 0) {
            if (at + bytes > data.size() || !decoder.decode(base + at, &colour))
                return false;
            at += bytes;
            for (qint64 i = 0; i < count; ++i)
                sink.put(colour);
        } else {
            if (at + count * bytes > data.size())
                return false;
            for (qint64 i = 0; i < count; ++i, at += bytes) {
                if (!decoder.decode(base + at, &colour))
                    return false;
                sink.put(colour);
            }
        }
        remaining -= count;
    }
    return true;
}

// Premultiplied pixels from a damaged file may have a colour above their
// alpha, which QImage does not allow.
void clampToAlpha(QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(line[x]);
            line[x] = qRgba(std::min(qRed(line[x]), a), std::min(qGreen(line[x]), a),
                            std::min(qBlue(line[x]), a), a);
        }
    }
}

void makeOpaque(QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] |= 0xff000000u;
    }
}

} // namespace

std::optional<QSize> tgaPictureSize(QByteArrayView data)
{
    const auto header = parseHeader(data);
    if (!header)
        return std::nullopt;
    return QSize(header->width, header->height);
}

std::optional<QImage> readTga(QByteArrayView data, qint64 memoryLimit)
{
    const auto header = parseHeader(data);
    if (!header)
        return std::nullopt;
    const Header &h = *header;
    // Both checks come before anything is allocated for the claimed size.
    if (qint64(h.width) * h.height * 4 > memoryLimit ||
        data.size() - h.pixelOffset < minimumPixelBytes(h))
        return std::nullopt;

    QImage image(h.width, h.height, QImage::Format_ARGB32);
    if (image.isNull())
        return std::nullopt;
    const Alpha alpha = alphaOf(h, attributesType(data));
    const PixelDecoder decoder(h, data, alpha);
    PixelSink sink(image, h);
    const bool complete =
        h.runLength ? readRunLength(data, h, decoder, sink) : readRaw(data, h, decoder, sink);
    if (!complete)
        return std::nullopt;

    // Many writers fill an unused alpha channel with zeros: a picture that
    // would be wholly transparent is taken as opaque instead.
    if (alpha == Alpha::None) {
        image.reinterpretAsFormat(QImage::Format_RGB32);
    } else if (!sink.anyAlpha()) {
        makeOpaque(image);
        image.reinterpretAsFormat(QImage::Format_RGB32);
    } else if (alpha == Alpha::Premultiplied) {
        clampToAlpha(image);
        image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return image;
}

} // namespace platform
