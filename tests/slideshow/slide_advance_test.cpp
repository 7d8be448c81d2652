#include "platform/forms/message_box.h"
#include "platform/forms/screen.h"
#include "platform/runtime/errors.h"
#include "show_fixture.h"
#include "support/message_box_probe.h"
#include "support/runtime_spy.h"

#include <QFile>
#include <QTest>

namespace {

using slideshow::FrmMain;
using slideshow_testing::FailingFit;
using slideshow_testing::kBlue;
using slideshow_testing::kGreen;
using slideshow_testing::kRed;
using slideshow_testing::ShowTest;
using testing_support::RuntimeSpy;

class SlideAdvanceTest : public ShowTest {
protected:
    static FrmMain &startShow(const QString &delay = QStringLiteral("1"))
    {
        return ShowTest::startShow(delay);
    }
    static void tick(FrmMain &show) { show.Timer1->tickForTesting(); }
};

TEST_F(SlideAdvanceTest, FirstTickLoadsTheChooserHiddenAndScansTheDefaultFolder)
{
    picture(QStringLiteral("a.jpg"), kRed, {800, 600});
    picture(QStringLiteral("Sub\\b.gif"), kGreen);
    FrmMain &show = startShow();
    EXPECT_EQ(platform::Forms::find(QStringLiteral("mychoice")), nullptr);
    tick(show);
    const auto *chooser = platform::Forms::find(QStringLiteral("mychoice"));
    ASSERT_NE(chooser, nullptr);
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_TRUE(show.isVisible());
    EXPECT_EQ(show.files.items(), (QStringList{full("a.jpg"), full("Sub\\b.gif")}));
    EXPECT_EQ(show.slides->picIndex(), 1);
    EXPECT_EQ(shownColor(show), kRed);
    // 800 x 600 fits: natural size, centred.
    EXPECT_FLOAT_EQ(show.imgPictures->left(), 1680);
    EXPECT_FLOAT_EQ(show.imgPictures->top(), 1260);
    EXPECT_FLOAT_EQ(show.imgPictures->widthTwips(), 12000);
    EXPECT_FALSE(show.imgPictures->stretch());
    QFile list(driveC.host(QStringLiteral("TEST.TXT")));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(list.readAll(), QByteArray("C:\\Program files\\marlenby\\horses\\\r\n"
                                         "C:\\Program files\\marlenby\\horses\\Sub\\\r\n"));
}

TEST_F(SlideAdvanceTest, EachTickShowsTheNextPictureFittedAndCentred)
{
    picture(QStringLiteral("a.jpg"), kRed, {800, 600});
    picture(QStringLiteral("b.jpg"), kGreen, {2000, 1000});
    picture(QStringLiteral("c.jpg"), kBlue, {800, 1200});
    FrmMain &show = startShow();
    tick(show);
    tick(show);
    EXPECT_EQ(shownColor(show), kGreen);
    EXPECT_TRUE(show.imgPictures->stretch());
    EXPECT_FLOAT_EQ(show.imgPictures->top(), 1920);
    EXPECT_FLOAT_EQ(show.imgPictures->heightTwips(), 7680);
    tick(show);
    EXPECT_EQ(shownColor(show), kBlue);
    EXPECT_FLOAT_EQ(show.imgPictures->left(), 3840);
    EXPECT_FLOAT_EQ(show.imgPictures->widthTwips(), 7680);
    EXPECT_EQ(show.slides->picIndex(), 3);
}

TEST_F(SlideAdvanceTest, TreeWithoutPicturesWrapsAtEveryTickOnBlack)
{
    driveC.write(kPictures + QStringLiteral("\\notes.txt"), "no pictures here");
    FrmMain &show = startShow();
    for (int i = 0; i < 3; ++i) {
        tick(show);
        EXPECT_EQ(show.files.listCount(), 0);
        EXPECT_EQ(show.slides->picIndex(), 1);
        EXPECT_EQ(shownColor(show), std::nullopt);
    }
    EXPECT_TRUE(RuntimeSpy::messages().isEmpty());
}

TEST_F(SlideAdvanceTest, OnePictureWrapsAtTicksOneTwoFourSevenEleven)
{
    picture(QStringLiteral("only.bmp"));
    FrmMain &show = startShow();
    QList<int> wraps;
    int count = 0;
    for (int t = 1; t <= 11; ++t) {
        tick(show);
        if (show.files.listCount() != count)
            wraps << t;
        count = show.files.listCount();
        EXPECT_EQ(shownColor(show), kRed) << "tick " << t;
    }
    EXPECT_EQ(wraps, (QList<int>{1, 2, 4, 7, 11}));
    EXPECT_EQ(count, 5);
}

TEST_F(SlideAdvanceTest, ListGrowsByTheTreeAtEveryWrapNeverCleared)
{
    picture(QStringLiteral("a.jpg"), kRed);
    picture(QStringLiteral("b.jpg"), kGreen);
    picture(QStringLiteral("c.jpg"), kBlue);
    FrmMain &show = startShow();
    QList<QColor> seen;
    for (int t = 0; t < 9; ++t) {
        tick(show);
        seen << shownColor(show).value_or(Qt::black);
    }
    // Pass 1 shows the tree once, pass 2 twice.
    EXPECT_EQ(seen, (QList<QColor>{kRed, kGreen, kBlue, kRed, kGreen, kBlue, kRed, kGreen, kBlue}));
    EXPECT_EQ(show.files.listCount(), 6);
    tick(show); // the third wrap
    EXPECT_EQ(show.files.listCount(), 9);
    EXPECT_EQ(show.files.list(3), full("a.jpg"));
    EXPECT_EQ(show.files.list(8), full("c.jpg"));
}

TEST_F(SlideAdvanceTest, UnreadablePictureIsSkippedInTheSameTick)
{
    picture(QStringLiteral("a.jpg"), kRed);
    damaged(QStringLiteral("b.tif"));
    picture(QStringLiteral("c.jpg"), kBlue);
    FrmMain &show = startShow();
    tick(show);
    EXPECT_EQ(shownColor(show), kRed);
    tick(show); // b.tif cannot be read: c.jpg comes in its place
    EXPECT_EQ(shownColor(show), kBlue);
    EXPECT_EQ(show.slides->picIndex(), 3);
    tick(show); // the wrap
    EXPECT_EQ(shownColor(show), kRed);
    EXPECT_TRUE(RuntimeSpy::messages().isEmpty());
}

TEST_F(SlideAdvanceTest, UnreadableLastPictureLeavesTheScreenBlackUntilTheWrap)
{
    picture(QStringLiteral("a.jpg"), kRed);
    damaged(QStringLiteral("z.jpg"));
    FrmMain &show = startShow();
    tick(show);
    tick(show);
    EXPECT_EQ(shownColor(show), std::nullopt);
    EXPECT_EQ(show.slides->picIndex(), 2);
    tick(show);
    EXPECT_EQ(shownColor(show), kRed);
}

TEST_F(SlideAdvanceTest, FileDeletedDuringTheShowIsSkipped)
{
    picture(QStringLiteral("a.jpg"), kRed);
    picture(QStringLiteral("b.jpg"), kGreen);
    picture(QStringLiteral("c.jpg"), kBlue);
    FrmMain &show = startShow();
    tick(show);
    ASSERT_TRUE(QFile::remove(driveC.host(kPictures + QStringLiteral("\\b.jpg"))));
    tick(show);
    EXPECT_EQ(shownColor(show), kBlue);
    tick(show); // the wrap scans the tree as it is now
    EXPECT_EQ(show.files.listCount(), 5);
    EXPECT_EQ(shownColor(show), kRed);
    EXPECT_TRUE(RuntimeSpy::messages().isEmpty());
}

TEST_F(SlideAdvanceTest, AllPicturesUnreadableKeepsTheScreenBlackWithoutAMessage)
{
    damaged(QStringLiteral("a.jpg"));
    damaged(QStringLiteral("b.gif"));
    FrmMain &show = startShow();
    for (int t = 0; t < 4; ++t) {
        tick(show);
        EXPECT_EQ(shownColor(show), std::nullopt);
    }
    EXPECT_TRUE(RuntimeSpy::messages().isEmpty());
    EXPECT_FALSE(RuntimeSpy::endStatus().has_value());
}

// The default folder "C:\Program files\marlenby\horses" with one part of
// its path missing, down to drive C's own folder.
struct MissingCase {
    const char *name;
    const char *existing; // what exists of the path, on drive C's folder "drive_c"
};

void PrintTo(const MissingCase &c, std::ostream *os)
{
    *os << c.name;
}

class MissingDefaultFolderTest : public SlideAdvanceTest,
                                 public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingDefaultFolderTest, EndsTheProgramAtTheFirstTickWithPathNotFound)
{
    const QString existing = QString::fromLatin1(GetParam().existing);
    if (!existing.isEmpty())
        driveC.mkdir(existing);
    qputenv("MARLENBY_DRIVE_C", QFile::encodeName(driveC.host(QStringLiteral("drive_c"))));
    FrmMain &show = startShow();
    tick(show);
    EXPECT_EQ(RuntimeSpy::messages(),
              QStringList{QStringLiteral("Run-time error '76':\n\nPath not found")});
    EXPECT_EQ(RuntimeSpy::endStatus(), 1);
}

INSTANTIATE_TEST_SUITE_P(PartsOfThePath, MissingDefaultFolderTest,
                         ::testing::Values(MissingCase{"DriveFolderMissing", ""},
                                           MissingCase{"ProgramFilesMissing", "drive_c"},
                                           MissingCase{"MarlenbyMissing", "drive_c/Program files"},
                                           MissingCase{"HorsesMissing",
                                                       "drive_c/Program files/marlenby"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The same error as the user meets it: its box comes up over the full-screen
// show, which owns it, and Enter on it ends the program with status 1.
TEST_F(SlideAdvanceTest, ErrorDuringTheShowShowsItsBoxOverTheShowAndEnterEndsTheProgram)
{
    qputenv("MARLENBY_DRIVE_C", QFile::encodeName(driveC.host(QStringLiteral("drive_c"))));
    FrmMain &show = startShow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&show));
    platform::useMessageBoxes();
    std::optional<testing_support::SeenBox> seen;
    testing_support::answerNextBoxWith(Qt::Key_Enter, seen);
    tick(show);
    RuntimeSpy::recordAgain();

    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->text, QStringLiteral("Run-time error '76':\n\nPath not found"));
    EXPECT_EQ(seen->parent, &show);
    EXPECT_EQ(seen->transientParent, show.windowHandle());
    EXPECT_TRUE(seen->active);
    EXPECT_TRUE(seen->answered);
    EXPECT_EQ(RuntimeSpy::endStatus(), 1);
}

// A show's window that does not open fails the test that started it, and
// the tests after it still run.
TEST_F(SlideAdvanceTest, StartingAShowThatDoesNotOpenFailsTheTest)
{
    EXPECT_THROW((void)startShow(QStringLiteral("33")), ShowDidNotOpen);
    EXPECT_EQ(platform::Forms::find(QStringLiteral("frmMain")), nullptr);
}

TEST_F(SlideAdvanceTest, LongShowsOutgrowSixteenBits)
{
    picture(QStringLiteral("a.jpg"), kRed);
    FrmMain &show = startShow();
    tick(show);
    while (show.files.listCount() < 40000)
        show.files.addItem(full("a.jpg"));
    show.slides->setPicIndex(32767);
    tick(show);
    EXPECT_EQ(show.slides->picIndex(), 32768);
    EXPECT_EQ(shownColor(show), kRed);
    EXPECT_TRUE(RuntimeSpy::messages().isEmpty());
}

TEST_F(SlideAdvanceTest, UntimedShowScansAtItsFirstTickToo)
{
    picture(QStringLiteral("big.jpg"), kGreen, {1600, 1600});
    FrmMain &show = startShow(QStringLiteral("0"));
    EXPECT_EQ(show.Timer1->interval(), 8000);
    tick(show);
    EXPECT_EQ(shownColor(show), kGreen);
    EXPECT_FLOAT_EQ(show.imgPictures->left(), 1920);
    EXPECT_FLOAT_EQ(show.imgPictures->widthTwips(), 11520);
    EXPECT_FLOAT_EQ(show.imgPictures->heightTwips(), 11520);
}

class FitErrorTest : public SlideAdvanceTest {
protected:
    void SetUp() override
    {
        SlideAdvanceTest::SetUp();
        platform::Forms::define(QStringLiteral("frmMain"),
                                [] { return std::make_unique<FailingFit>(); });
        picture(QStringLiteral("a.jpg"), kRed, {200, 100});
        picture(QStringLiteral("b.jpg"), kGreen, {200, 100});
        picture(QStringLiteral("c.jpg"), kBlue, {200, 100});
    }
};

TEST_F(FitErrorTest, AtTheSecondToLastEntryFillsTheScreenAndSkipsTheLast)
{
    FailingFit::failAt = {1};
    FrmMain &show = startShow();
    tick(show);
    tick(show); // entry 1 of 3: ListCount - 2
    EXPECT_EQ(shownColor(show), kGreen);
    EXPECT_FLOAT_EQ(show.imgPictures->left(), 0);
    EXPECT_FLOAT_EQ(show.imgPictures->top(), 0);
    EXPECT_FLOAT_EQ(show.imgPictures->widthTwips(), platform::screenWidthTwips());
    EXPECT_FLOAT_EQ(show.imgPictures->heightTwips(), platform::screenHeightTwips());
    EXPECT_EQ(show.slides->picIndex(), 0);
    tick(show); // back to the first entry, without a scan
    EXPECT_EQ(shownColor(show), kRed);
    EXPECT_EQ(show.files.listCount(), 3);
    EXPECT_TRUE(RuntimeSpy::messages().isEmpty());
}

TEST_F(FitErrorTest, ElsewhereJustStepsOn)
{
    FailingFit::failAt = {0};
    FrmMain &show = startShow();
    tick(show);
    EXPECT_EQ(shownColor(show), kRed);
    EXPECT_EQ(show.slides->picIndex(), 1);
    tick(show);
    EXPECT_EQ(shownColor(show), kGreen);
    EXPECT_FLOAT_EQ(show.imgPictures->widthTwips(), 3000);
}

} // namespace
