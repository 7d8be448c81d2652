/*
 * Tests the help text and the help window it fills: the text's twelve CRLF-ended lines, the
 * window's design, and the two ways to close it. The help window's Close button only hides it,
 * keeping any edits, while its close box unloads it, so the next Open Help builds a fresh window
 * with the original text. Closing the help window after the launcher has gone ends the program,
 * and resizing it moves no control. openHelp reaches the window through the launcher's Open Help
 * button, so each fixture test shows Form1 first.
 */
#include "launcher/help_text.h"
#include "launcher_fixture.h"
#include "support/runtime_spy.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTest>

namespace {

using launcher::Qhelp;
using launcher_testing::LauncherTest;
using platform::Forms;
using testing_support::RuntimeSpy;

// Opens help by clicking the launcher's Open Help button; Form1 must be defined beforehand, and
// the help form is returned whether it was just loaded or already up.
Qhelp &openHelp()
{
    platform::form<launcher::Form1>().Command3->click();
    return platform::form<Qhelp>();
}

// chopped(2) drops the final CRLF before splitting, so the split yields exactly the twelve lines
// instead of a trailing empty one.
TEST(HelpTextTest, TwelveLinesEachEndedByCrLf)
{
    const QString text = launcher::helpText();
    ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    const QStringList lines = text.chopped(2).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 12);
    // The title line is 48 spaces, then the title with a trailing space.
    EXPECT_EQ(lines[0], QString(48, QLatin1Char(' ')) + QStringLiteral("Marlenby Help "));
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[2], QStringLiteral(
                            "     Thank you for trying this program for adding beautiful scenes "));
    EXPECT_EQ(lines[4], QStringLiteral("C:\\Program files\\ Marlenby to function properly because "
                                       " it looks for the photos "));
    EXPECT_EQ(lines[5], QStringLiteral("stored at C:Marlenby\\Horses. To slow or increase the "
                                       "rate the photos pass you "));
    EXPECT_EQ(lines[7], QStringLiteral("photos youself if you wish to the horses folder at "
                                       "anytime or delete any photos you "));
    EXPECT_EQ(lines[11], QStringLiteral("Just press escape when you want to end this program"));
}

TEST_F(LauncherTest, HelpWindowDesign)
{
    Forms::show(QStringLiteral("Form1"));
    Qhelp &help = openHelp();
    EXPECT_EQ(help.windowTitle(), QStringLiteral("Help"));
    EXPECT_EQ(help.frame(), platform::Window::Frame::Sizable);
    EXPECT_EQ(help.size(), QSize(728, 646));
    EXPECT_EQ(help.palette().color(QPalette::Window), QColor(0, 128, 0));
    EXPECT_EQ(help.Text1->geometry(), QRect(16, 64, 681, 561));
    EXPECT_EQ(help.Command1->geometry(), QRect(624, 616, 89, 25));
    EXPECT_EQ(help.Command1->text(), QStringLiteral("Close "));
    // The window's text is the help text with each CRLF turned into a single line feed, as
    // toPlainText reports line breaks.
    EXPECT_EQ(help.Text1->toPlainText(),
              launcher::helpText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_TRUE(help.Text1->font().bold());
    EXPECT_DOUBLE_EQ(help.Text1->font().pointSizeF(), 12.0);
    // The text stays editable, which the tests of kept and lost edits rely on.
    EXPECT_FALSE(help.Text1->isReadOnly());
    EXPECT_EQ(help.Text1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(help.focusWidget(), help.Text1);
}

// Close hides the window but leaves it loaded, so the next Open Help returns the same object with
// the edited text still in it.
TEST_F(LauncherTest, HelpEditsAreKeptAcrossClose)
{
    Forms::show(QStringLiteral("Form1"));
    Qhelp &help = openHelp();
    help.Text1->setPlainText(QStringLiteral("my notes"));
    help.Command1->click();
    EXPECT_FALSE(help.isVisible());
    EXPECT_NE(Forms::find(QStringLiteral("Qhelp")), nullptr);
    Qhelp &again = openHelp();
    EXPECT_EQ(&again, &help);
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(again.Text1->toPlainText(), QStringLiteral("my notes"));
}

// The close box unloads the help window, yet the launcher is still up, so the program goes on;
// reopening builds a new window with the original text.
TEST_F(LauncherTest, HelpEditsAreLostAcrossTheCloseBox)
{
    Forms::show(QStringLiteral("Form1"));
    Qhelp &help = openHelp();
    help.Text1->setPlainText(QStringLiteral("my notes"));
    QCloseEvent event;
    QCoreApplication::sendEvent(&help, &event);
    EXPECT_EQ(Forms::find(QStringLiteral("Qhelp")), nullptr);
    EXPECT_FALSE(RuntimeSpy::endStatus().has_value()); // the launcher is still up
    Qhelp &fresh = openHelp();
    EXPECT_EQ(fresh.Text1->toPlainText(),
              launcher::helpText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Closing the launcher while help is up keeps the program; hiding help through its Close button
// then leaves no window up, and the program ends with status 0.
TEST_F(LauncherTest, ClosingHelpAfterTheLauncherWentEndsTheProgram)
{
    Forms::show(QStringLiteral("Form1"));
    Qhelp &help = openHelp();
    QCloseEvent event;
    QCoreApplication::sendEvent(&platform::form<launcher::Form1>(), &event);
    EXPECT_FALSE(RuntimeSpy::endStatus().has_value());
    help.Command1->click();
    EXPECT_EQ(RuntimeSpy::endStatus(), 0);
}

// After the window shrinks to 300 by 200 both controls keep their designed rectangles, even where
// they now lie outside the window.
TEST_F(LauncherTest, ResizingHelpMovesNothing)
{
    Forms::show(QStringLiteral("Form1"));
    Qhelp &help = openHelp();
    help.resize(300, 200);
    EXPECT_EQ(help.Text1->geometry(), QRect(16, 64, 681, 561));
    EXPECT_EQ(help.Command1->geometry(), QRect(624, 616, 89, 25));
}

} // namespace
