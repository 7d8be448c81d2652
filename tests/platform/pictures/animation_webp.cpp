#include "animation_webp.h"

#include <webp/encode.h>
#include <webp/mux.h>

namespace animation_test {

QByteArray webpAnimation(const std::vector<WebpFrame> &frames, int loopCount)
{
    if (frames.empty())
        return {};
    const QSize size = frames.front().image.size();
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options))
        return {};
    options.anim_params.loop_count = loopCount;
    WebPAnimEncoder *encoder = WebPAnimEncoderNew(size.width(), size.height(), &options);
    if (!encoder)
        return {};
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    int timestamp = 0;
    bool ok = true;
    for (const WebpFrame &frame : frames) {
        const QImage rgba = frame.image.convertToFormat(QImage::Format_RGBA8888);
        WebPPicture picture;
        WebPPictureInit(&picture);
        picture.use_argb = 1;
        picture.width = size.width();
        picture.height = size.height();
        ok = ok && WebPPictureImportRGBA(&picture, rgba.constBits(), int(rgba.bytesPerLine())) &&
             WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
        WebPPictureFree(&picture);
        timestamp += frame.delay;
    }
    WebPData data;
    WebPDataInit(&data);
    ok = ok && WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr) &&
         WebPAnimEncoderAssemble(encoder, &data);
    QByteArray bytes =
        ok ? QByteArray(reinterpret_cast<const char *>(data.bytes), qsizetype(data.size))
           : QByteArray();
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return bytes;
}

} // namespace animation_test
