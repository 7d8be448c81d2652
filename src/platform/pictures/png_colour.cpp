#include "png_colour.h"

#include "platform/pictures/device_position.h"

#include <csetjmp>
#include <png.h>

namespace platform {

namespace {

void readFromDevice(png_structp png, png_bytep data, png_size_t length)
{
    auto *device = static_cast<QIODevice *>(png_get_io_ptr(png));
    if (device->read(reinterpret_cast<char *>(data), qint64(length)) != qint64(length))
        png_error(png, "end of file");
}

[[noreturn]] void leave(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void dropWarning(png_structp, png_const_charp) {}

// What readChunks() finds, as plain data; the pointers are into libpng's
// memory.
struct Chunks {
    int colourType = -1;
    png_bytep icc = nullptr;
    png_uint_32 iccSize = 0;
    bool srgb = false;
    double gamma = 0;
    bool chromaticities = false;
    double white[2] = {}, red[2] = {}, green[2] = {}, blue[2] = {};
    png_bytep exif = nullptr;
    png_uint_32 exifSize = 0;
};

bool readChunks(png_structp png, png_infop info, Chunks &chunks)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_benign_errors(png, 1);
    png_read_info(png, info);
    chunks.colourType = png_get_color_type(png, info);
    png_charp name = nullptr;
    int compression = 0;
    if (png_get_iCCP(png, info, &name, &compression, &chunks.icc, &chunks.iccSize) != PNG_INFO_iCCP)
        chunks.icc = nullptr;
    int intent = 0;
    chunks.srgb = png_get_sRGB(png, info, &intent) == PNG_INFO_sRGB;
    if (png_get_gAMA(png, info, &chunks.gamma) != PNG_INFO_gAMA)
        chunks.gamma = 0;
    chunks.chromaticities =
        png_get_cHRM(png, info, &chunks.white[0], &chunks.white[1], &chunks.red[0], &chunks.red[1],
                     &chunks.green[0], &chunks.green[1], &chunks.blue[0],
                     &chunks.blue[1]) == PNG_INFO_cHRM;
    if (png_get_eXIf_1(png, info, &chunks.exifSize, &chunks.exif) != PNG_INFO_eXIf)
        chunks.exif = nullptr;
    return true;
}

QPointF xy(const double (&pair)[2])
{
    return {pair[0], pair[1]};
}

PngColour colourOf(const Chunks &chunks)
{
    PngColour colour;
    const bool grey = (chunks.colourType & PNG_COLOR_MASK_COLOR) == 0;
    const colour::ColourModel model = grey ? colour::ColourModel::Grey : colour::ColourModel::Rgb;
    colour.model = model;
    if (chunks.exif && chunks.exifSize > 0)
        colour.exif = QByteArray("Exif\0\0", 6) +
                      QByteArray(reinterpret_cast<const char *>(chunks.exif), chunks.exifSize);
    if (chunks.icc) {
        colour.described = true;
        if (chunks.iccSize <= png_uint_32(colour::kMaxProfileBytes))
            colour.icc = QByteArray(reinterpret_cast<const char *>(chunks.icc), chunks.iccSize);
    } else if (chunks.srgb) {
        colour.described = true;
    } else if (chunks.gamma > 0 && chunks.chromaticities) {
        colour.described = true;
        colour.icc = colour::profileFromGamma(
            model, chunks.gamma,
            {xy(chunks.white), xy(chunks.red), xy(chunks.green), xy(chunks.blue)});
    }
    return colour;
}

} // namespace

PngColour readPngColour(QIODevice &device)
{
    const DevicePosition keep(device);
    device.seek(0);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, leave, dropWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    PngColour colour;
    if (info) {
        png_set_read_fn(png, &device, readFromDevice);
        Chunks chunks;
        if (readChunks(png, info, chunks))
            colour = colourOf(chunks);
    }
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    return colour;
}

} // namespace platform
