#include "platform/forms/screen.h"

#include <gtest/gtest.h>

namespace {

// The tests' screen: 1024 x 768 pixels at 96 dots per inch.
TEST(ScreenTest, SizeInTwipsAtFifteenTwipsAPixel)
{
    EXPECT_DOUBLE_EQ(platform::twipsPerPixel(), 15.0);
    EXPECT_FLOAT_EQ(platform::screenWidthTwips(), 15360.0f);
    EXPECT_FLOAT_EQ(platform::screenHeightTwips(), 11520.0f);
}

TEST(ScreenTest, TwipsRoundToTheNearestPixel)
{
    EXPECT_EQ(platform::twipsToPixels(14360), 957); // 957.33
    EXPECT_EQ(platform::twipsToPixels(7995), 533);
    EXPECT_EQ(platform::twipsToPixels(7.4), 0);
    EXPECT_EQ(platform::twipsToPixels(7.5), 1);
    EXPECT_EQ(platform::twipsToPixels(-15), -1);
    EXPECT_DOUBLE_EQ(platform::pixelsToTwips(800), 12000.0);
}

} // namespace
