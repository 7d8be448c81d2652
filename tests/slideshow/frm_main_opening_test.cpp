#include "platform/forms/screen.h"
#include "platform/forms/show_cursor.h"
#include "slideshow_fixture.h"
#include "support/cursor_count.h"
#include "support/runtime_spy.h"

#include <QCloseEvent>
#include <QCoreApplication>

namespace {

using slideshow_testing::SlideshowTest;
using testing_support::RuntimeSpy;

struct OpeningCase {
    const char *text;
    int interval; // ms, when the show opens
    bool timed;
    int error = 0; // the run-time error that keeps the show from opening
};

void PrintTo(const OpeningCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class OpeningTest : public SlideshowTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(OpeningTest, DelayTextGivesTheSlideDelay)
{
    const OpeningCase &c = GetParam();
    slideshow::FrmMain *show = start(QString::fromUtf8(c.text));
    auto &launcher = platform::form<launcher::Form1>();
    if (c.error) {
        // The message, then the launcher back as it was: the show never
        // appears and the pointer was never hidden.
        EXPECT_EQ(show, nullptr);
        ASSERT_EQ(RuntimeSpy::messages().size(), 1);
        EXPECT_TRUE(RuntimeSpy::messages().front().startsWith(
            QStringLiteral("Run-time error '%1':").arg(c.error)));
        EXPECT_FALSE(RuntimeSpy::endStatus().has_value());
        EXPECT_TRUE(launcher.isVisible());
        EXPECT_EQ(launcher.Text1->selectedText(), QString::fromUtf8(c.text));
        EXPECT_EQ(testing_support::cursorCount(), 0);
        return;
    }
    ASSERT_NE(show, nullptr);
    EXPECT_TRUE(RuntimeSpy::messages().isEmpty());
    EXPECT_FALSE(launcher.isVisible());
    EXPECT_TRUE(show->isVisible());
    EXPECT_EQ(show->geometry(), platform::screenGeometry());
    EXPECT_EQ(show->Timer1->interval(), c.interval);
    EXPECT_TRUE(show->Timer1->enabled());
    EXPECT_EQ(show->Timer1->isCounting(), c.interval > 0);
    EXPECT_FALSE(show->skipTimer->enabled());
    EXPECT_EQ(show->slides->picIndex(), 0);
    EXPECT_EQ(show->files.listCount(), 0);
    if (c.timed) {
        // Pointer hidden by six calls; the empty picture centred and shown.
        EXPECT_EQ(testing_support::cursorCount(), -6);
        EXPECT_TRUE(show->imgPictures->isVisibleTo(show));
        EXPECT_FLOAT_EQ(show->imgPictures->left(), 7680);
        EXPECT_FLOAT_EQ(show->imgPictures->top(), 5760);
        EXPECT_FLOAT_EQ(show->imgPictures->widthTwips(), 0);
    } else {
        // Untimed: the pointer stays, the image keeps its design place.
        EXPECT_EQ(testing_support::cursorCount(), 0);
        EXPECT_FLOAT_EQ(show->imgPictures->left(), 720);
        EXPECT_FLOAT_EQ(show->imgPictures->top(), 840);
        EXPECT_FLOAT_EQ(show->imgPictures->widthTwips(), 7815);
        EXPECT_FLOAT_EQ(show->imgPictures->heightTwips(), 4455);
    }
}

INSTANTIATE_TEST_SUITE_P(
    DelayTexts, OpeningTest,
    ::testing::Values(OpeningCase{"0", 8000, false}, OpeningCase{"00", 0, true},
                      OpeningCase{" 0", 0, true}, OpeningCase{"0.4", 0, true},
                      OpeningCase{"0.0", 0, true}, OpeningCase{"-0", 0, true},
                      OpeningCase{"5", 5000, true}, OpeningCase{" 12 ", 12000, true},
                      OpeningCase{"2.6", 3000, true}, OpeningCase{"2.5", 2000, true},
                      OpeningCase{"3.5", 4000, true}, OpeningCase{"32", 32000, true},
                      OpeningCase{"", 0, false, 13}, OpeningCase{"abc", 0, false, 13},
                      OpeningCase{"5abc", 0, false, 13}, OpeningCase{"5s", 0, false, 13},
                      OpeningCase{"33", 0, false, 6}, OpeningCase{"-33", 0, false, 6},
                      OpeningCase{"40000", 0, false, 6}, OpeningCase{"-1", 0, false, 380},
                      OpeningCase{"-32", 0, false, 380}),
    [](const auto &info) {
        std::string name = "T";
        name.append(std::to_string(info.index)).push_back('_');
        for (const char ch : std::string(info.param.text))
            name.push_back(std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_');
        return name;
    });

struct BadDelayCase {
    const char *name;
    const char *text;
    const char *message;
};

void PrintTo(const BadDelayCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class BadDelayTest : public SlideshowTest, public ::testing::WithParamInterface<BadDelayCase> {};

// The error's number and text, and below them what the delay box takes.
TEST_P(BadDelayTest, MessageSaysWhatTheDelayBoxTakes)
{
    EXPECT_EQ(start(QString::fromUtf8(GetParam().text)), nullptr);
    EXPECT_EQ(RuntimeSpy::titles(), QStringList{QStringLiteral("marlenby")});
    EXPECT_EQ(RuntimeSpy::messages(), QStringList{QString::fromUtf8(GetParam().message)});
}

INSTANTIATE_TEST_SUITE_P(
    DelayTexts, BadDelayTest,
    ::testing::Values(
        BadDelayCase{"Overflow", "33",
                     "Run-time error '6':\n\nOverflow\n"
                     "The delay is in seconds per picture: a number from 1 to 32, or 0 "
                     "for 8 seconds."},
        BadDelayCase{"TypeMismatch", "5s",
                     "Run-time error '13':\n\nType mismatch\n"
                     "The delay is in seconds per picture: a number from 1 to 32, or 0 "
                     "for 8 seconds."},
        BadDelayCase{"Negative", "-1",
                     "Run-time error '380':\n\nInvalid property value\n"
                     "The delay is in seconds per picture: a number from 1 to 32, or 0 "
                     "for 8 seconds."}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SlideshowTest, ShowWindowDesign)
{
    slideshow::FrmMain *show = start(QStringLiteral("0"));
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->windowTitle(), QStringLiteral("Slideshow Program"));
    EXPECT_EQ(show->frame(), platform::Window::Frame::None);
    EXPECT_EQ(show->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(show->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(show->paused, 0);
    EXPECT_EQ(show->skipTicks, 0);
    EXPECT_EQ(show->skipTimer->interval(), 1000);
}

TEST_F(SlideshowTest, CorrectedDelayStartsAfterAFailedOne)
{
    EXPECT_EQ(start(QStringLiteral("33")), nullptr);
    slideshow::FrmMain *show = start(QStringLiteral("3"));
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->Timer1->interval(), 3000);
    EXPECT_EQ(testing_support::cursorCount(), -6);
}

TEST_F(SlideshowTest, ClosingHelpDuringTheShowKeepsTheProgram)
{
    // The launcher is hidden, but the show is visible: not the last window.
    platform::Forms::show(QStringLiteral("Qhelp"));
    slideshow::FrmMain *show = start(QStringLiteral("5"));
    ASSERT_NE(show, nullptr);
    QCloseEvent event;
    QCoreApplication::sendEvent(platform::Forms::find(QStringLiteral("Qhelp")), &event);
    EXPECT_EQ(platform::Forms::find(QStringLiteral("Qhelp")), nullptr);
    EXPECT_TRUE(show->isVisible());
    EXPECT_FALSE(RuntimeSpy::endStatus().has_value());
}

} // namespace
