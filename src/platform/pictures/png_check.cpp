#include "png_check.h"

#include <QByteArray>
#include <array>
#include <cstdint>

#ifdef MARLENBY_HAVE_ZLIB
#include <zlib.h>
#endif

namespace platform {

namespace {

#ifdef MARLENBY_HAVE_ZLIB

// The running CRC-32 of PNG chunks (ISO 3309), as zlib computes it.
std::uint32_t startCrc()
{
    return std::uint32_t(crc32(0L, Z_NULL, 0));
}

std::uint32_t updateCrc(std::uint32_t crc, const QByteArray &bytes)
{
    return std::uint32_t(
        crc32(crc, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}

std::uint32_t finishCrc(std::uint32_t crc)
{
    return crc;
}

#else

constexpr std::array<std::uint32_t, 256> makeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = makeCrcTable();

// The running CRC-32 of PNG chunks (ISO 3309), before its final inversion.
std::uint32_t startCrc()
{
    return 0xffffffffu;
}

std::uint32_t updateCrc(std::uint32_t crc, const QByteArray &bytes)
{
    for (const char byte : bytes)
        crc = kCrcTable[(crc ^ std::uint8_t(byte)) & 0xff] ^ (crc >> 8);
    return crc;
}

std::uint32_t finishCrc(std::uint32_t crc)
{
    return crc ^ 0xffffffffu;
}

#endif

std::uint32_t bigEndian32(const QByteArray &bytes, int at)
{
    return std::uint32_t(std::uint8_t(bytes[at])) << 24 |
           std::uint32_t(std::uint8_t(bytes[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(bytes[at + 2])) << 8 | std::uint8_t(bytes[at + 3]);
}

bool isChunkType(const QByteArray &type)
{
    for (const char c : type)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

bool walkChunks(QIODevice &device)
{
    if (device.read(8) != QByteArray("\x89PNG\r\n\x1a\n", 8))
        return false;
    constexpr qint64 kStep = qint64(1) << 20; // checked a mebibyte at a time
    for (;;) {
        const QByteArray head = device.read(8);
        if (head.size() < 8)
            return false;
        const std::uint32_t length = bigEndian32(head, 0);
        const QByteArray type = head.mid(4);
        if (length > 0x7fffffffu || !isChunkType(type))
            return false;
        const bool critical = type[0] >= 'A' && type[0] <= 'Z';
        std::uint32_t crc = updateCrc(startCrc(), type);
        for (qint64 left = length; left > 0;) {
            const QByteArray data = device.read(std::min(left, kStep));
            if (data.isEmpty())
                return false;
            if (critical)
                crc = updateCrc(crc, data);
            left -= data.size();
        }
        const QByteArray stored = device.read(4);
        if (stored.size() < 4)
            return false;
        if (critical && finishCrc(crc) != bigEndian32(stored, 0))
            return false;
        if (type == "IEND")
            return true;
    }
}

} // namespace

bool pngChunksIntact(QIODevice &device)
{
    const qint64 start = device.pos();
    const bool intact = walkChunks(device);
    device.seek(start);
    return intact;
}

} // namespace platform
