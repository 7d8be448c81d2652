#include "platform/forms/show_cursor.h"
#include "show_fixture.h"
#include "support/cursor_count.h"
#include "support/runtime_spy.h"

#include <QKeySequence>
#include <QTest>

namespace {

using slideshow::FrmMain;
using slideshow_testing::ShowTest;
using testing_support::RuntimeSpy;

class CommandsTest : public ShowTest {
protected:
    void SetUp() override
    {
        ShowTest::SetUp();
        picture(QStringLiteral("a.jpg"), Qt::red);
        picture(QStringLiteral("b.jpg"), Qt::green);
    }
    static FrmMain &startShow(const QString &delay = QStringLiteral("5"))
    {
        return ShowTest::startShow(delay);
    }
    static void key(FrmMain &show, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&show, k, modifiers);
    }
    static void skipTick(FrmMain &show) { show.skipTimer->tickForTesting(); }
};

TEST_F(CommandsTest, RestartCycleDisablesThenEnablesTheSlideTimer)
{
    FrmMain &show = startShow();
    // idle --Up--> first
    key(show, Qt::Key_Up);
    EXPECT_TRUE(show.skipTimer->enabled());
    EXPECT_EQ(show.skipTicks, 0);
    EXPECT_TRUE(show.Timer1->enabled()); // still running until the first tick
    // first --tick--> second
    skipTick(show);
    EXPECT_FALSE(show.Timer1->enabled());
    EXPECT_EQ(show.skipTicks, 1);
    // second --Down--> first: the cycle starts over
    key(show, Qt::Key_Down);
    EXPECT_EQ(show.skipTicks, 0);
    skipTick(show);
    EXPECT_FALSE(show.Timer1->enabled());
    EXPECT_EQ(show.skipTicks, 1);
    // second --tick--> idle, with a fresh interval of the slide timer
    const int countdowns = show.Timer1->countdownsStarted();
    skipTick(show);
    EXPECT_TRUE(show.Timer1->enabled());
    EXPECT_EQ(show.Timer1->countdownsStarted(), countdowns + 1);
    EXPECT_EQ(show.skipTicks, 0);
    EXPECT_FALSE(show.skipTimer->enabled());
}

struct DelayCase {
    const char *name;
    Qt::Key key;
    int before;
    int after;
};

void PrintTo(const DelayCase &c, std::ostream *os)
{
    *os << c.name;
}

class DelayKeyTest : public CommandsTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayKeyTest, ChangesTheDelayWithinItsGateAndRestarts)
{
    const DelayCase &c = GetParam();
    FrmMain &show = startShow();
    show.Timer1->setInterval(c.before);
    key(show, c.key);
    EXPECT_EQ(show.Timer1->interval(), c.after);
    EXPECT_TRUE(show.skipTimer->enabled()); // the restart happens either way
    skipTick(show);
    skipTick(show);
    EXPECT_TRUE(show.Timer1->enabled());
    EXPECT_EQ(show.Timer1->isCounting(), c.after > 0);
}

INSTANTIATE_TEST_SUITE_P(Gates, DelayKeyTest,
                         ::testing::Values(DelayCase{"DownAt5000", Qt::Key_Down, 5000, 4000},
                                           DelayCase{"DownAt2000", Qt::Key_Down, 2000, 1000},
                                           DelayCase{"DownAt1800", Qt::Key_Down, 1800, 800},
                                           DelayCase{"DownAt1000", Qt::Key_Down, 1000, 1000},
                                           DelayCase{"DownAt0", Qt::Key_Down, 0, 0},
                                           DelayCase{"UpAt0", Qt::Key_Up, 0, 1000},
                                           DelayCase{"UpAt5000", Qt::Key_Up, 5000, 6000},
                                           DelayCase{"UpAt64000", Qt::Key_Up, 64000, 65000},
                                           DelayCase{"UpAt65000", Qt::Key_Up, 65000, 65000}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CommandsTest, UpStartsAStalledShow)
{
    FrmMain &show = startShow(QStringLiteral("00"));
    EXPECT_FALSE(show.Timer1->isCounting());
    key(show, Qt::Key_Up);
    skipTick(show);
    skipTick(show);
    EXPECT_EQ(show.Timer1->interval(), 1000);
    EXPECT_TRUE(show.Timer1->isCounting());
}

TEST_F(CommandsTest, SpaceSpaceUpSpacePausesAgainAfterTheResume)
{
    FrmMain &show = startShow();
    show.Timer1->tickForTesting();
    key(show, Qt::Key_Space);
    EXPECT_EQ(show.paused, -1);
    EXPECT_FALSE(show.Timer1->enabled());
    key(show, Qt::Key_Space); // does nothing while paused
    EXPECT_EQ(show.paused, -1);
    EXPECT_FALSE(show.Timer1->enabled());
    EXPECT_FALSE(show.skipTimer->enabled());
    key(show, Qt::Key_Up); // resumes at the end of the restart cycle
    skipTick(show);
    EXPECT_FALSE(show.Timer1->enabled());
    skipTick(show);
    EXPECT_TRUE(show.Timer1->enabled());
    EXPECT_EQ(show.Timer1->interval(), 6000);
    EXPECT_EQ(show.paused, 0);
    key(show, Qt::Key_Space); // and Space pauses again
    EXPECT_EQ(show.paused, -1);
    EXPECT_FALSE(show.Timer1->enabled());
}

TEST_F(CommandsTest, SpaceKeepsThePictureOnTheScreen)
{
    FrmMain &show = startShow();
    show.Timer1->tickForTesting();
    key(show, Qt::Key_Space);
    show.Timer1->tickForTesting(); // a disabled timer does not tick
    EXPECT_EQ(shownColor(show), QColor(Qt::red));
    EXPECT_EQ(show.slides->picIndex(), 1);
}

TEST_F(CommandsTest, EnterBeforeTheFirstTickShowsTheChooserAndUnloadsTheShow)
{
    FrmMain &show = startShow();
    EXPECT_EQ(testing_support::cursorCount(), -6);
    EXPECT_EQ(platform::Forms::find(QStringLiteral("mychoice")), nullptr);
    key(show, Qt::Key_Return);
    const platform::Window *chooser = platform::Forms::find(QStringLiteral("mychoice"));
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(platform::Forms::find(QStringLiteral("frmMain")), nullptr);
    EXPECT_FALSE(platform::form<launcher::Form1>().isVisible());
    EXPECT_EQ(testing_support::cursorCount(), 6);
    EXPECT_FALSE(RuntimeSpy::endStatus().has_value());
}

TEST_F(CommandsTest, EnterThenAFolderThenOkShowsThatFolder)
{
    picture(QStringLiteral("Second\\s.jpg"), Qt::blue);
    FrmMain &show = startShow();
    show.Timer1->tickForTesting();
    key(show, Qt::Key_Enter);
    auto &chooser = platform::form<collection::Mychoice>();
    ASSERT_EQ(chooser.Dir1->list(0), full(QStringLiteral("Second")));
    chooser.Dir1->setListIndex(0); // highlighted, not opened
    chooser.cmdOk->click();
    EXPECT_FALSE(chooser.isVisible());
    auto *next = static_cast<FrmMain *>(platform::Forms::find(QStringLiteral("frmMain")));
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, &show);
    EXPECT_TRUE(next->isVisible());
    EXPECT_EQ(next->Timer1->interval(), 5000); // the launcher's delay again
    EXPECT_EQ(next->files.listCount(), 0);
    next->Timer1->tickForTesting();
    EXPECT_EQ(next->files.items(), QStringList{full(QStringLiteral("Second\\s.jpg"))});
    EXPECT_EQ(shownColor(*next), QColor(Qt::blue));
}

TEST_F(CommandsTest, EscEndsAtOnceWithoutShowingThePointer)
{
    FrmMain &show = startShow();
    key(show, Qt::Key_Escape);
    EXPECT_EQ(RuntimeSpy::endStatus(), 0);
    EXPECT_EQ(testing_support::cursorCount(), -6);
}

TEST_F(CommandsTest, ClickOnTheWindowShowsThePointerAndEnds)
{
    FrmMain &show = startShow();
    QTest::mouseClick(&show, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(testing_support::cursorCount(), 6);
    EXPECT_EQ(RuntimeSpy::endStatus(), 0);
}

TEST_F(CommandsTest, ClickOnThePictureShowsThePointerAndEnds)
{
    FrmMain &show = startShow();
    show.Timer1->tickForTesting();
    ASSERT_TRUE(show.imgPictures->isVisible());
    QTest::mouseClick(show.imgPictures, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(testing_support::cursorCount(), 6);
    EXPECT_EQ(RuntimeSpy::endStatus(), 0);
}

TEST_F(CommandsTest, UntimedShowClickLeavesThePointerCountAtSix)
{
    FrmMain &show = startShow(QStringLiteral("0"));
    EXPECT_EQ(testing_support::cursorCount(), 0);
    QTest::mouseClick(&show, Qt::LeftButton);
    EXPECT_EQ(testing_support::cursorCount(), 6);
}

class OtherKeyTest : public CommandsTest, public ::testing::WithParamInterface<Qt::Key> {};

TEST_P(OtherKeyTest, DoesNothing)
{
    FrmMain &show = startShow();
    key(show, GetParam());
    key(show, GetParam(), Qt::ShiftModifier);
    EXPECT_EQ(show.Timer1->interval(), 5000);
    EXPECT_TRUE(show.Timer1->enabled());
    EXPECT_FALSE(show.skipTimer->enabled());
    EXPECT_EQ(show.paused, 0);
    EXPECT_TRUE(show.isVisible());
    EXPECT_FALSE(RuntimeSpy::endStatus().has_value());
}

INSTANTIATE_TEST_SUITE_P(Keys, OtherKeyTest,
                         ::testing::Values(Qt::Key_Left, Qt::Key_Right, Qt::Key_F6, Qt::Key_F7,
                                           Qt::Key_F8, Qt::Key_A, Qt::Key_Tab, Qt::Key_Backspace,
                                           Qt::Key_PageDown),
                         [](const auto &info) {
                             std::string name;
                             for (const QChar ch : QKeySequence(info.param).toString())
                                 name += ch.isLetterOrNumber() ? ch.toLatin1() : '_';
                             return name;
                         });

TEST_F(CommandsTest, ModifiersDoNotChangeATableKeysCommand)
{
    FrmMain &show = startShow();
    key(show, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(show.Timer1->interval(), 6000);
    key(show, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(show.Timer1->interval(), 5000);
    key(show, Qt::Key_Space, Qt::AltModifier);
    EXPECT_EQ(show.paused, -1);
    key(show, Qt::Key_Escape, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(RuntimeSpy::endStatus(), 0);
}

} // namespace
