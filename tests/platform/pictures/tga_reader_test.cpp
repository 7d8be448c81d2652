#include "picture_test_tga.h"
#include "platform/pictures/tga_reader.h"

#include <QString>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

using platform::readTga;
using platform::tgaPictureSize;
using namespace tga_test;

constexpr qint64 kLimit = qint64(512) * 1024 * 1024;

// The picture most cases hold, 3 x 2, upright:
//   R G C
//   W K B
// C has distinct channels that survive five bits a channel, so that a
// channel swap shows in every depth.
constexpr QRgb R = 0xffff0000;
constexpr QRgb G = 0xff00ff00;
constexpr QRgb C = 0xff081018;
constexpr QRgb W = 0xffffffff;
constexpr QRgb K = 0xff000000;
constexpr QRgb B = 0xff0000ff;
const std::vector<QRgb> kUpright = {R, G, C, W, K, B};

QByteArray header(int imageType, int pixelBits, int descriptor)
{
    return tgaHeader({.imageType = imageType,
                      .width = 3,
                      .height = 2,
                      .pixelBits = pixelBits,
                      .descriptor = descriptor});
}

QByteArray colourMappedHeader(int imageType, int pixelBits, int descriptor, int mapFirst,
                              int mapLength, int mapEntryBits)
{
    return tgaHeader({.imageType = imageType,
                      .width = 3,
                      .height = 2,
                      .pixelBits = pixelBits,
                      .descriptor = descriptor,
                      .mapType = 1,
                      .mapFirst = mapFirst,
                      .mapLength = mapLength,
                      .mapEntryBits = mapEntryBits});
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

QByteArray le16s(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        appendLe16(out, v);
    return out;
}

QRgb withAlpha(QRgb c, int alpha)
{
    return qRgba(qRed(c), qGreen(c), qBlue(c), alpha);
}

QRgb grey(int g, int alpha = 255)
{
    return qRgba(g, g, g, alpha);
}

// The raw pixel values of `image` must be `expected`, row by row from the top.
::testing::AssertionResult hasPixels(const QImage &image, const std::vector<QRgb> &expected)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb want = expected[size_t(y * image.width() + x)];
            if (line[x] != want)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is 0x"
                       << QString::number(line[x], 16).toStdString() << ", expected 0x"
                       << QString::number(want, 16).toStdString();
        }
    }
    return ::testing::AssertionSuccess();
}

// --- Pictures that decode ---------------------------------------------------

struct DecodeCase {
    std::string name;
    QByteArray file;
    QImage::Format format;
    std::vector<QRgb> pixels; // upright, row by row
    QSize size{3, 2};
};

void PrintTo(const DecodeCase &c, std::ostream *os)
{
    *os << c.name;
}

QByteArray trueColour32Alpha()
{
    return header(2, 32, 0x28) + bgra({R, withAlpha(G, 0x80), C, W, K, B});
}

std::vector<DecodeCase> decodeCases()
{
    const QByteArray raw24 = header(2, 24, 0) + bgr({W, K, B, R, G, C});
    std::vector<DecodeCase> cases = {
        {"TrueColour24BottomLeftWithoutFooter", raw24, QImage::Format_RGB32, kUpright},
        {"TrueColour24TopLeft", header(2, 24, 0x20) + bgr({R, G, C, W, K, B}), QImage::Format_RGB32,
         kUpright},
        {"TrueColour24RightToLeft", header(2, 24, 0x10) + bgr({B, K, W, C, G, R}),
         QImage::Format_RGB32, kUpright},
        {"TrueColour32WithAlpha",
         trueColour32Alpha(),
         QImage::Format_ARGB32,
         {R, withAlpha(G, 0x80), C, W, K, B}},
        {"TrueColour32WithoutAlphaBitsIsOpaque",
         header(2, 32, 0x20) + bgra({withAlpha(R, 0), withAlpha(G, 0x80), C, W, K, B}),
         QImage::Format_RGB32, kUpright},
        {"TrueColour32AllAlphaZeroIsOpaque",
         header(2, 32, 0x28) + bgra({withAlpha(R, 0), withAlpha(G, 0), withAlpha(C, 0),
                                     withAlpha(W, 0), withAlpha(K, 0), withAlpha(B, 0)}),
         QImage::Format_RGB32, kUpright},
        {"TrueColour16WithAttributeBit",
         header(2, 16, 0x21) + rgb555({R, withAlpha(G, 0), C, W, K, B}),
         QImage::Format_ARGB32,
         {R, withAlpha(G, 0), C, W, K, B}},
        {"TrueColour15IgnoresTopBit",
         header(2, 15, 0x20) + rgb555({R, withAlpha(G, 0), C, W, K, B}), QImage::Format_RGB32,
         kUpright},
        // W, a run of three B running on into the top row, then raw R C.
        {"TrueColour24RunLengthAcrossRows",
         header(10, 24, 0) + bytes({0x00}) + bgr({W}) + bytes({0x82}) + bgr({B}) + bytes({0x01}) +
             bgr({R, C}),
         QImage::Format_RGB32,
         {B, R, C, W, B, B}},
        {"RunPastLastPixelIsCutShort",
         header(10, 24, 0x20) + bytes({0x02}) + bgr({R, G, C}) + bytes({0xff}) + bgr({K}),
         QImage::Format_RGB32,
         {R, G, C, K, K, K}},
        {"TrueColour32RunLengthTopLeft",
         header(10, 32, 0x28) + bytes({0x81}) + bgra({withAlpha(R, 0x40)}) + bytes({0x83}) +
             bgra({W}),
         QImage::Format_ARGB32,
         {withAlpha(R, 0x40), withAlpha(R, 0x40), W, W, W, W}},
        {"ColourMapped8",
         colourMappedHeader(1, 8, 0, 0, 6, 24) + bgr({R, G, C, W, K, B}) +
             bytes({3, 4, 5, 0, 1, 2}),
         QImage::Format_RGB32, kUpright},
        {"ColourMapped8RunLengthFromEntry10",
         colourMappedHeader(9, 8, 0, 10, 3, 24) + bgr({R, W, B}) + bytes({0x82, 11}) +
             bytes({0x02, 10, 12, 10}),
         QImage::Format_RGB32,
         {R, B, R, W, W, W}},
        {"ColourMapped16BitIndexes15BitMap",
         colourMappedHeader(1, 16, 0x20, 0, 6, 15) + rgb555({R, G, C, W, K, B}) +
             le16s({0, 1, 2, 3, 4, 5}),
         QImage::Format_RGB32, kUpright},
        {"ColourMapped32BitMapWithAlpha",
         colourMappedHeader(1, 8, 0x28, 0, 2, 32) + bgra({R, withAlpha(G, 0x80)}) +
             bytes({0, 1, 0, 1, 1, 0}),
         QImage::Format_ARGB32,
         {R, withAlpha(G, 0x80), R, withAlpha(G, 0x80), withAlpha(G, 0x80), R}},
        {"Grey8",
         header(3, 8, 0) + bytes({0x10, 0x20, 0x30, 0x00, 0x80, 0xff}),
         QImage::Format_RGB32,
         {grey(0x00), grey(0x80), grey(0xff), grey(0x10), grey(0x20), grey(0x30)}},
        {"Grey8RunLength",
         header(11, 8, 0x20) + bytes({0x82, 0x40, 0x02, 0x00, 0x80, 0xff}),
         QImage::Format_RGB32,
         {grey(0x40), grey(0x40), grey(0x40), grey(0x00), grey(0x80), grey(0xff)}},
        {"Grey16WithAlpha",
         header(3, 16, 0x28) +
             bytes({0x10, 0xff, 0x20, 0x80, 0x30, 0xff, 0x40, 0xff, 0x50, 0xff, 0x60, 0x00}),
         QImage::Format_ARGB32,
         {grey(0x10), grey(0x20, 0x80), grey(0x30), grey(0x40), grey(0x50), grey(0x60, 0)}},
        {"IdFieldAndUnusedColourMapAreSkipped",
         tgaHeader({.imageType = 2,
                    .width = 3,
                    .height = 2,
                    .pixelBits = 24,
                    .mapType = 1,
                    .mapLength = 2,
                    .mapEntryBits = 24,
                    .id = "hello"}) +
             QByteArray(6, '\x55') + bgr({W, K, B, R, G, C}),
         QImage::Format_RGB32, kUpright},
        {"FooterWithoutExtension", raw24 + tgaFooter(), QImage::Format_RGB32, kUpright},
        {"ExtensionSaysAlphaIsUndefined", withExtension(trueColour32Alpha(), 1),
         QImage::Format_RGB32, kUpright},
        {"ExtensionSaysAlphaIsUseful",
         withExtension(trueColour32Alpha(), 3),
         QImage::Format_ARGB32,
         {R, withAlpha(G, 0x80), C, W, K, B}},
        // The second pixel is damaged: a colour above its alpha.
        {"ExtensionSaysPremultiplied",
         withExtension(
             header(2, 32, 0x28) + bgra({qRgba(0, 0x40, 0, 0x80), 0x40ffffff, C, W, K, B}), 4),
         QImage::Format_ARGB32_Premultiplied,
         {qRgba(0, 0x40, 0, 0x80), 0x40404040, C, W, K, B}},
        {"LargestWidth",
         tgaHeader({.imageType = 11, .width = 65535, .height = 1, .pixelBits = 8}) +
             QByteArray(1024, '\xff'), // 512 runs of 128 pixels, the last cut short
         QImage::Format_RGB32,
         {},
         QSize(65535, 1)},
    };
    return cases;
}

class TgaReaderDecodes : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(TgaReaderDecodes, UprightPixelsInTheRightFormat)
{
    const DecodeCase &c = GetParam();
    EXPECT_EQ(tgaPictureSize(c.file), std::optional<QSize>(c.size));
    const std::optional<QImage> image = readTga(c.file, kLimit);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), c.size);
    EXPECT_EQ(image->format(), c.format);
    if (!c.pixels.empty()) {
        EXPECT_TRUE(hasPixels(*image, c.pixels));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TgaReaderDecodes, ::testing::ValuesIn(decodeCases()),
                         [](const auto &info) { return info.param.name; });

// --- Files that do not decode ----------------------------------------------

struct BadCase {
    std::string name;
    QByteArray file;
    bool plausibleHeader; // whether tgaPictureSize() still takes it for a TGA
};

void PrintTo(const BadCase &c, std::ostream *os)
{
    *os << c.name;
}

QByteArray withByte(QByteArray file, int at, int value)
{
    file[at] = char(value);
    return file;
}

std::vector<BadCase> badCases()
{
    const QByteArray valid = header(2, 24, 0x20) + bgr({R, G, C, W, K, B});
    return {
        {"Empty", QByteArray(), false},
        {"ShortHeader", valid.left(17), false},
        {"NoImageData", withByte(valid, 2, 0), false},
        {"HuffmanCoded", withByte(valid, 2, 32), false},
        {"ZeroWidth", withByte(valid, 12, 0), false},
        {"ZeroHeight", withByte(valid, 14, 0), false},
        {"GreyOf24Bits", withByte(valid, 2, 3), false},
        {"TrueColourOf8Bits", withByte(valid, 16, 8), false},
        {"ColourMapTypeTwo", withByte(valid, 1, 2), false},
        {"ColourMappedWithoutMap", header(1, 8, 0) + bytes({0, 0, 0, 0, 0, 0}), false},
        {"MapEntriesOf12Bits",
         colourMappedHeader(1, 8, 0, 0, 1, 12) + bytes({0, 0}) + bytes({0, 0, 0, 0, 0, 0}), false},
        {"InterleavedRows", withByte(valid, 17, 0x40), false},
        {"ColourMapPastEnd", colourMappedHeader(1, 8, 0, 0, 200, 24) + bgr({R, G}), false},
        {"IdFieldPastEnd", withByte(valid.left(18), 0, 255), false},
        {"PngSignature", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x03\0\0\0\x02", 24),
         false},
        {"RawPixelsOneByteShort", valid.chopped(1), true},
        {"RunValueMissing", header(10, 24, 0) + bytes({0x85}), true},
        {"RawPacketShort", header(10, 24, 0) + bytes({0x05}) + bgr({R, G, C, W, K}), true},
        {"RunsEndEarly", header(10, 24, 0) + bytes({0x82}) + bgr({R}), true},
        {"ColourIndexPastMap",
         colourMappedHeader(1, 8, 0, 0, 2, 24) + bgr({R, G}) + bytes({0, 1, 2, 0, 1, 0}), true},
        {"ColourIndexBelowFirstEntry",
         colourMappedHeader(1, 8, 0, 5, 2, 24) + bgr({R, G}) + bytes({5, 6, 4, 5, 6, 5}), true},
        {"RunOfColourIndexPastMap",
         colourMappedHeader(9, 8, 0, 0, 2, 24) + bgr({R, G}) + bytes({0x85, 9}), true},
        {"ClaimedSizeAboveMemoryLimit",
         tgaHeader({.imageType = 10, .width = 65535, .height = 65535, .pixelBits = 32}) +
             bytes({0xff}) + bgra({R}),
         true},
    };
}

class TgaReaderRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(TgaReaderRefuses, WithoutReadingOutOfBounds)
{
    const BadCase &c = GetParam();
    EXPECT_EQ(tgaPictureSize(c.file).has_value(), c.plausibleHeader);
    EXPECT_FALSE(readTga(c.file, kLimit).has_value());
}

INSTANTIATE_TEST_SUITE_P(Cases, TgaReaderRefuses, ::testing::ValuesIn(badCases()),
                         [](const auto &info) { return info.param.name; });

// --- Limits and robustness -------------------------------------------------

TEST(TgaReaderLimit, RefusesPicturesAboveTheMemoryLimit)
{
    const QByteArray file = header(2, 24, 0) + bgr({W, K, B, R, G, C});
    EXPECT_FALSE(readTga(file, 3 * 2 * 4 - 1).has_value());
    EXPECT_TRUE(readTga(file, 3 * 2 * 4).has_value());
}

// Files without footer: every shorter prefix of one is truncated.
struct TruncationCase {
    std::string name;
    QByteArray file;
};

void PrintTo(const TruncationCase &c, std::ostream *os)
{
    *os << c.name;
}

class TgaReaderTruncated : public ::testing::TestWithParam<TruncationCase> {};

TEST_P(TgaReaderTruncated, EveryShorterPrefixFails)
{
    const QByteArray &file = GetParam().file;
    ASSERT_TRUE(readTga(file, kLimit).has_value());
    for (qsizetype length = 0; length < file.size(); ++length) {
        SCOPED_TRACE("prefix of " + std::to_string(length) + " bytes");
        EXPECT_FALSE(readTga(file.left(length), kLimit).has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, TgaReaderTruncated,
    ::testing::Values(TruncationCase{"Raw24", header(2, 24, 0) + bgr({W, K, B, R, G, C})},
                      TruncationCase{"RunLength32", header(10, 32, 0x28) + bytes({0x81}) +
                                                        bgra({R}) + bytes({0x03}) +
                                                        bgra({W, K, B, C})},
                      TruncationCase{"ColourMappedRunLength",
                                     colourMappedHeader(9, 8, 0, 0, 3, 24) + bgr({R, W, B}) +
                                         bytes({0x82, 1}) + bytes({0x02, 0, 2, 0})}),
    [](const auto &info) { return info.param.name; });

// Files with bytes changed at random, deterministically: whatever the reader
// makes of them, it must return without crashing and, when it decodes one,
// at the size its header claims.
TEST(TgaReaderRobustness, DamagedFilesNeverCrash)
{
    const std::vector<QByteArray> originals = {
        header(10, 24, 0) + bytes({0x00}) + bgr({W}) + bytes({0x82}) + bgr({B}) + bytes({0x01}) +
            bgr({R, C}),
        colourMappedHeader(9, 16, 0x20, 3, 3, 16) + rgb555({R, W, B}) + bytes({0x82, 4, 0}) +
            bytes({0x02, 3, 0, 5, 0, 3, 0}),
        withExtension(header(11, 8, 0) + bytes({0x82, 0x40, 0x02, 0x00, 0x80, 0xff}), 3),
    };
    quint32 state = 12345;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int round = 0; round < 3000; ++round) {
        QByteArray file = originals[size_t(round) % originals.size()];
        const int changes = 1 + int(next() % 4);
        for (int i = 0; i < changes; ++i)
            file[qsizetype(next() % quint32(file.size()))] = char(next());
        if (next() % 4 == 0)
            file.truncate(qsizetype(next() % quint32(file.size())));
        const std::optional<QImage> image = readTga(file, kLimit);
        if (image) {
            EXPECT_EQ(std::optional<QSize>(image->size()), tgaPictureSize(file))
                << "round " << round;
        }
    }
}

} // namespace
