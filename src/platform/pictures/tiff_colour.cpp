#include "tiff_colour.h"

#include "platform/colour/convert_colours.h"
#include "platform/pictures/device_position.h"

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

// Sample `index` of a row of samples of `bits` bits, as 8 bits.
int sampleAt(const std::vector<uint8_t> &row, int bits, qsizetype index)
{
    if (bits == 8)
        return row[size_t(index)];
    uint16_t wide;
    std::memcpy(&wide, row.data() + index * 2, 2);
    return (wide * 255 + 32767) / 65535;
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
    if (!tiff || TIFFIsTiled(tiff.get()))
        return std::nullopt;
    const std::optional<Layout> layout = layoutOf(tiff.get());
    if (!layout || !isCmyk(*layout) || (layout->bits != 8 && layout->bits != 16))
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
    const tmsize_t rowBytes = TIFFScanlineSize(tiff.get());
    const int perPixel = separate ? 1 : layout->samples;
    if (rowBytes < tmsize_t(width) * perPixel * (layout->bits / 8))
        return std::nullopt;
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    // The bits of the pixel each ink goes to (see colour::inkPixel).
    const QRgb channelOf[4] = {colour::inkPixel(255, 0, 0, 0), colour::inkPixel(0, 255, 0, 0),
                               colour::inkPixel(0, 0, 255, 0), colour::inkPixel(0, 0, 0, 255)};
    for (int plane = 0; plane < (separate ? 4 : 1); ++plane) {
        for (uint32_t y = 0; y < height; ++y) {
            if (TIFFReadScanline(tiff.get(), row.data(), y, uint16_t(plane)) < 0)
                return std::nullopt;
            auto *line = reinterpret_cast<QRgb *>(ink.scanLine(int(y)));
            for (uint32_t x = 0; x < width; ++x) {
                if (separate) {
                    const int v = sampleAt(row, layout->bits, x);
                    line[x] |= channelOf[plane] & (QRgb(v) * 0x01010101u);
                } else {
                    const qsizetype at = qsizetype(x) * perPixel;
                    line[x] = colour::inkPixel(
                        sampleAt(row, layout->bits, at), sampleAt(row, layout->bits, at + 1),
                        sampleAt(row, layout->bits, at + 2), sampleAt(row, layout->bits, at + 3));
                }
            }
        }
    }
    return ink;
}

} // namespace platform
