#include "webp_colour.h"

#include "platform/colour/icc_profiles.h"

#include <memory>
#include <webp/demux.h>

namespace platform {

namespace {

struct DemuxDeleter {
    void operator()(WebPDemuxer *demux) const { WebPDemuxDelete(demux); }
};

QByteArray chunk(WebPDemuxer *demux, const char *fourcc)
{
    WebPChunkIterator it;
    if (!WebPDemuxGetChunk(demux, fourcc, 1, &it))
        return {};
    QByteArray bytes(reinterpret_cast<const char *>(it.chunk.bytes), qsizetype(it.chunk.size));
    WebPDemuxReleaseChunkIterator(&it);
    return bytes;
}

} // namespace

WebpColour readWebpColour(const QByteArray &bytes)
{
    const WebPData data = {reinterpret_cast<const uint8_t *>(bytes.constData()),
                           size_t(bytes.size())};
    const std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&data));
    if (!demux)
        return {};
    const uint32_t flags = WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS);
    WebpColour colour;
    if (flags & ICCP_FLAG) {
        colour.icc = chunk(demux.get(), "ICCP");
        if (colour.icc.size() > colour::kMaxProfileBytes)
            colour.icc.clear();
    }
    if (flags & EXIF_FLAG) {
        const QByteArray exif = chunk(demux.get(), "EXIF");
        // Some writers keep the JPEG segment's "Exif\0\0" in the chunk.
        if (!exif.isEmpty())
            colour.exif = exif.startsWith(QByteArray("Exif\0\0", 6))
                              ? exif
                              : QByteArray("Exif\0\0", 6) + exif;
    }
    return colour;
}

} // namespace platform
