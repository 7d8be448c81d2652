#include "engine/fit_and_centre.h"

#include <gtest/gtest.h>

namespace {

struct FitCase {
    const char *name;
    float width; // natural size in twips
    float height;
    engine::ImageArea expected;
};

void PrintTo(const FitCase &c, std::ostream *os)
{
    *os << c.name << " (" << c.width << " x " << c.height << " twips)";
}

class FitAndCentreTest : public ::testing::TestWithParam<FitCase> {};

// On the 1024 x 768 screen at 15 twips a pixel.
constexpr float SW = 15360;
constexpr float SH = 11520;

TEST_P(FitAndCentreTest, ScalesDownToFitAndCentres)
{
    const FitCase &c = GetParam();
    const engine::ImageArea area = engine::fitAndCentre(SW, SH, c.width, c.height);
    EXPECT_FLOAT_EQ(area.width, c.expected.width);
    EXPECT_FLOAT_EQ(area.height, c.expected.height);
    EXPECT_FLOAT_EQ(area.left, c.expected.left);
    EXPECT_FLOAT_EQ(area.top, c.expected.top);
    EXPECT_EQ(area.stretch, c.expected.stretch);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, FitAndCentreTest,
    ::testing::Values(
        // The five worked pictures.
        FitCase{"800x600_fits", 12000, 9000, {1680, 1260, 12000, 9000, false}},
        FitCase{"1600x1200_byWidthOnly", 24000, 18000, {0, 0, 15360, 11520, true}},
        FitCase{"2000x1000_wide", 30000, 15000, {0, 1920, 15360, 7680, true}},
        FitCase{"800x1200_portrait", 12000, 18000, {3840, 0, 7680, 11520, true}},
        FitCase{"1600x1600_bothSteps", 24000, 24000, {1920, 0, 11520, 11520, true}},
        // Exactly as wide as the screen, or as high: not scaled that way.
        FitCase{"1024x600_screenWide", 15360, 9000, {0, 1260, 15360, 9000, false}},
        FitCase{"600x768_screenHigh", 9000, 11520, {3180, 0, 9000, 11520, false}},
        FitCase{"1024x768_screenSized", 15360, 11520, {0, 0, 15360, 11520, false}},
        // Never enlarged; odd sizes keep their half twips.
        FitCase{"1x1_tiny", 15, 15, {7672.5, 5752.5, 15, 15, false}},
        FitCase{"empty", 0, 0, {7680, 5760, 0, 0, false}},
        // One pixel too wide: the height follows by the same factor.
        FitCase{"1025x768", 15375, 11520, {0, 5.6196289f, 15360, 11508.761f, true}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
