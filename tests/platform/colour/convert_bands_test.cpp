// Pictures large enough to be converted in bands, on several threads at
// once, come out as each of their pixels does alone: every row converted
// once, the bands' edges included.

#include "platform/colour/convert_colours.h"
#include "support/test_profiles.h"

#include <QImage>
#include <gtest/gtest.h>
#include <vector>

namespace {

using platform::colour::convertColours;
using platform::colour::convertInk;
using platform::colour::inkPixel;

// More pixels than two bands hold.
constexpr int kWidth = 1200;
constexpr int kHeight = 700;

// A large picture of `pixels`, each row starting one further along, so that
// a band converted twice, left out or written over other rows shows.
QImage large(const std::vector<QRgb> &pixels, QImage::Format format)
{
    QImage image(kWidth, kHeight, format);
    for (int y = 0; y < kHeight; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x)
            line[x] = pixels[std::size_t(x + y) % pixels.size()];
    }
    return image;
}

// How many pixels of `converted` differ from what their own pixel, converted
// alone, gives.
int pixelsUnlikeAlone(const QImage &converted, const std::vector<QRgb> &pixels,
                      QImage (*convertOne)(QRgb))
{
    std::vector<QRgb> alone;
    for (QRgb pixel : pixels)
        alone.push_back(convertOne(pixel).pixel(0, 0));
    int unlike = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            unlike += converted.pixel(x, y) != alone[std::size_t(x + y) % pixels.size()];
    return unlike;
}

TEST(LargePictures, RgbConvertedInBandsAsPixelByPixel)
{
    static const std::vector<QRgb> colours = {
        qRgb(255, 0, 0), qRgb(64, 192, 128),  qRgb(224, 160, 32), qRgb(32, 160, 224),
        qRgb(0, 0, 0),   qRgb(200, 200, 200), qRgb(10, 90, 30)};
    const QImage converted =
        convertColours(large(colours, QImage::Format_RGB32), test_profiles::displayP3(), {});
    ASSERT_EQ(converted.size(), QSize(kWidth, kHeight));
    EXPECT_EQ(pixelsUnlikeAlone(converted, colours,
                                [](QRgb pixel) {
                                    QImage one(1, 1, QImage::Format_RGB32);
                                    one.setPixel(0, 0, pixel);
                                    return convertColours(one, test_profiles::displayP3(), {});
                                }),
              0);
    EXPECT_NE(converted.pixel(1, 0), colours[1]) << "nothing was converted";
}

TEST(LargePictures, InkConvertedInBandsAsPixelByPixel)
{
    static const std::vector<QRgb> inks = {inkPixel(255, 0, 0, 0), inkPixel(0, 200, 40, 0),
                                           inkPixel(30, 30, 220, 10), inkPixel(0, 0, 0, 255),
                                           inkPixel(0, 0, 0, 0)};
    const QImage converted =
        convertInk(large(inks, platform::colour::kInkFormat), test_profiles::cmykFormula(), {});
    ASSERT_EQ(converted.size(), QSize(kWidth, kHeight));
    EXPECT_EQ(pixelsUnlikeAlone(converted, inks,
                                [](QRgb pixel) {
                                    QImage one(1, 1, platform::colour::kInkFormat);
                                    one.setPixel(0, 0, pixel);
                                    return convertInk(one, test_profiles::cmykFormula(), {});
                                }),
              0);
}

} // namespace
