#include "platform/forms/show_cursor.h"
#include "show_fixture.h"
#include "support/cursor_count.h"
#include "support/runtime_spy.h"

#include <QTest>
#include <ostream>
#include <string>

namespace {

using slideshow_testing::ShowTest;
using testing_support::RuntimeSpy;

struct PointerCase {
    const char *name;
    const char *delay;
    int before;  // the pointer's display count when Start is pressed
    int opened;  // after the show's opening
    int clicked; // after a click ends the show
};

void PrintTo(const PointerCase &c, std::ostream *os)
{
    *os << c.name;
}

class PointerCountTest : public ShowTest, public ::testing::WithParamInterface<PointerCase> {};

// The opening lowers the count until it is below -5, a click raises it until
// it is above 5, each from wherever the count stood.
TEST_P(PointerCountTest, OpeningAndClickMoveTheCountPastTheirBounds)
{
    const PointerCase &c = GetParam();
    for (int count = 0; count != c.before;)
        count = platform::showCursor(c.before > 0);
    slideshow::FrmMain &show = startShow(QString::fromLatin1(c.delay));
    EXPECT_EQ(testing_support::cursorCount(), c.opened);
    QTest::mouseClick(&show, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(testing_support::cursorCount(), c.clicked);
    EXPECT_EQ(RuntimeSpy::endStatus(), 0);
}

INSTANTIATE_TEST_SUITE_P(Counts, PointerCountTest,
                         ::testing::Values(PointerCase{"FromZero", "5", 0, -6, 6},
                                           PointerCase{"RaisedBefore", "5", 3, -6, 6},
                                           PointerCase{"AlreadyHidden", "5", -8, -9, 6},
                                           PointerCase{"UntimedAboveFive", "0", 7, 7, 8}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
