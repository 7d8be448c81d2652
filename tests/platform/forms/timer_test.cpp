#include "platform/forms/timer.h"
#include "platform/runtime/errors.h"
#include "support/runtime_spy.h"

#include <gtest/gtest.h>

namespace {

using testing_support::RuntimeSpy;

class TimerTest : public ::testing::Test {
protected:
    platform::Timer timer;
    int ticks = 0;
    void SetUp() override
    {
        timer.onTick([this] { ++ticks; });
    }
};

TEST_F(TimerTest, ZeroIntervalNeverTicks)
{
    timer.setInterval(0);
    EXPECT_TRUE(timer.enabled());
    EXPECT_FALSE(timer.isCounting());
    timer.tickForTesting();
    EXPECT_EQ(ticks, 0);
}

TEST_F(TimerTest, TicksWhileEnabledWithAnInterval)
{
    timer.setInterval(1000);
    EXPECT_TRUE(timer.isCounting());
    timer.tickForTesting();
    timer.tickForTesting();
    EXPECT_EQ(ticks, 2);
    timer.setEnabled(false);
    EXPECT_FALSE(timer.isCounting());
    timer.tickForTesting();
    EXPECT_EQ(ticks, 2);
}

TEST_F(TimerTest, SettingTheIntervalStartsAFreshCountdown)
{
    timer.setInterval(5000);
    const int before = timer.countdownsStarted();
    timer.setInterval(5000); // even the same value starts over
    EXPECT_EQ(timer.countdownsStarted(), before + 1);
}

TEST_F(TimerTest, EnablingADisabledTimerStartsAFreshCountdownButReenablingDoesNot)
{
    timer.setInterval(1000);
    const int start = timer.countdownsStarted();
    timer.setEnabled(true); // already enabled: the countdown goes on
    EXPECT_EQ(timer.countdownsStarted(), start);
    timer.setEnabled(false);
    timer.setEnabled(true);
    EXPECT_EQ(timer.countdownsStarted(), start + 1);
    EXPECT_TRUE(timer.isCounting());
}

TEST_F(TimerTest, IntervalSetWhileDisabledWaitsForEnable)
{
    timer.setEnabled(false);
    timer.setInterval(2000);
    EXPECT_FALSE(timer.isCounting());
    EXPECT_EQ(timer.interval(), 2000);
    timer.setEnabled(true);
    EXPECT_TRUE(timer.isCounting());
}

class TimerRangeTest : public ::testing::TestWithParam<std::pair<int, bool>> {};

TEST_P(TimerRangeTest, IntervalOutsideTheRangeIsRefusedWith380)
{
    const auto [interval, accepted] = GetParam();
    platform::Timer timer;
    timer.setInterval(1000);
    if (accepted) {
        timer.setInterval(interval);
        EXPECT_EQ(timer.interval(), interval);
        return;
    }
    try {
        timer.setInterval(interval);
        ADD_FAILURE() << "accepted " << interval;
    } catch (const platform::RuntimeError &e) {
        EXPECT_EQ(e.number(), platform::err::InvalidPropertyValue);
        EXPECT_EQ(timer.interval(), 1000);
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, TimerRangeTest,
                         ::testing::Values(std::pair{0, true}, std::pair{65535, true},
                                           std::pair{65536, false}, std::pair{-1, false},
                                           std::pair{-32000, false}));

TEST_F(TimerTest, AnErrorInTheTickHandlerEndsTheProgramWithItsMessage)
{
    timer.onTick([] { platform::raise(platform::err::Overflow); });
    timer.setInterval(10);
    timer.tickForTesting();
    ASSERT_EQ(RuntimeSpy::messages().size(), 1);
    EXPECT_EQ(RuntimeSpy::messages().front(), QStringLiteral("Run-time error '6':\n\nOverflow"));
    EXPECT_EQ(RuntimeSpy::endStatus(), 1);
}

TEST_F(TimerTest, StopSilencesTheTimerForGood)
{
    timer.setInterval(10);
    timer.stop();
    timer.setEnabled(true);
    timer.tickForTesting();
    EXPECT_EQ(ticks, 0);
}

} // namespace
