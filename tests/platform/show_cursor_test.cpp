#include "platform/show_cursor.h"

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
    EXPECT_EQ(platform::cursorDisplayCount(), 0);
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

TEST(ShowCursorTest, ResetBringsThePointerBack)
{
    (void)platform::showCursor(false);
    platform::resetShowCursorForTesting();
    EXPECT_EQ(platform::cursorDisplayCount(), 0);
    EXPECT_FALSE(pointerHidden());
}

} // namespace
