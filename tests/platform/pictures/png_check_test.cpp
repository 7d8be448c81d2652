#include "platform/pictures/png_check.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

// A PNG with an ancillary text chunk right after its header chunk.
QByteArray png()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.setText(QStringLiteral("Title"), QStringLiteral("horses"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

// The offset of the first chunk of `type` in `file`.
qsizetype chunkAt(const QByteArray &file, const char *type)
{
    return file.indexOf(type) - 4;
}

struct PngCase {
    std::string name;
    std::function<void(QByteArray &)> damage;
    bool intact;
};

void PrintTo(const PngCase &c, std::ostream *os)
{
    *os << c.name;
}

class PngCheck : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngCheck, AcceptsWhatLibpngDecodesAndRefusesWhatItWouldReport)
{
    QByteArray file = png();
    ASSERT_GT(chunkAt(file, "tEXt"), 0);
    GetParam().damage(file);
    QBuffer buffer(&file);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    ASSERT_TRUE(buffer.seek(3));
    EXPECT_FALSE(platform::pngChunksIntact(buffer)) << "a PNG is read from its signature";
    EXPECT_EQ(buffer.pos(), 3);
    ASSERT_TRUE(buffer.seek(0));
    EXPECT_EQ(platform::pngChunksIntact(buffer), GetParam().intact);
    EXPECT_EQ(buffer.pos(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PngCheck,
    ::testing::Values(
        PngCase{"Whole", [](QByteArray &) {}, true},
        PngCase{"AncillaryChunkDamaged", [](QByteArray &f) { f[chunkAt(f, "tEXt") + 10] ^= 0x20; },
                true},
        PngCase{"CutInTheData", [](QByteArray &f) { f.truncate(chunkAt(f, "IDAT") + 12); }, false},
        PngCase{"EndChunkMissing", [](QByteArray &f) { f.truncate(chunkAt(f, "IEND")); }, false},
        PngCase{"HeaderChunkDamaged", [](QByteArray &f) { f[chunkAt(f, "IHDR") + 9] ^= 0x01; },
                false},
        PngCase{"DataChunkDamaged", [](QByteArray &f) { f[chunkAt(f, "IDAT") + 9] ^= 0x01; },
                false},
        PngCase{"ChunkTypeNotLetters", [](QByteArray &f) { f[chunkAt(f, "tEXt") + 5] = '#'; },
                false},
        PngCase{"HugeChunkLength", [](QByteArray &f) { f[chunkAt(f, "tEXt")] = char(0xff); },
                false},
        PngCase{"NotAPng", [](QByteArray &f) { f[1] = 'Q'; }, false}),
    [](const auto &info) { return info.param.name; });

} // namespace
