#include "jpeg_colour.h"

#include "platform/colour/convert_colours.h"
#include "platform/pictures/device_position.h"

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

namespace platform {

namespace {

// libjpeg reads the file through this source, a buffer at a time.
struct DeviceSource {
    jpeg_source_mgr manager;
    QIODevice *device;
    JOCTET buffer[16 * 1024];
};

void initSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr info)
{
    auto *source = reinterpret_cast<DeviceSource *>(info->src);
    qint64 read =
        source->device->read(reinterpret_cast<char *>(source->buffer), sizeof(source->buffer));
    if (read <= 0) {
        // The file ends early: an end marker lets libjpeg finish with what it has.
        source->buffer[0] = JOCTET(0xff);
        source->buffer[1] = JOCTET(JPEG_EOI);
        read = 2;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = size_t(read);
    return TRUE;
}

void skipInputData(j_decompress_ptr info, long count)
{
    jpeg_source_mgr *source = info->src;
    while (count > long(source->bytes_in_buffer)) {
        count -= long(source->bytes_in_buffer);
        fillInputBuffer(info);
    }
    if (count > 0) {
        source->next_input_byte += count;
        source->bytes_in_buffer -= size_t(count);
    }
}

void termSource(j_decompress_ptr) {}

// Errors leave libjpeg by a jump back to the call that started it; its
// messages are dropped.
struct Errors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void leave(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<Errors *>(info->err)->jump, 1);
}

void dropMessage(j_common_ptr) {}

// A decompressor reading `device` from its start. Only plain data lives
// in it, so that a jump out of libjpeg leaves nothing behind but what
// jpeg_destroy_decompress() frees.
struct Decompressor {
    jpeg_decompress_struct info;
    Errors errors;
    DeviceSource source;

    explicit Decompressor(QIODevice &device)
    {
        std::memset(&info, 0, sizeof info);
        info.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = leave;
        errors.manager.output_message = dropMessage;
        source.manager.init_source = initSource;
        source.manager.fill_input_buffer = fillInputBuffer;
        source.manager.skip_input_data = skipInputData;
        source.manager.resync_to_restart = jpeg_resync_to_restart;
        source.manager.term_source = termSource;
        source.manager.bytes_in_buffer = 0;
        source.manager.next_input_byte = nullptr;
        source.device = &device;
    }
};

// What readHeader() finds, as plain data.
struct Header {
    JOCTET *icc = nullptr; // allocated by libjpeg with malloc
    unsigned int iccSize = 0;
    const JOCTET *exif = nullptr; // inside the decompressor's memory
    unsigned int exifSize = 0;
    int components = 0;
    bool adobe = false;
};

bool isExif(jpeg_saved_marker_ptr marker)
{
    return marker->marker == JPEG_APP0 + 1 && marker->data_length >= 6 &&
           std::memcmp(marker->data, "Exif\0\0", 6) == 0;
}

bool readHeader(Decompressor &d, Header &header)
{
    if (setjmp(d.errors.jump))
        return false;
    jpeg_create_decompress(&d.info);
    d.info.src = &d.source.manager;
    jpeg_save_markers(&d.info, JPEG_APP0 + 1, 0xffff);
    jpeg_save_markers(&d.info, JPEG_APP0 + 2, 0xffff);
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK)
        return false;
    header.components = d.info.num_components;
    header.adobe = d.info.saw_Adobe_marker;
    for (jpeg_saved_marker_ptr m = d.info.marker_list; m; m = m->next) {
        if (isExif(m)) {
            header.exif = m->data;
            header.exifSize = m->data_length;
            break;
        }
    }
    if (!jpeg_read_icc_profile(&d.info, &header.icc, &header.iccSize))
        header.icc = nullptr;
    return true;
}

bool readInk(Decompressor &d, int eighths, bool adobeInk, QImage &ink)
{
    if (setjmp(d.errors.jump))
        return false;
    jpeg_create_decompress(&d.info);
    d.info.src = &d.source.manager;
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK || d.info.num_components != 4)
        return false;
    d.info.out_color_space = JCS_CMYK;
    d.info.scale_num = unsigned(eighths);
    d.info.scale_denom = 8;
    jpeg_start_decompress(&d.info);
    ink = QImage(int(d.info.output_width), int(d.info.output_height), colour::kInkFormat);
    if (ink.isNull() || d.info.output_components != 4)
        return false;
    JSAMPARRAY row = (*d.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d.info),
                                                 JPOOL_IMAGE, d.info.output_width * 4, 1);
    uchar *bits = ink.bits();
    const qsizetype stride = ink.bytesPerLine();
    const int flip = adobeInk ? 255 : 0;
    while (d.info.output_scanline < d.info.output_height) {
        const int y = int(d.info.output_scanline);
        if (jpeg_read_scanlines(&d.info, row, 1) != 1)
            return false;
        auto *line = reinterpret_cast<QRgb *>(bits + y * stride);
        const JSAMPLE *in = row[0];
        for (JDIMENSION x = 0; x < d.info.output_width; ++x, in += 4)
            line[x] = colour::inkPixel(in[0] ^ flip, in[1] ^ flip, in[2] ^ flip, in[3] ^ flip);
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

} // namespace

JpegColour readJpegColour(QIODevice &device)
{
    const DevicePosition keep(device);
    device.seek(0);
    Decompressor d(device);
    Header header;
    const bool read = readHeader(d, header);
    JpegColour colour;
    if (read) {
        if (header.icc && header.iccSize <= unsigned(colour::kMaxProfileBytes))
            colour.icc = QByteArray(reinterpret_cast<const char *>(header.icc), header.iccSize);
        if (header.exif)
            colour.exif = QByteArray(reinterpret_cast<const char *>(header.exif), header.exifSize);
        colour.model = header.components == 1   ? std::optional(colour::ColourModel::Grey)
                       : header.components == 3 ? std::optional(colour::ColourModel::Rgb)
                       : header.components == 4 ? std::optional(colour::ColourModel::Cmyk)
                                                : std::nullopt;
        colour.adobeInk = header.adobe;
    }
    std::free(header.icc);
    jpeg_destroy_decompress(&d.info);
    return colour;
}

std::optional<QImage> decodeJpegInk(QIODevice &device, int eighths, bool adobeInk)
{
    const DevicePosition keep(device);
    device.seek(0);
    Decompressor d(device);
    QImage ink;
    const bool read = readInk(d, eighths, adobeInk, ink);
    jpeg_destroy_decompress(&d.info);
    if (!read)
        return std::nullopt;
    return ink;
}

} // namespace platform
