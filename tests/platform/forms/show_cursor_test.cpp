#include "platform/forms/show_cursor.h"
#include "support/cursor_count.h"
#include "support/process_state.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// The program's pointer is hidden: its image, set over every window, has
// nothing to draw.
bool pointerHidden()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    if (!cursor || cursor->shape() != Qt::BitmapCursor)
        return false;
    const QImage image = cursor->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
        }
    }
    return true;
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
