// The animation reader against damaged GIFs: animations that use what the
// reader handles (colour tables global and local, transparency, every
// disposal, interlacing, frames outside the canvas, looping), each mutated
// a few thousand times from a fixed seed. Every one must open as an
// animation or not, and play to an end or for as long as it is asked,
// every frame the canvas's size, without a crash, a hang or a word on
// standard error; the sanitizers' run of the unit tests runs this too.

#include "mutator.h"
#include "platform/pictures/animation_reader.h"
#include "support/gif_writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using picture_test::Mutator;
using platform::AnimationReader;
using testing_support::gifFile;
using testing_support::GifFrame;
using testing_support::solidFrame;

constexpr QSize kCanvas(12, 10);
constexpr qint64 kMaxCanvas = qint64(1) << 20;

// Frames of a few colours, a transparent hole, each disposal, an
// interlaced one and one partly outside the canvas.
std::vector<GifFrame> varied()
{
    GifFrame holed = solidFrame({6, 5}, 0xff00ff00, 3);
    holed.image.setPixel(2, 2, 0);
    holed.at = {3, 2};
    holed.disposal = 2;
    GifFrame interlaced = solidFrame({5, 9}, 0xff0000ff, 0);
    interlaced.image.setPixel(1, 7, 0xffffff00);
    interlaced.interlaced = true;
    interlaced.disposal = 3;
    GifFrame outside = solidFrame({8, 8}, 0xffffffff, 2);
    outside.at = {9, 6};
    return {solidFrame(kCanvas, 0xffff0000, 5), holed, interlaced, outside};
}

std::vector<QByteArray> seeds()
{
    return {gifFile(kCanvas, varied(), 0), gifFile(kCanvas, varied(), 2, 0xff808080),
            gifFile(kCanvas, varied(), std::nullopt)};
}

// Opens each mutation of the seeds and plays at most 40 frames of it.
void mutateGifs(int rounds)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.gif"));
    const std::vector<QByteArray> files = seeds();
    Mutator mutate(18);
    for (int i = 0; i < rounds; ++i) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(mutate(files[std::size_t(i) % files.size()]));
        file.close();
        const auto reader = AnimationReader::open(path, kMaxCanvas);
        if (!reader)
            continue;
        for (int n = 0; n < 40; ++n) {
            const auto frame = reader->next();
            if (!frame)
                break;
            if (frame->image.size() != reader->canvasSize() ||
                frame->image.format() != QImage::Format_RGB32 || frame->delay < 20)
                std::abort();
        }
    }
}

// The seeds themselves play as meant, so the mutations start from files
// that reach every path of the reader.
TEST(AnimationFuzz, SeedsPlayAsMeant)
{
    const QTemporaryDir dir;
    for (const QByteArray &seed : seeds()) {
        const QString path = dir.filePath(QStringLiteral("seed.gif"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(seed);
        file.close();
        const auto reader = AnimationReader::open(path, kMaxCanvas);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->frameCount(), 4);
        int frames = 0;
        while (frames < 12 && reader->next())
            ++frames;
        EXPECT_GE(frames, 4);
    }
}

TEST(AnimationFuzzDeathTest, DamagedGifsEndWithoutAWord)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            mutateGifs(20000);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^$");
}

} // namespace
