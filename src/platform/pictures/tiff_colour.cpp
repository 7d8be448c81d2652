#include "tiff_colour.h"

#include "platform/colour/convert_colours.h"
#include "platform/pictures/device_position.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <tiffio.h>
#include <vector>

namespace platform {

namespace {

QIODevice *deviceOf(thandle_t handle)
{
    return static_cast<QIODevice *>(handle);
}

tmsize_t readDevice(thandle_t handle, void *data, tmsize_t size)
{
    return tmsize_t(deviceOf(handle)->read(static_cast<char *>(data), qint64(size)));
}

tmsize_t writeNothing(thandle_t, void *, tmsize_t)
{
    return 0;
}

toff_t seekDevice(thandle_t handle, toff_t offset, int whence)
{
    QIODevice *device = deviceOf(handle);
    qint64 at = qint64(offset);
    if (whence == SEEK_CUR)
        at += device->pos();
    else if (whence == SEEK_END)
        at += device->size();
    if (at < 0 || at > device->size() || !device->seek(at))
        return toff_t(-1);
    return toff_t(at);
}

int closeNothing(thandle_t)
{
    return 0;
}

toff_t sizeOfDevice(thandle_t handle)
{
    return toff_t(deviceOf(handle)->size());
}

int mapNothing(thandle_t, void **, toff_t *)
{
    return 0;
}

void unmapNothing(thandle_t, void *, toff_t) {}

struct TiffCloser {
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};
using Tiff = std::unique_ptr<TIFF, TiffCloser>;

// The TIFF file in `device`, read from its start, never mapped.
Tiff openTiff(QIODevice &device)
{
    device.seek(0);
    return Tiff(TIFFClientOpen("picture", "rm", &device, readDevice, writeNothing, seekDevice,
                               closeNothing, sizeOfDevice, mapNothing, unmapNothing));
}

struct Layout {
    uint16_t photometric = 0;
    uint16_t samples = 1;
    uint16_t bits = 1;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t inkSet = INKSET_CMYK;
};

std::optional<Layout> layoutOf(TIFF *tiff)
{
    Layout layout;
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout.photometric))
        return std::nullopt;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &layout.planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &layout.inkSet);
    return layout;
}

bool isCmyk(const Layout &layout)
{
    return layout.photometric == PHOTOMETRIC_SEPARATED && layout.inkSet == INKSET_CMYK &&
           layout.samples >= 4;
}

std::optional<colour::ColourModel> modelOf(const Layout &layout)
{
    switch (layout.photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        return colour::ColourModel::Grey;
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_YCBCR:
    case PHOTOMETRIC_PALETTE:
        return colour::ColourModel::Rgb;
    case PHOTOMETRIC_SEPARATED:
        if (isCmyk(layout))
            return colour::ColourModel::Cmyk;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// Sample `index` of samples of `bits` bits, as 8 bits.
int sampleAt(const uint8_t *samples, int bits, qsizetype index)
{
    if (bits == 8)
        return samples[index];
    uint16_t wide;
    std::memcpy(&wide, samples + index * 2, 2);
    return (wide * 255 + 32767) / 65535;
}

// Where the samples of a strip or tile go in the ink image.
struct InkWriter {
    int bits;
    int perPixel;   // samples a pixel in the buffer: 1 in separate planes
    int plane;      // the ink of a separate plane, or -1 for all four
    QRgb *line;     // the first pixel written
    uint32_t count; // pixels to write

    void put(const uint8_t *samples) const
    {
        // The bits of the pixel each ink goes to (see colour::inkPixel).
        static const QRgb channelOf[4] = {
            colour::inkPixel(255, 0, 0, 0), colour::inkPixel(0, 255, 0, 0),
            colour::inkPixel(0, 0, 255, 0), colour::inkPixel(0, 0, 0, 255)};
        for (uint32_t x = 0; x < count; ++x) {
            const qsizetype at = qsizetype(x) * perPixel;
            if (plane >= 0) {
                const QRgb v = QRgb(sampleAt(samples, bits, at));
                line[x] |= channelOf[plane] & (v * 0x01010101u);
            } else {
                line[x] = colour::inkPixel(
                    sampleAt(samples, bits, at), sampleAt(samples, bits, at + 1),
                    sampleAt(samples, bits, at + 2), sampleAt(samples, bits, at + 3));
            }
        }
    }
};

bool readStrips(TIFF *tiff, const InkWriter &pixels, QImage &ink)
{
    const tmsize_t rowBytes = TIFFScanlineSize(tiff);
    if (rowBytes < tmsize_t(ink.width()) * pixels.perPixel * (pixels.bits / 8))
        return false;
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    for (int plane = 0; plane < (pixels.plane >= 0 ? 4 : 1); ++plane) {
        for (int y = 0; y < ink.height(); ++y) {
            if (TIFFReadScanline(tiff, row.data(), uint32_t(y), uint16_t(plane)) < 0)
                return false;
            InkWriter line = pixels;
            line.plane = pixels.plane >= 0 ? plane : -1;
            line.line = reinterpret_cast<QRgb *>(ink.scanLine(y));
            line.count = uint32_t(ink.width());
            line.put(row.data());
        }
    }
    return true;
}

bool readTiles(TIFF *tiff, const InkWriter &pixels, QImage &ink)
{
    uint32_t tileWidth = 0;
    uint32_t tileHeight = 0;
    if (!TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth) ||
        !TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight) || tileWidth == 0 || tileHeight == 0)
        return false;
    // A tile may reach past the picture's edges, but not by more than a
    // tile of the usual sizes would: the header alone must not make the
    // buffer larger than the picture.
    const auto roundedUp = [](qint64 length) { return (length + 15) / 16 * 16; };
    constexpr qint64 kUsualTilePixels = qint64(1024) * 1024;
    if (qint64(tileWidth) * tileHeight >
        std::max(kUsualTilePixels, roundedUp(ink.width()) * roundedUp(ink.height())))
        return false;
    const qint64 tileRowBytes = qint64(tileWidth) * pixels.perPixel * (pixels.bits / 8);
    const tmsize_t tileBytes = TIFFTileSize(tiff);
    if (tileBytes < tileRowBytes * tileHeight)
        return false;
    std::vector<uint8_t> tile(static_cast<size_t>(tileBytes));
    const auto width = uint32_t(ink.width());
    const auto height = uint32_t(ink.height());
    for (int plane = 0; plane < (pixels.plane >= 0 ? 4 : 1); ++plane) {
        for (uint32_t top = 0; top < height; top += tileHeight) {
            for (uint32_t left = 0; left < width; left += tileWidth) {
                if (TIFFReadTile(tiff, tile.data(), left, top, 0, uint16_t(plane)) < 0)
                    return false;
                for (uint32_t y = 0; y < tileHeight && top + y < height; ++y) {
                    InkWriter line = pixels;
                    line.plane = pixels.plane >= 0 ? plane : -1;
                    line.line = reinterpret_cast<QRgb *>(ink.scanLine(int(top + y))) + left;
                    line.count = std::min(tileWidth, width - left);
                    line.put(tile.data() + qint64(y) * tileRowBytes);
                }
            }
        }
    }
    return true;
}

} // namespace

TiffColour readTiffColour(QIODevice &device)
{
    const DevicePosition keep(device);
    const Tiff tiff = openTiff(device);
    if (!tiff)
        return {};
    TiffColour colour;
    if (const std::optional<Layout> layout = layoutOf(tiff.get()))
        colour.model = modelOf(*layout);
    uint32_t size = 0;
    const void *data = nullptr;
    if (TIFFGetField(tiff.get(), TIFFTAG_ICCPROFILE, &size, &data) && data && size > 0 &&
        size <= uint32_t(colour::kMaxProfileBytes))
        colour.icc = QByteArray(static_cast<const char *>(data), qsizetype(size));
    return colour;
}

std::optional<QImage> decodeTiffInk(QIODevice &device)
{
    const DevicePosition keep(device);
    const Tiff tiff = openTiff(device);
    if (!tiff)
        return std::nullopt;
    const std::optional<Layout> layout = layoutOf(tiff.get());
    // The four inks and a few extra channels (alpha, spot colours) at most:
    // more samples a pixel are no picture, and would make a buffer of a
    // row far larger than the picture.
    constexpr uint16_t kMaxSamples = 8;
    if (!layout || !isCmyk(*layout) || layout->samples > kMaxSamples ||
        (layout->bits != 8 && layout->bits != 16))
        return std::nullopt;
    uint32_t width = 0;
    uint32_t height = 0;
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) || width == 0 || height == 0 ||
        width > 65535 || height > 65535)
        return std::nullopt;
    QImage ink(int(width), int(height), colour::kInkFormat);
    if (ink.isNull())
        return std::nullopt;
    ink.fill(colour::inkPixel(0, 0, 0, 0));

    const bool separate = layout->planar == PLANARCONFIG_SEPARATE;
    const InkWriter pixels{layout->bits, separate ? 1 : layout->samples, separate ? 0 : -1, nullptr,
                           0};
    const bool read = TIFFIsTiled(tiff.get()) ? readTiles(tiff.get(), pixels, ink)
                                              : readStrips(tiff.get(), pixels, ink);
    if (!read)
        return std::nullopt;
    return ink;
}

} // namespace platform
