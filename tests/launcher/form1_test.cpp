#include "launcher_fixture.h"
#include "platform/forms/screen.h"
#include "support/runtime_spy.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTest>
#include <algorithm>
#include <iterator>

namespace {

using launcher::Form1;
using launcher_testing::LauncherTest;
using launcher_testing::SlideshowStandIn;
using platform::Forms;
using testing_support::RuntimeSpy;

// True only when a form of that name is loaded (Forms::find gives a window) and shown; a form that
// was never loaded, or was unloaded, gives false, and so does one that is only hidden.
bool isVisible(const char *name)
{
    const platform::Window *window = Forms::find(QString::fromLatin1(name));
    return window && window->isVisible();
}

// sendEvent delivers the close event synchronously, as the title bar's close box would, so the
// window's close handling and any program end it causes have run before this returns.
void closeBox(platform::Window &window)
{
    QCloseEvent event;
    QCoreApplication::sendEvent(&window, &event);
}

// One control of the launcher and the rectangle it must have, relative to the form; for example
// Command1's left of 616 pixels is 9240 twips.
struct ControlCase {
    const char *name;
    QRect pixels; // twips / 15
};

void PrintTo(const ControlCase &c, std::ostream *os)
{
    *os << c.name;
}

class Form1ControlTest : public LauncherTest, public ::testing::WithParamInterface<ControlCase> {};

// findChild searches every descendant by object name, so a control that is missing or renamed
// stops the test at the null check before its geometry is read.
TEST_P(Form1ControlTest, StandsWhereDesigned)
{
    Form1 &form = platform::form<Form1>();
    const QWidget *control = form.findChild<QWidget *>(QString::fromLatin1(GetParam().name));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->geometry(), GetParam().pixels);
}

INSTANTIATE_TEST_SUITE_P(Design, Form1ControlTest,
                         ::testing::Values(ControlCase{"Command1", QRect(616, 416, 97, 25)},
                                           ControlCase{"Command3", QRect(616, 496, 97, 25)},
                                           ControlCase{"Text1", QRect(352, 512, 33, 27)},
                                           ControlCase{"Label1", QRect(8, 512, 337, 17)},
                                           ControlCase{"Label2", QRect(832, 512, 129, 17)}),
                         [](const auto &info) { return std::string(info.param.name); });

// Label2's background is compared with the form's own active Text colour rather than with a fixed
// colour; the last two checks require that neither button is a default button, so Enter goes only
// to the focused control.
TEST_F(LauncherTest, DesignTextsFontsAndColours)
{
    Form1 &form = platform::form<Form1>();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("    Velquist Dunmoray 1 with viewer"));
    EXPECT_EQ(form.frame(), platform::Window::Frame::FixedToolWindow);
    EXPECT_EQ(form.height(), 533);
    EXPECT_EQ(form.Command1->text(), QStringLiteral("Start"));
    EXPECT_EQ(form.Command3->text(), QStringLiteral("Open Help"));
    EXPECT_EQ(form.Text1->text(), QStringLiteral("0"));
    EXPECT_EQ(form.Label1->text(),
              QStringLiteral("Enter exact time desired in seconds or press start"));
    EXPECT_EQ(form.Label2->text(), QStringLiteral("ESC Closes Program"));
    EXPECT_TRUE(form.Label1->font().bold());
    EXPECT_DOUBLE_EQ(form.Label1->font().pointSizeF(), 12.0);
    EXPECT_DOUBLE_EQ(form.Label2->font().pointSizeF(), 9.75);
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(192, 255, 255));
    EXPECT_EQ(form.Label1->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(form.Label2->palette().color(QPalette::Window),
              form.palette().color(QPalette::Active, QPalette::Text));
    EXPECT_FALSE(form.Command1->isDefault());
    EXPECT_FALSE(form.Command3->isDefault());
}

// The frame geometry includes the window's border and title bar, and the centring uses integer
// division: a 1024 pixel screen and a 957 pixel frame give (1024 - 957) / 2 = 33.
TEST_F(LauncherTest, OpensCentredWithTheFocusOnStart)
{
    Form1 &form = showLauncher();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.focusWidget(), form.Command1);
    const QRect frame = form.frameGeometry();
    const QRect screen = platform::screenGeometry();
    EXPECT_EQ(frame.left(), (screen.width() - frame.width()) / 2);
    EXPECT_EQ(frame.top(), (screen.height() - frame.height()) / 2);
    // The tab sequence: Start, Open Help, the delay box.
    EXPECT_EQ(form.Command1->nextInFocusChain(), form.Command3);
    EXPECT_EQ(form.Command3->nextInFocusChain(), form.Text1);
}

// Run once for each of Return, keypad Enter and Space, each sent straight to the focused Start
// button.
class StartKeyTest : public LauncherTest, public ::testing::WithParamInterface<Qt::Key> {};

TEST_P(StartKeyTest, KeyOnTheFocusedStartButtonStartsTheShow)
{
    Form1 &form = showLauncher();
    QTest::keyClick(form.Command1, GetParam());
    EXPECT_FALSE(form.isVisible());
    EXPECT_NE(Forms::find(QStringLiteral("Form1")), nullptr); // hidden, not unloaded
    EXPECT_EQ(SlideshowStandIn::loads, 1);
    EXPECT_TRUE(isVisible("frmMain"));
}

INSTANTIATE_TEST_SUITE_P(Keys, StartKeyTest,
                         ::testing::Values(Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space));

// Escape goes both to the form and to the delay box, since a key event reaches only the widget it
// is sent to; neither may end the program or load the show.
TEST_F(LauncherTest, EscapeDoesNothingInTheLauncher)
{
    Form1 &form = showLauncher();
    QTest::keyClick(&form, Qt::Key_Escape);
    QTest::keyClick(form.Text1, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(RuntimeSpy::endStatus().has_value());
    EXPECT_EQ(SlideshowStandIn::loads, 0);
}

TEST_F(LauncherTest, OpenHelpTwiceGivesOneHelpWindow)
{
    Form1 &form = showLauncher();
    form.Command3->click();
    platform::Window *first = Forms::find(QStringLiteral("Qhelp"));
    ASSERT_NE(first, nullptr);
    form.Command3->click();
    EXPECT_EQ(Forms::find(QStringLiteral("Qhelp")), first);
    EXPECT_TRUE(first->isVisible());
    // Counting top-level widgets by object name catches a second help window that Forms::find,
    // which gives only one window per name, would hide.
    int helpWindows = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        helpWindows += widget->objectName() == QStringLiteral("Qhelp") ? 1 : 0;
    EXPECT_EQ(helpWindows, 1);
}

// Starting the show must not hide an open help window.
TEST_F(LauncherTest, HelpStaysOpenWhenTheShowStarts)
{
    Form1 &form = showLauncher();
    form.Command3->click();
    form.Command1->click();
    EXPECT_TRUE(isVisible("Qhelp"));
    EXPECT_TRUE(isVisible("frmMain"));
}

TEST_F(LauncherTest, ShowThatCannotOpenGivesTheLauncherBackWithItsTextSelected)
{
    SlideshowStandIn::failWith = platform::err::TypeMismatch;
    Form1 &form = showLauncher();
    form.Text1->setText(QStringLiteral("5abc"));
    form.Command1->click();
    EXPECT_EQ(RuntimeSpy::messages(),
              QStringList{QStringLiteral("Run-time error '13':\n\nType mismatch\nThe delay is in "
                                         "seconds per picture: a number from 1 to 32, or 0 for 8 "
                                         "seconds.")});
    EXPECT_FALSE(RuntimeSpy::endStatus().has_value());
    EXPECT_EQ(Forms::find(QStringLiteral("frmMain")), nullptr);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Text1->text(), QStringLiteral("5abc"));
    EXPECT_EQ(form.Text1->selectedText(), QStringLiteral("5abc"));
    EXPECT_EQ(form.focusWidget(), form.Text1);

    // Corrected, the show starts.
    SlideshowStandIn::failWith = 0;
    form.Text1->setText(QStringLiteral("5"));
    form.Command1->click();
    EXPECT_TRUE(isVisible("frmMain"));
    EXPECT_FALSE(form.isVisible());
}

// Help's Close button only hides the help window, so once the launcher is closed no window is left
// up and the program ends with status 0.
TEST_F(LauncherTest, ClosingTheLauncherAloneEndsTheProgram)
{
    Form1 &form = showLauncher();
    form.Command3->click();
    platform::form<launcher::Qhelp>().Command1->click(); // Close only hides help
    EXPECT_FALSE(RuntimeSpy::endStatus().has_value());   // the launcher is still up
    closeBox(form);
    EXPECT_EQ(RuntimeSpy::endStatus(), 0);
}

// The close box unloads the launcher, yet the program keeps running while the help window is still
// shown.
TEST_F(LauncherTest, ClosingTheLauncherWhileHelpIsUpKeepsTheProgram)
{
    Form1 &form = showLauncher();
    form.Command3->click();
    closeBox(form);
    EXPECT_EQ(Forms::find(QStringLiteral("Form1")), nullptr);
    EXPECT_FALSE(RuntimeSpy::endStatus().has_value());
}

// The width rule: the outer width is the screen's width less 1000 twips,
// whatever the screen; the controls stay where designed, even outside. The
// same test runs under screens 1024, 800 and 640 pixels wide.
struct WidthCase {
    int screen; // pixels
    // For example 1024 pixels are 15360 twips; less 1000 is 14360, and 14360 / 15 rounds down to
    // 957.
    int outer;  // pixels: the screen's twips less 1000, at 15 twips a pixel
    // The screen's width less the outer width, halved and rounded down: (1024 - 957) / 2 = 33,
    // (800 - 733) / 2 = 33, (640 - 573) / 2 = 33.
    int left;   // pixels: centred
};

TEST(Form1WidthRule, OuterWidthIsTheScreenLessAThousandTwips)
{
    static const WidthCase cases[] = {
        {1024, 957, 33}, // 14360 twips
        {800, 733, 33},  // 11000 twips: "ESC Closes Program" lies outside
        {640, 573, 33},  // 8600 twips: the buttons lie outside too
    };
    // When the run names the screen width it expects, the real screen must have it, so a run on
    // the wrong screen fails here instead of quietly testing another case; with the variable unset
    // or empty the check is skipped.
    const QByteArray expected = qgetenv("MARLENBY_EXPECT_SCREEN_WIDTH");
    const int screenWidth = platform::screenGeometry().width();
    if (!expected.isEmpty()) {
        ASSERT_EQ(screenWidth, expected.toInt());
    }
    // Picks the worked case for this screen; a width with no case stops the test.
    const WidthCase *c = std::find_if(std::begin(cases), std::end(cases),
                                      [&](const WidthCase &w) { return w.screen == screenWidth; });
    ASSERT_NE(c, std::end(cases)) << "no worked value for a screen " << screenWidth << " wide";
    // Without the fixture, Form1 must be defined here before Forms::show can load and show it.
    platform::defineForm<Form1>();
    platform::Forms::show(QStringLiteral("Form1"));
    Form1 &form = platform::form<Form1>();
    EXPECT_EQ(form.frameGeometry().width(), c->outer);
    EXPECT_EQ(form.frameGeometry().left(), c->left);
    // The controls keep their designed left edges even where the narrower form puts them outside
    // its frame.
    EXPECT_EQ(form.Command1->x(), 616);
    EXPECT_EQ(form.Label2->x(), 832);
}

} // namespace
