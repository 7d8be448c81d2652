// The references of the animation benchmark: every frame of an animation
// decoded once, in a loop (what playing it must do at the least), a few
// passes over the file, by one of two decoders:
//
//   giflib  giflib's line decoder, each line's colours looked up onto a
//           canvas: what the program's GIF reader does, without composing
//           frames for the screen
//   qt      Qt's reader, QImageReader::read() frame after frame
//   reader  the program's reader (platform::AnimationReader), one play:
//           what the show's worker does for each frame, less the fit to
//           the screen, without a show around it
//
// Prints, for the median pass:
//
//   frames N cpu_s C wall_s W play_s P cpu_per_play_s R
//
// with P the time the frames take to play (the sum of their delays, short
// ones as a tenth of a second) and R = C / P, the processor seconds one
// second of play costs.
//
//   animation_decode giflib|qt|reader FILE [PASSES]      (default 3)

#include "platform/pictures/animation_reader.h"
#include "platform/pictures/picture.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <gif_lib.h>
#include <vector>

namespace {

double seconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Pass {
    int frames = 0;
    double cpu = 0;
    double wall = 0;
    double play = 0;
};

double playedSeconds(int delayMs)
{
    return (delayMs <= 10 ? 100 : delayMs) / 1000.0;
}

void decodeWithQt(const QString &path, Pass &pass)
{
    QImageReader reader(path);
    for (;;) {
        const QImage frame = reader.read();
        if (frame.isNull())
            break;
        ++pass.frames;
        pass.play += playedSeconds(reader.nextImageDelay());
    }
}

void decodeWithGiflib(const QByteArray &path, Pass &pass)
{
    int error = 0;
    GifFileType *gif = DGifOpenFileName(path.constData(), &error);
    if (!gif)
        return;
    QImage canvas(gif->SWidth, gif->SHeight, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    std::vector<GifPixelType> line;
    std::array<QRgb, 256> colours{};
    int delay = 0;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    while (DGifGetRecordType(gif, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType *block = nullptr;
            DGifGetExtension(gif, &code, &block);
            GraphicsControlBlock control{};
            if (code == GRAPHICS_EXT_FUNC_CODE && block &&
                DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                delay = control.DelayTime * 10;
            while (block && DGifGetExtensionNext(gif, &block) == GIF_OK) {
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageHeader(gif) == GIF_ERROR)
            break;
        const GifImageDesc &desc = gif->Image;
        const ColorMapObject *map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        const QRect area = QRect(desc.Left, desc.Top, desc.Width, desc.Height) & canvas.rect();
        if (!map || area.size() != QSize(desc.Width, desc.Height))
            break; // the benchmark's GIF has neither
        colours.fill(0xff000000u);
        for (int i = 0; i < map->ColorCount && i < 256; ++i)
            colours[std::size_t(i)] =
                qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
        line.resize(std::size_t(desc.Width));
        bool whole = true;
        for (int y = 0; y < desc.Height && whole; ++y) {
            whole = DGifGetLine(gif, line.data(), desc.Width) == GIF_OK;
            QRgb *to = reinterpret_cast<QRgb *>(canvas.scanLine(desc.Top + y)) + desc.Left;
            for (int x = 0; x < desc.Width; ++x)
                to[x] = colours[line[std::size_t(x)]];
        }
        if (!whole)
            break;
        ++pass.frames;
        pass.play += playedSeconds(delay);
        delay = 0;
    }
    DGifCloseFile(gif, &error);
}

void decodeWithTheReader(const QString &path, Pass &pass)
{
    const auto reader = platform::AnimationReader::open(path, qint64(1) << 30);
    if (!reader)
        return;
    for (int n = 0; n < reader->frameCount(); ++n) {
        const std::optional<platform::AnimationFrame> frame = reader->next();
        if (!frame)
            break;
        ++pass.frames;
        pass.play += frame->delay / 1000.0;
    }
}

enum class Decoder { Giflib, Qt, Reader };

Pass decodeOnce(Decoder decoder, const QString &path)
{
    Pass pass;
    const double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID);
    const double wall = seconds(CLOCK_MONOTONIC);
    switch (decoder) {
    case Decoder::Giflib:
        decodeWithGiflib(QFile::encodeName(path), pass);
        break;
    case Decoder::Qt:
        decodeWithQt(path, pass);
        break;
    case Decoder::Reader:
        decodeWithTheReader(path, pass);
        break;
    }
    pass.cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu;
    pass.wall = seconds(CLOCK_MONOTONIC) - wall;
    return pass;
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray mode = argc > 1 ? argv[1] : "";
    if (argc < 3 || (mode != "giflib" && mode != "qt" && mode != "reader")) {
        std::fprintf(stderr, "usage: animation_decode giflib|qt|reader FILE [PASSES]\n");
        return 2;
    }
    const Decoder decoder = mode == "giflib" ? Decoder::Giflib
                            : mode == "qt"   ? Decoder::Qt
                                             : Decoder::Reader;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QImageReader::setAllocationLimit(0);
    platform::initPictureLoading(); // as the program does
    const QString path = QString::fromLocal8Bit(argv[2]);
    const int count = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    decodeOnce(decoder, path); // the file in the page cache, the plugin loaded
    std::vector<Pass> passes;
    for (int i = 0; i < count; ++i)
        passes.push_back(decodeOnce(decoder, path));
    std::sort(passes.begin(), passes.end(),
              [](const Pass &a, const Pass &b) { return a.cpu < b.cpu; });
    const Pass &median = passes[passes.size() / 2];
    if (median.frames == 0 || median.play <= 0) {
        std::fprintf(stderr, "no frames in %s\n", argv[2]);
        return 1;
    }
    std::printf("frames %d cpu_s %.3f wall_s %.3f play_s %.2f cpu_per_play_s %.4f\n", median.frames,
                median.cpu, median.wall, median.play, median.cpu / median.play);
    return 0;
}
