#include "platform/forms/message_box.h"
#include "platform/forms/window.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/runtime.h"
#include "support/message_box_probe.h"
#include "support/runtime_spy.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

using platform::Window;
using testing_support::answerNextBoxWith;
using testing_support::RuntimeSpy;
using testing_support::SeenBox;

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { platform::useMessageBoxes(); }
    void TearDown() override { RuntimeSpy::recordAgain(); }

    static void showError()
    {
        platform::showErrorMessage(platform::RuntimeError(platform::err::PathNotFound));
    }
};

// The program's run-time errors appear as a modal critical message box with
// one Ok button, and the program waits until the user closes it.
TEST_F(MessageBoxTest, AnErrorMessageIsAModalCriticalBox)
{
    std::optional<SeenBox> seen;
    answerNextBoxWith(Qt::Key_Enter, seen);
    showError();

    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->title, QStringLiteral("marlenby"));
    EXPECT_EQ(seen->text, QStringLiteral("Run-time error '76':\n\nPath not found"));
    EXPECT_EQ(seen->icon, QMessageBox::Critical);
    EXPECT_EQ(seen->buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_TRUE(RuntimeSpy::messages().isEmpty());
}

// The window the user is at when the message comes, as each of the
// program's kinds of window.
struct OwnerCase {
    const char *name;
    Window::Frame frame;
    bool fullScreen;
    Qt::Key key; // what the user answers the box with
};

void PrintTo(const OwnerCase &c, std::ostream *os)
{
    *os << c.name;
}

class MessageBoxOwnerTest : public MessageBoxTest,
                            public ::testing::WithParamInterface<OwnerCase> {};

// A box shown over a window of the program belongs to it: the window system
// keeps it above that window (even a full-screen one) and gives it the
// keyboard, where Enter and Esc answer it.
TEST_P(MessageBoxOwnerTest, BoxBelongsToTheActiveWindowAndTakesItsKeys)
{
    const OwnerCase &c = GetParam();
    Window window(QStringLiteral("Owner"));
    window.setFrame(c.frame);
    window.resize(320, 200);
    if (c.fullScreen)
        window.showFullScreen();
    else
        window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    std::optional<SeenBox> seen;
    answerNextBoxWith(c.key, seen);
    showError();

    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->parent, &window);
    EXPECT_EQ(seen->transientParent, window.windowHandle());
    EXPECT_TRUE(seen->active);
    EXPECT_TRUE(seen->answered);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, MessageBoxOwnerTest,
    ::testing::Values(OwnerCase{"FullScreenShow", Window::Frame::None, true, Qt::Key_Enter},
                      OwnerCase{"ToolWindow", Window::Frame::FixedToolWindow, false,
                                Qt::Key_Escape},
                      OwnerCase{"SizableWindow", Window::Frame::Sizable, false, Qt::Key_Return}),
    [](const auto &info) { return std::string(info.param.name); });

// With no window of the program active, the box stands alone and still
// takes the keyboard.
TEST_F(MessageBoxTest, BoxWithoutAnActiveWindowHasNoOwner)
{
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    std::optional<SeenBox> seen;
    answerNextBoxWith(Qt::Key_Escape, seen);
    showError();

    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->parent, nullptr);
    EXPECT_EQ(seen->transientParent, nullptr);
    EXPECT_TRUE(seen->active);
    EXPECT_TRUE(seen->answered);
}

// The owner can go while its box is up (a window the program unloads): the
// box goes with it and the program goes on.
TEST_F(MessageBoxTest, OwnerGoingAwayTakesTheBoxWithIt)
{
    QPointer<Window> window = new Window(QStringLiteral("Owner"));
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QPointer<QMessageBox> box;
    bool boxStayed = false;
    QTimer::singleShot(0, [&] {
        box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        delete window.data();
        // A box left behind is closed, so that the test goes on.
        boxStayed = !box.isNull();
        if (box)
            box->done(QMessageBox::Ok);
    });
    showError();

    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(boxStayed);
}

} // namespace
