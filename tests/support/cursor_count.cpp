#include "support/cursor_count.h"

#include "platform/forms/show_cursor.h"

namespace testing_support {

int cursorCount()
{
    const int count = platform::showCursor(true) - 1;
    platform::showCursor(false);
    return count;
}

} // namespace testing_support
