// Pixels converted between profiles against littleCMS's own answer.

#include "platform/colour/convert_colours.h"
#include "platform/colour/icc_profiles.h"
#include "platform/colour/transform_cache.h"
#include "support/test_profiles.h"

#include <QImage>
#include <cstdlib>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::colour::convertColours;
using platform::colour::convertInk;
using platform::colour::inkPixel;

// Colours that tell a wide gamut, a curve and swapped channels apart.
const std::vector<QRgb> kColours = {qRgb(255, 0, 0),     qRgb(0, 255, 0),    qRgb(0, 0, 255),
                                    qRgb(128, 128, 128), qRgb(10, 10, 10),   qRgb(250, 200, 40),
                                    qRgb(40, 90, 200),   qRgb(255, 255, 255)};

// A row of kColours, each in a pixel of its own, with decreasing alpha
// when `alpha`.
QImage row(bool alpha)
{
    // Two identical rows, so the test can check that row 0 converts exactly like row 1.
    QImage image(int(kColours.size()), 2, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(
                x, y, (kColours[x] & 0xffffff) | (alpha ? uint(255 - 30 * x) << 24 : 0xff000000));
    return image;
}

::testing::AssertionResult within(QRgb actual, QRgb expected, int tolerance)
{
    // Passes when each colour channel is within the tolerance and the alpha is exactly equal.
    if (std::abs(qRed(actual) - qRed(expected)) <= tolerance &&
        std::abs(qGreen(actual) - qGreen(expected)) <= tolerance &&
        std::abs(qBlue(actual) - qBlue(expected)) <= tolerance &&
        qAlpha(actual) == qAlpha(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << std::hex << "0x" << actual << " is not within " << std::dec << tolerance << " of 0x"
           << std::hex << expected;
}

// The profiles are functions, called in the test body, so each case builds its profile bytes only
// when it runs.
struct ConversionCase {
    std::string name;
    QByteArray (*source)();
    QByteArray (*destination)();
};

void PrintTo(const ConversionCase &c, std::ostream *os)
{
    *os << c.name;
}

QByteArray srgb()
{
    return {};
}

class RgbConversions : public ::testing::TestWithParam<ConversionCase> {};

// Every case runs once opaque and once with alpha; each pixel of row 1 must be within 1 of the
// reference conversion, row 0 must equal row 1, and at least 2 of the 8 colours must move by more
// than 12 in the sum of their channel differences, so a conversion that returns its input cannot
// pass.
TEST_P(RgbConversions, MatchLittleCmsAndKeepAlpha)
{
    const ConversionCase &c = GetParam();
    const QByteArray source = c.source();
    const QByteArray destination = c.destination();
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "with alpha" : "opaque");
        const QImage before = row(alpha);
        const QImage after = convertColours(before, source, destination);
        ASSERT_EQ(after.size(), before.size());
        int changed = 0;
        for (int x = 0; x < before.width(); ++x) {
            const QRgb expected =
                test_profiles::convertRgb(source, destination, before.pixel(x, 1));
            EXPECT_TRUE(within(after.pixel(x, 1), expected, 1)) << "colour " << x;
            EXPECT_EQ(after.pixel(x, 0), after.pixel(x, 1));
            const QRgb b = before.pixel(x, 1);
            const QRgb a = after.pixel(x, 1);
            // The comparison is a bool, counted as 1 for each colour that moved more than 12.
            changed += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                           std::abs(qBlue(a) - qBlue(b)) >
                       12;
        }
        EXPECT_GE(changed, 2) << "the conversion must move saturated colours";
    }
}

// Each case's name becomes its test's name.
INSTANTIATE_TEST_SUITE_P(
    Profiles, RgbConversions,
    ::testing::Values(ConversionCase{"AdobeRgbToSrgb", platform::colour::adobeRgbProfile, srgb},
                      ConversionCase{"DisplayP3ToSrgb", test_profiles::displayP3, srgb},
                      ConversionCase{"ClutOnlyToSrgb", test_profiles::clutOnlyRgb, srgb},
                      ConversionCase{"SwappedToSrgb", test_profiles::swappedPrimaries, srgb},
                      ConversionCase{"SrgbToDisplayP3", srgb, test_profiles::displayP3},
                      ConversionCase{"AdobeRgbToSwapped", platform::colour::adobeRgbProfile,
                                     test_profiles::swappedPrimaries}),
    [](const auto &info) { return info.param.name; });

// With red and green swapped in the profile, a red pixel is green on the
// screen: a conversion that reads its channels in the wrong order, or
// converts nothing, cannot pass.
TEST(SwappedPrimaries, TurnRedIntoGreen)
{
    // A single pure red pixel, which must come out with green above 200 and red below 120.
    QImage red(1, 1, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    const QRgb shown = convertColours(red, test_profiles::swappedPrimaries(), {}).pixel(0, 0);
    EXPECT_GT(qGreen(shown), 200);
    EXPECT_LT(qRed(shown), 120);
}

TEST(SrgbToSrgb, LeavesTheImageAlone)
{
    const QImage before = row(true);
    const QImage after = convertColours(before, {}, {});
    // An equal cacheKey means the very image that went in came back, not a converted copy of it.
    EXPECT_EQ(after.cacheKey(), before.cacheKey());
    EXPECT_EQ(after, before);
}

// The same profile on both sides (a picture in the monitor's own profile).
TEST(SameProfile, LeavesTheImageAlone)
{
    const QImage before = row(false);
    const QByteArray p3 = test_profiles::displayP3();
    // With the same profile on both sides the input image itself must come back.
    EXPECT_EQ(convertColours(before, p3, p3).cacheKey(), before.cacheKey());
}

struct UnusableCase {
    std::string name;
    QByteArray (*source)();
    QByteArray (*destination)();
};

void PrintTo(const UnusableCase &c, std::ostream *os)
{
    *os << c.name;
}

class UnusableProfiles : public ::testing::TestWithParam<UnusableCase> {};

// Compared with == rather than by cacheKey, so a copy is allowed as long as every pixel is
// unchanged.
TEST_P(UnusableProfiles, LeaveThePixelsAsTheyAre)
{
    const UnusableCase &c = GetParam();
    const QImage before = row(false);
    EXPECT_EQ(convertColours(before, c.source(), c.destination()), before);
}

// A CMYK profile given for RGB pixels, a device link, a profile cut to 200 bytes, 3000 bytes of
// one repeated value, a grey profile as the display and a cut display profile.
INSTANTIATE_TEST_SUITE_P(
    Profiles, UnusableProfiles,
    ::testing::Values(
        UnusableCase{"CmykProfileOnRgbPixels", test_profiles::cmykFormula, srgb},
        UnusableCase{"DeviceLinkSource", test_profiles::deviceLink, srgb},
        UnusableCase{"TruncatedSource", [] { return test_profiles::displayP3().left(200); }, srgb},
        UnusableCase{"GarbageSource", [] { return QByteArray(3000, '\x42'); }, srgb},
        UnusableCase{"GreyDisplay", test_profiles::displayP3, test_profiles::greyLStar},
        UnusableCase{"TruncatedDisplay", test_profiles::displayP3,
                     [] { return test_profiles::displayP3().left(200); }}),
    [](const auto &info) { return info.param.name; });

TEST(GreyProfiles, ConvertGreyPixelsToRgb)
{
    // One row holding all 256 grey levels, of which six are checked against the reference
    // conversion.
    QImage grey(256, 1, QImage::Format_Grayscale8);
    for (int x = 0; x < 256; ++x)
        grey.scanLine(0)[x] = uchar(x);
    const QByteArray lStar = test_profiles::greyLStar();
    const QImage shown = convertColours(grey, lStar, {});
    ASSERT_EQ(shown.size(), grey.size());
    for (int x : {0, 20, 60, 128, 200, 255}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(within(shown.pixel(x, 0), test_profiles::convertGrey(lStar, {}, x), 1));
    }
    // L* 50 is sRGB 119: a curve that passed grey through unchanged fails.
    EXPECT_NEAR(qGreen(shown.pixel(128, 0)), 119, 2);
}

// At 16 bits the output keeps Format_RGBA64, each channel must be within 64 of the reference out
// of 65535, and alpha must come through exactly.
TEST(WidePixels, ConvertAtSixteenBits)
{
    QImage wide(2, 1, QImage::Format_RGBA64);
    wide.setPixelColor(0, 0, QColor::fromRgba64(60000, 1000, 30000, 40000));
    wide.setPixelColor(1, 0, QColor::fromRgba64(257, 65535, 0, 65535));
    const QByteArray adobe = platform::colour::adobeRgbProfile();
    const QImage shown = convertColours(wide, adobe, {});
    ASSERT_EQ(shown.format(), QImage::Format_RGBA64);
    for (int x = 0; x < 2; ++x) {
        const QRgba64 in = wide.pixelColor(x, 0).rgba64();
        const QRgba64 out = shown.pixelColor(x, 0).rgba64();
        const auto expected =
            test_profiles::convertRgb16(adobe, {}, {in.red(), in.green(), in.blue()});
        EXPECT_NEAR(out.red(), expected[0], 64);
        EXPECT_NEAR(out.green(), expected[1], 64);
        EXPECT_NEAR(out.blue(), expected[2], 64);
        EXPECT_EQ(out.alpha(), in.alpha());
    }
}

// One pixel for each ink of four components, packed through inkPixel into kInkFormat.
QImage inkRow(const std::vector<std::array<int, 4>> &inks)
{
    QImage ink(int(inks.size()), 1, platform::colour::kInkFormat);
    for (int x = 0; x < ink.width(); ++x)
        ink.setPixel(x, 0, inkPixel(inks[x][0], inks[x][1], inks[x][2], inks[x][3]));
    return ink;
}

// No ink, each of the four inks alone at full strength, and two mixtures.
const std::vector<std::array<int, 4>> kInks = {{0, 0, 0, 0},      {255, 0, 0, 0}, {0, 255, 0, 0},
                                               {0, 0, 255, 0},    {0, 0, 0, 255}, {100, 50, 0, 30},
                                               {20, 200, 180, 10}};

// Converts the same inks for two displays, one given as an empty profile and one as Display P3;
// either way the result must be Format_RGB32.
TEST(Ink, ConvertsThroughItsProfile)
{
    const QByteArray cmyk = test_profiles::cmykFormula();
    for (const QByteArray &display : {QByteArray(), test_profiles::displayP3()}) {
        const QImage light = convertInk(inkRow(kInks), cmyk, display);
        ASSERT_EQ(light.format(), QImage::Format_RGB32);
        for (int x = 0; x < light.width(); ++x)
            EXPECT_TRUE(
                within(light.pixel(x, 0), test_profiles::convertCmyk(cmyk, display, kInks[x]), 1))
                << "ink " << x;
    }
}

// Without a CMYK profile, ink becomes light as decoders turn CMYK into RGB.
TEST(Ink, WithoutAProfileFollowsThePlainFormula)
{
    // None of these is a CMYK profile, so each gives the plain formula; for ink {100, 50, 0, 30},
    // white is 225, red is 155 * 225 / 255 = 136, green 205 * 225 / 255 = 180 and blue 255 * 225 /
    // 255 = 225, all in integer division.
    for (const QByteArray &profile :
         {QByteArray(), test_profiles::displayP3(), QByteArray("junk")}) {
        const QImage light = convertInk(inkRow(kInks), profile, {});
        for (int x = 0; x < light.width(); ++x) {
            const auto &ink = kInks[x];
            const int white = 255 - ink[3];
            EXPECT_EQ(light.pixel(x, 0),
                      qRgb((255 - ink[0]) * white / 255, (255 - ink[1]) * white / 255,
                           (255 - ink[2]) * white / 255));
        }
    }
}

// Qt's smooth scaling averages each ink on its own: black with no colour
// halves stays black without colour.
TEST(Ink, SurvivesSmoothScaling)
{
    // Full black ink beside cyan at 200, halved into one pixel: the checks read black from alpha,
    // about 128, and cyan from blue, about 100, with red and green staying 0.
    QImage ink(2, 1, platform::colour::kInkFormat);
    ink.setPixel(0, 0, inkPixel(0, 0, 0, 255));
    ink.setPixel(1, 0, inkPixel(200, 0, 0, 0));
    const QImage half = ink.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRgb p = half.pixel(0, 0);
    EXPECT_NEAR(qAlpha(p), 128, 1);
    EXPECT_NEAR(qBlue(p), 100, 1);
    EXPECT_EQ(qRed(p), 0);
    EXPECT_EQ(qGreen(p), 0);
}

// One camera's folder: one transform for all its pictures.
TEST(TransformCache, MakesOneTransformForPicturesOfOneProfile)
{
    // A profile no other test uses, so that its transform is not made yet.
    const QByteArray p3 = test_profiles::displayP3() + QByteArray(4, '\0');
    // Only the difference from the count before the loop is checked, so transforms other tests
    // made do not count; the 20 conversions alternate rows with and without alpha and must still
    // share one transform.
    const int before = platform::colour::transformsMade();
    for (int i = 0; i < 20; ++i)
        (void)convertColours(row(i % 2 == 0), p3, {});
    EXPECT_EQ(platform::colour::transformsMade() - before, 1);
}

// Four threads make 50 conversions each, every third with the swapped profile, so two cached
// transforms are in use at once; each Adobe RGB result must match the one made on this thread.
TEST(TransformCache, ServesSeveralThreadsAtOnce)
{
    const QByteArray adobe = platform::colour::adobeRgbProfile();
    const QImage expected = convertColours(row(true), adobe, {});
    std::vector<std::thread> threads;
    // Each thread counts only in its own slot, so no two threads write the same counter.
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                const QByteArray other = i % 3 == 0 ? test_profiles::swappedPrimaries() : adobe;
                const QImage shown = convertColours(row(true), other, {});
                if (other == adobe && shown != expected)
                    ++mismatches[t];
            }
        });
    // All threads are joined before their counts are read.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

} // namespace
