#include "animation_webp.h"
#include "platform/pictures/animation_reader.h"
#include "platform/pictures/picture.h"
#include "support/gif_writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using platform::AnimationReader;
using testing_support::gifFile;
using testing_support::GifFrame;
using testing_support::solidFrame;

constexpr QRgb kRed = 0xffff0000;
constexpr QRgb kGreen = 0xff00ff00;
constexpr QRgb kBlue = 0xff0000ff;
constexpr QRgb kWhite = 0xffffffff;
constexpr QSize kCanvas(16, 12);
constexpr QRgb kBlack = 0xff000000; // the show's, where a frame is transparent
constexpr qint64 kAnyCanvas = qint64(4096) * 4096;

// A pixel as the show shows it: frames come composed over the show's black,
// opaque, so that the painter only copies them.
QRgb shown(const QImage &image, int x, int y)
{
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    return image.pixel(x, y);
}

// A frame of one colour at a place on the canvas, disposed as given.
GifFrame placedFrame(QSize size, QRgb colour, QPoint at, int disposal = 1)
{
    GifFrame frame = solidFrame(size, colour);
    frame.at = at;
    frame.disposal = disposal;
    return frame;
}

std::vector<GifFrame> redGreenBlue(int delay = 20)
{
    return {solidFrame(kCanvas, kRed, delay), solidFrame(kCanvas, kGreen, delay),
            solidFrame(kCanvas, kBlue, delay)};
}

class AnimationReaderTest : public ::testing::Test {
protected:
    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("a.gif"))
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    std::unique_ptr<AnimationReader> open(const QByteArray &bytes, qint64 maxCanvas = kAnyCanvas)
    {
        return AnimationReader::open(write(bytes), maxCanvas);
    }

    // The colour at a point of each frame read, up to `limit` frames.
    static QList<QRgb> colours(AnimationReader &reader, int limit, QPoint at = {0, 0})
    {
        QList<QRgb> seen;
        while (seen.size() < limit) {
            const std::optional<platform::AnimationFrame> frame = reader.next();
            if (!frame)
                break;
            EXPECT_EQ(frame->image.size(), reader.canvasSize());
            seen << frame->image.pixel(at);
        }
        return seen;
    }

    QTemporaryDir m_dir;
};

// --- Plays -----------------------------------------------------------------

struct PlaysCase {
    const char *name;
    std::optional<int> loopCount;
    int plays;
    QList<QRgb> colours; // the first twelve frames at most
};

void PrintTo(const PlaysCase &c, std::ostream *os)
{
    *os << c.name;
}

class AnimationPlays : public AnimationReaderTest,
                       public ::testing::WithParamInterface<PlaysCase> {};

TEST_P(AnimationPlays, AsTheFileAsks)
{
    const PlaysCase &c = GetParam();
    const auto reader = open(gifFile(kCanvas, redGreenBlue(), c.loopCount));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->frameCount(), 3);
    EXPECT_EQ(reader->canvasSize(), kCanvas);
    EXPECT_EQ(reader->plays(), c.plays);
    EXPECT_EQ(colours(*reader, 12), c.colours);
    if (c.plays > 0) {
        EXPECT_FALSE(reader->next().has_value()); // and it stays over
    }
}

INSTANTIATE_TEST_SUITE_P(
    LoopCounts, AnimationPlays,
    ::testing::Values(
        PlaysCase{"NoLoopingExtensionPlaysOnce", std::nullopt, 1, {kRed, kGreen, kBlue}},
        PlaysCase{"LoopCountOnePlaysTwice", 1, 2, {kRed, kGreen, kBlue, kRed, kGreen, kBlue}},
        PlaysCase{
            "LoopCountZeroPlaysForEver",
            0,
            -1,
            {kRed, kGreen, kBlue, kRed, kGreen, kBlue, kRed, kGreen, kBlue, kRed, kGreen, kBlue}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AnimationReaderTest, AnimatedWebpPlaysAsItsFileAsks)
{
    std::vector<animation_test::WebpFrame> frames;
    const std::vector<std::pair<QRgb, int>> colourDelays = {{kRed, 0}, {kGreen, 50}, {kBlue, 200}};
    for (const auto &[colour, delay] : colourDelays) {
        QImage image(kCanvas, QImage::Format_ARGB32);
        image.fill(colour);
        frames.push_back({image, delay});
    }
    const QByteArray twice = animation_test::webpAnimation(frames, 2);
    ASSERT_FALSE(twice.isEmpty());
    // Under a GIF's name, as the show's scan collects it.
    const auto reader = AnimationReader::open(write(twice, QStringLiteral("webp.gif")), kAnyCanvas);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->frameCount(), 3);
    EXPECT_EQ(reader->plays(), 2);
    QList<int> delays;
    QList<QRgb> seen;
    while (const auto frame = reader->next()) {
        seen << frame->image.pixel(4, 4);
        delays << frame->delay;
    }
    EXPECT_EQ(seen, (QList<QRgb>{kRed, kGreen, kBlue, kRed, kGreen, kBlue}));
    EXPECT_EQ(delays, (QList<int>{100, 50, 200, 100, 50, 200}));

    const auto endless = open(animation_test::webpAnimation(frames, 0));
    ASSERT_NE(endless, nullptr);
    EXPECT_EQ(endless->plays(), -1);
}

// Transparency in a frame shows the show's black behind it, in proportion
// to how transparent it is: a GIF's transparent colour and a WebP's alpha.
TEST_F(AnimationReaderTest, TransparentPixelsShowTheShowsBlack)
{
    std::vector<animation_test::WebpFrame> frames;
    for (const QRgb colour : {QRgb(0x80ff0000), QRgb(0x00ffffff), kBlue}) {
        QImage image(kCanvas, QImage::Format_ARGB32);
        image.fill(colour);
        frames.push_back({image, 100});
    }
    const auto webp = open(animation_test::webpAnimation(frames, 1));
    ASSERT_NE(webp, nullptr);
    QList<QRgb> seen;
    while (const auto frame = webp->next())
        seen << shown(frame->image, 4, 4);
    ASSERT_EQ(seen.size(), 3);
    EXPECT_NEAR(qRed(seen[0]), 128, 2); // half the red, half the black
    EXPECT_EQ(seen[0] & 0xff00ffff, kBlack);
    EXPECT_EQ(seen[1], kBlack);
    EXPECT_EQ(seen[2], kBlue);

    GifFrame holed = solidFrame(kCanvas, kGreen);
    holed.image.setPixel(5, 5, 0x00000000);
    const auto gif = open(gifFile(kCanvas, {holed, solidFrame(kCanvas, kRed)}, std::nullopt));
    ASSERT_NE(gif, nullptr);
    const auto first = gif->next();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(shown(first->image, 5, 5), kBlack);
    EXPECT_EQ(shown(first->image, 6, 5), kGreen);
}

// --- Delays ------------------------------------------------------------------

TEST_F(AnimationReaderTest, ShortDelaysPlayAsATenthOfASecond)
{
    // Hundredths of a second as the file gives them, and as played in ms.
    const std::vector<std::pair<int, int>> delays = {
        {0, 100}, {1, 100}, {2, 20}, {20, 200}, {65535, 655350}};
    std::vector<GifFrame> frames;
    for (const auto &[file, played] : delays)
        frames.push_back(solidFrame(kCanvas, kRed, file));
    const auto reader = open(gifFile(kCanvas, frames, std::nullopt));
    ASSERT_NE(reader, nullptr);
    for (const auto &[file, played] : delays) {
        const auto frame = reader->next();
        ASSERT_TRUE(frame.has_value()) << file;
        EXPECT_EQ(frame->delay, played) << file;
    }
}

// --- Composition -------------------------------------------------------------

// Frame 1 red all over; frame 2 a 4 x 4 square at (2, 2), green with a
// transparent hole at its top-left pixel, disposed as the case says;
// frame 3 one blue pixel at (15, 11).
struct DisposalCase {
    const char *name;
    int disposal;
    QRgb square; // at (3, 3) in frame 3
    QRgb hole;   // at (2, 2) in frames 2 and 3
};

void PrintTo(const DisposalCase &c, std::ostream *os)
{
    *os << c.name;
}

class AnimationDisposal : public AnimationReaderTest,
                          public ::testing::WithParamInterface<DisposalCase> {};

TEST_P(AnimationDisposal, ComposesFramesAsBrowsersDo)
{
    const DisposalCase &c = GetParam();
    GifFrame square = placedFrame({4, 4}, kGreen, {2, 2}, c.disposal);
    square.image.setPixel(0, 0, 0x00000000);
    const GifFrame dot = placedFrame({1, 1}, kBlue, {15, 11});
    const auto reader =
        open(gifFile(kCanvas, {solidFrame(kCanvas, kRed), square, dot}, std::nullopt));
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(reader->next().has_value());
    const auto second = reader->next();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->image.pixel(3, 3), kGreen);
    EXPECT_EQ(second->image.pixel(2, 2), kRed); // seen through the hole
    EXPECT_EQ(second->image.pixel(0, 0), kRed);
    const auto third = reader->next();
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ(third->image.pixel(15, 11), kBlue);
    EXPECT_EQ(third->image.pixel(0, 0), kRed);
    EXPECT_EQ(shown(third->image, 3, 3), c.square);
    EXPECT_EQ(shown(third->image, 2, 2), c.hole);
}

INSTANTIATE_TEST_SUITE_P(Disposals, AnimationDisposal,
                         ::testing::Values(DisposalCase{"Unspecified", 0, kGreen, kRed},
                                           DisposalCase{"LeftInPlace", 1, kGreen, kRed},
                                           // Cleared to transparent: the show's black.
                                           DisposalCase{"Cleared", 2, kBlack, kBlack},
                                           DisposalCase{"EarlierCanvasBack", 3, kRed, kRed}),
                         [](const auto &info) { return std::string(info.param.name); });

// Browsers clear a disposed frame's area to transparent, not to the
// background colour the file names, whether or not the frame has a
// transparent colour.
TEST_F(AnimationReaderTest, AClearedFrameShowsBlackNotTheFilesBackgroundColour)
{
    const GifFrame square = placedFrame({4, 4}, kGreen, {2, 2}, 2);
    const GifFrame dot = placedFrame({1, 1}, kBlue, {15, 11});
    const auto reader =
        open(gifFile(kCanvas, {solidFrame(kCanvas, kRed), square, dot}, std::nullopt, kWhite));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(colours(*reader, 3, {3, 3}), (QList<QRgb>{kRed, kGreen, kBlack}));
}

// A frame that covers the whole canvas and is put back afterwards leaves
// the canvas as it was before it.
TEST_F(AnimationReaderTest, AWholeFramePutBackLeavesTheCanvasBeforeIt)
{
    GifFrame whole = solidFrame(kCanvas, kGreen);
    whole.disposal = 3;
    GifFrame dot = solidFrame({1, 1}, kBlue);
    dot.at = {15, 11};
    GifFrame corner = solidFrame({4, 4}, kRed);
    const auto reader = open(gifFile(kCanvas, {corner, whole, dot}, std::nullopt));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(colours(*reader, 3, {1, 1}), (QList<QRgb>{kRed, kGreen, kRed}));
}

// Each play starts on a clear canvas, as the first did.
TEST_F(AnimationReaderTest, EachPlayStartsOnAClearCanvas)
{
    const auto reader =
        open(gifFile(kCanvas, {solidFrame({4, 4}, kRed), solidFrame(kCanvas, kGreen)}, 0));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(colours(*reader, 4, {10, 10}), (QList<QRgb>{kBlack, kGreen, kBlack, kGreen}));
}

TEST_F(AnimationReaderTest, InterlacedFramesComposeAsPlainOnes)
{
    // A frame of eleven rows of different colours, partly below the
    // canvas, stored plain and interlaced.
    QImage rows(4, 11, QImage::Format_ARGB32);
    for (int y = 0; y < rows.height(); ++y) {
        for (int x = 0; x < rows.width(); ++x)
            rows.setPixel(x, y, qRgb(20 * y, 255 - 20 * y, 7 * y));
    }
    for (const bool interlaced : {false, true}) {
        GifFrame striped{rows, {1, 5}, 20, 1, interlaced};
        const auto reader =
            open(gifFile(kCanvas, {solidFrame(kCanvas, kRed), striped}, std::nullopt));
        ASSERT_NE(reader, nullptr) << interlaced;
        ASSERT_TRUE(reader->next().has_value());
        const auto frame = reader->next();
        ASSERT_TRUE(frame.has_value()) << interlaced;
        for (int y = 0; y < kCanvas.height(); ++y) {
            const QRgb expected = y < 5 ? kRed : rows.pixel(0, y - 5);
            EXPECT_EQ(shown(frame->image, 2, y), expected) << interlaced << " row " << y;
            EXPECT_EQ(shown(frame->image, 0, y), kRed) << interlaced << " row " << y;
        }
    }
}

// What changed from frame to frame: the frame's area, with the last one's
// where its disposal took it away; all of the canvas at each play's start.
TEST_F(AnimationReaderTest, EachFrameSaysWhatChangedOnTheCanvas)
{
    const GifFrame square = placedFrame({4, 4}, kGreen, {2, 2}, 2);
    const GifFrame dot = placedFrame({1, 1}, kBlue, {15, 11});
    const GifFrame restored = placedFrame({3, 2}, kWhite, {8, 1}, 3);
    const GifFrame outside = placedFrame({4, 4}, kWhite, {20, 20});
    const auto reader =
        open(gifFile(kCanvas, {solidFrame(kCanvas, kRed), square, dot, restored, outside, dot}, 1));
    ASSERT_NE(reader, nullptr);
    QList<QRect> changed;
    while (const auto frame = reader->next())
        changed << frame->changed;
    const QRect all(QPoint(0, 0), kCanvas);
    const QList<QRect> expected = {
        all,          {2, 2, 4, 4}, QRect(2, 2, 4, 4) | QRect(15, 11, 1, 1),
        {8, 1, 3, 2}, {8, 1, 3, 2}, {15, 11, 1, 1}};
    EXPECT_EQ(changed, expected + expected); // and again on the second play
}

// --- What is no animation ----------------------------------------------------

TEST_F(AnimationReaderTest, StillPicturesAndOneFrameAnimationsAreNoAnimation)
{
    EXPECT_EQ(open(gifFile(kCanvas, {solidFrame(kCanvas, kRed)}, 0)), nullptr);
    EXPECT_EQ(open(gifFile(kCanvas, {solidFrame(kCanvas, kRed)}, std::nullopt)), nullptr);
    QImage still(kCanvas, QImage::Format_RGB32);
    still.fill(kRed);
    ASSERT_TRUE(still.save(m_dir.filePath(QStringLiteral("still.png")), "PNG"));
    EXPECT_EQ(AnimationReader::open(m_dir.filePath(QStringLiteral("still.png")), kAnyCanvas),
              nullptr);
    EXPECT_EQ(AnimationReader::open(m_dir.filePath(QStringLiteral("missing.gif")), kAnyCanvas),
              nullptr);
    EXPECT_EQ(AnimationReader::open(m_dir.path(), kAnyCanvas), nullptr);
    const QString fifo = m_dir.filePath(QStringLiteral("fifo.gif"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(AnimationReader::open(fifo, kAnyCanvas), nullptr); // and does not wait for a writer
}

TEST_F(AnimationReaderTest, ACanvasAboveTheLimitIsNoAnimation)
{
    const QByteArray gif = gifFile(kCanvas, redGreenBlue(), 0);
    EXPECT_EQ(open(gif, 16 * 12 - 1), nullptr);
    EXPECT_NE(open(gif, 16 * 12), nullptr);
}

// --- Hostile files -------------------------------------------------------------

TEST_F(AnimationReaderTest, ATruncatedFileEndsAtItsLastGoodFrameEvenWhenItLoops)
{
    const std::vector<GifFrame> frames = redGreenBlue();
    const QByteArray whole = gifFile(kCanvas, frames, 0);
    const qsizetype two = gifFile(kCanvas, {frames[0], frames[1]}, 0).size() - 1;
    // Cut in the third frame's colour table, and in its pixels.
    for (const qsizetype cut : {two + 8 + 10 + 40, two + 8 + 10 + 384 + 30}) {
        const auto reader = open(whole.left(cut));
        ASSERT_NE(reader, nullptr) << cut;
        const QList<QRgb> seen = colours(*reader, 12);
        ASSERT_GE(seen.size(), 2) << cut;
        EXPECT_LE(seen.size(), 3) << cut; // the third as far as it decodes, at most
        EXPECT_EQ(seen.mid(0, 2), (QList<QRgb>{kRed, kGreen})) << cut;
        EXPECT_FALSE(reader->next().has_value()) << cut;
    }
}

TEST_F(AnimationReaderTest, CorruptPixelDataEndsTheAnimationThereEvenWhenItLoops)
{
    const std::vector<GifFrame> frames = redGreenBlue();
    QByteArray gif = gifFile(kCanvas, frames, 0);
    const qsizetype first = gifFile(kCanvas, {frames[0]}, 0).size() - 1; // before the trailer
    // The second frame's codes, past its extension, descriptor and colour
    // table, become codes that its table does not hold yet.
    for (qsizetype at = first + 8 + 10 + 384 + 8; at < first + 8 + 10 + 384 + 40; ++at)
        gif[at] = char(0xfe);
    const auto reader = open(gif);
    ASSERT_NE(reader, nullptr);
    const QList<QRgb> seen = colours(*reader, 12);
    ASSERT_GE(seen.size(), 1);
    EXPECT_LE(seen.size(), 2); // the second as far as it decodes, at most
    EXPECT_EQ(seen.first(), kRed);
    EXPECT_FALSE(reader->next().has_value());
}

TEST_F(AnimationReaderTest, AFrameWithoutColoursEndsTheAnimationBeforeIt)
{
    const std::vector<GifFrame> frames = redGreenBlue();
    QByteArray gif = gifFile(kCanvas, frames, 0);
    const qsizetype first = gifFile(kCanvas, {frames[0]}, 0).size() - 1; // before the trailer
    // The second frame loses its colour table, and there is no global one.
    const qsizetype descriptor = first + 8;
    ASSERT_EQ(gif[descriptor], char(0x2c));
    gif[descriptor + 9] = char(gif[descriptor + 9] & 0x7f);
    gif.remove(descriptor + 10, 384);
    const auto reader = open(gif);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(colours(*reader, 12), QList<QRgb>{kRed});
    EXPECT_FALSE(reader->next().has_value());
}

TEST_F(AnimationReaderTest, AFrameThatDoesNotCoverTheCanvasLeavesTheRestTransparent)
{
    GifFrame corner = solidFrame({4, 4}, kRed);
    GifFrame other = solidFrame({4, 3}, kGreen);
    other.at = {8, 8};
    const auto reader = open(gifFile({15, 11}, {corner, other}, std::nullopt));
    ASSERT_NE(reader, nullptr);
    const auto frame = reader->next();
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(shown(frame->image, 1, 1), kRed);
    EXPECT_EQ(shown(frame->image, 10, 10), kBlack);
    const auto second = reader->next();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(shown(second->image, 1, 1), kRed);
    EXPECT_EQ(shown(second->image, 10, 10), kGreen);
    EXPECT_EQ(shown(second->image, 14, 0), kBlack); // an odd width: the last column too
}

TEST_F(AnimationReaderTest, FramesOutsideOrLargerThanTheCanvasAreClippedToIt)
{
    GifFrame outside = solidFrame({4, 4}, kGreen);
    outside.at = {100, 100};
    GifFrame larger = solidFrame({40, 30}, kBlue);
    larger.at = {8, 6};
    GifFrame huge = solidFrame({1, 1}, kWhite);
    huge.at = {65535, 65535};
    const auto reader =
        open(gifFile(kCanvas, {solidFrame(kCanvas, kRed), outside, larger, huge}, 0));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->canvasSize(), kCanvas);
    for (int i = 0; i < 8; ++i) {
        const auto frame = reader->next();
        ASSERT_TRUE(frame.has_value()) << i;
        EXPECT_EQ(frame->image.size(), kCanvas);
    }
}

// A frame of more pixels than a canvas may have is not decoded: the
// animation ends at the frame before it.
TEST_F(AnimationReaderTest, AFrameLargerThanTheLimitEndsTheAnimation)
{
    const GifFrame larger = placedFrame({40, 30}, kBlue, {0, 0});
    const auto reader = open(gifFile(kCanvas, {solidFrame(kCanvas, kRed), larger}, 0), 16 * 12 * 2);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(colours(*reader, 4), QList<QRgb>{kRed});
    EXPECT_FALSE(reader->next().has_value());
}

TEST_F(AnimationReaderTest, ThousandsOfFramesAreReadOneAtATime)
{
    std::vector<GifFrame> frames;
    for (int i = 0; i < 5000; ++i)
        frames.push_back(solidFrame({2, 2}, i % 2 == 0 ? kRed : kGreen, 0));
    const auto reader = open(gifFile({2, 2}, frames, 0));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->frameCount(), 5000);
    EXPECT_EQ(colours(*reader, 4), (QList<QRgb>{kRed, kGreen, kRed, kGreen}));
}

} // namespace
