#include "platform/forms/show_cursor.h"
#include "support/cursor_count.h"
#include "support/process_state.h"

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

bool pointerHidden()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::BlankCursor;
}

TEST(ShowCursorTest, CountGoesDownAndUpAndHidesBelowZero)
{
    EXPECT_EQ(testing_support::cursorCount(), 0);
    EXPECT_EQ(platform::showCursor(false), -1);
    EXPECT_TRUE(pointerHidden());
    EXPECT_EQ(platform::showCursor(false), -2);
    EXPECT_EQ(platform::showCursor(true), -1);
    EXPECT_TRUE(pointerHidden());
    EXPECT_EQ(platform::showCursor(true), 0);
    EXPECT_FALSE(pointerHidden());
    EXPECT_EQ(platform::showCursor(true), 1);
    EXPECT_FALSE(pointerHidden());
}

TEST(ShowCursorTest, TheResetBeforeEachTestBringsThePointerBack)
{
    (void)platform::showCursor(false);
    (void)platform::showCursor(false);
    testing_support::resetProcessState();
    EXPECT_EQ(testing_support::cursorCount(), 0);
    EXPECT_FALSE(pointerHidden());
}

} // namespace
