#include "platform/colour/icc_profiles.h"
#include "platform/forms/display_profile.h"
#include "support/test_profiles.h"

#include <gtest/gtest.h>

namespace {

using platform::display_profile::Monitor;

TEST(DisplayProfileTest, EachMonitorHasItsProperty)
{
    const struct {
        int index;
        const char *name;
    } cases[] = {
        {0, "_ICC_PROFILE"}, {1, "_ICC_PROFILE_1"}, {2, "_ICC_PROFILE_2"}, {12, "_ICC_PROFILE_12"}};
    for (const auto &c : cases)
        EXPECT_EQ(platform::display_profile::propertyName(c.index), QByteArray(c.name)) << c.index;
}

TEST(DisplayProfileTest, ScreenFoundAmongTheServersMonitors)
{
    const QRect left(0, 0, 1920, 1080);
    const QRect right(1920, 0, 2560, 1440);
    const QList<Monitor> two = {{"DP-1", left}, {"HDMI-1", right}};
    const struct {
        const char *what;
        QList<Monitor> monitors;
        QString screen;
        QRect geometry;
        int index;
    } cases[] = {
        {"a server without monitors: the whole screen's", {}, "screen", left, 0},
        {"the only monitor, whatever its name", {{"DP-1", left}}, "default", right, 0},
        {"by name, the first", two, "DP-1", left, 0},
        {"by name, the second", two, "HDMI-1", right, 1},
        {"the name before the geometry", two, "DP-1", right, 0},
        {"by geometry when no name matches", two, "VGA-1", right, 1},
        {"by geometry when the screen has no name", two, "", left, 0},
        {"none of several monitors", two, "VGA-1", QRect(0, 0, 800, 600), -1},
        {"no monitor found by an empty name", {{"", left}, {"", right}}, "", QRect(5, 5, 9, 9), -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::display_profile::monitorIndex(c.monitors, c.screen, c.geometry),
                  c.index)
            << c.what;
}

TEST(DisplayProfileTest, OnlyAWholeUsableProfileCounts)
{
    const QByteArray monitor = test_profiles::swappedPrimaries();
    ASSERT_FALSE(monitor.isEmpty());
    const struct {
        const char *what;
        int format;
        bool complete;
        QByteArray bytes;
        bool kept;
    } cases[] = {
        {"an RGB profile in 8-bit items", 8, true, monitor, true},
        {"a version 4 RGB profile", 8, true, test_profiles::displayP3(), true},
        {"16-bit items", 16, true, monitor, false},
        {"32-bit items", 32, true, monitor, false},
        {"more left on the server than was read", 8, false, monitor, false},
        {"nothing", 8, true, QByteArray(), false},
        {"text", 8, true, QByteArray("not a profile"), false},
        {"a profile cut in half", 8, true, monitor.left(monitor.size() / 2), false},
        {"a profile's header alone", 8, true, monitor.left(128), false},
        {"a CMYK profile", 8, true, test_profiles::cmykFormula(), false},
        {"a device link", 8, true, test_profiles::deviceLink(), false},
        {"an sRGB profile: sRGB, as no profile", 8, true, platform::colour::srgbProfile(), false},
    };
    for (const auto &c : cases) {
        const QByteArray profile =
            platform::display_profile::profileFromProperty(c.format, c.complete, c.bytes);
        EXPECT_EQ(profile, c.kept ? c.bytes : QByteArray()) << c.what;
    }
}

TEST(DisplayProfileTest, NoProfileOffX11)
{
    // The tests run on Qt's offscreen platform, which stands for any
    // platform without root window properties.
    EXPECT_TRUE(platform::currentDisplayProfile().isEmpty());
}

} // namespace
