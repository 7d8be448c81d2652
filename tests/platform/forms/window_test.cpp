#include "platform/forms/screen.h"
#include "platform/forms/timer.h"
#include "platform/forms/window.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/runtime.h"
#include "support/runtime_spy.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

using platform::Forms;
using testing_support::RuntimeSpy;

int g_loads = 0;
bool g_failLoad = false;

// A small window with a control, a timer and a load event that counts.
class Probe : public platform::Window {
public:
    static constexpr const char kName[] = "Probe";
    Probe() : platform::Window(QString::fromLatin1(kName))
    {
        edit = new QLineEdit(QStringLiteral("design"), this);
        timer = new platform::Timer(this);
        timer->setInterval(1000);
        timer->onTick([this] { ++ticks; });
    }
    QLineEdit *edit;
    platform::Timer *timer;
    int ticks = 0;

protected:
    void load() override
    {
        ++g_loads;
        if (g_failLoad)
            platform::raise(platform::err::Overflow);
    }
};

class Other : public platform::Window {
public:
    static constexpr const char kName[] = "Other";
    Other() : platform::Window(QString::fromLatin1(kName)) {}
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_loads = 0;
        g_failLoad = false;
    }
    static void closeWithCloseBox(platform::Window &window)
    {
        QCloseEvent event;
        QCoreApplication::sendEvent(&window, &event);
    }
};

TEST_F(WindowTest, FirstUseLoadsOnceWithoutShowing)
{
    EXPECT_EQ(Forms::find(QStringLiteral("Probe")), nullptr);
    Probe &first = platform::form<Probe>();
    Probe &second = platform::form<Probe>();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(g_loads, 1);
    EXPECT_FALSE(first.isVisible());
}

TEST_F(WindowTest, ShowLoadsThenShowsAndHideKeepsEverything)
{
    (void)platform::form<Probe>(); // defines the window
    Forms::unload(QStringLiteral("Probe"));
    Forms::show(QStringLiteral("Probe"));
    Probe &probe = platform::form<Probe>();
    EXPECT_TRUE(probe.isVisible());
    probe.edit->setText(QStringLiteral("edited"));
    Forms::hide(QStringLiteral("Probe"));
    EXPECT_FALSE(probe.isVisible());
    Forms::show(QStringLiteral("Probe"));
    EXPECT_EQ(&platform::form<Probe>(), &probe);
    EXPECT_EQ(probe.edit->text(), QStringLiteral("edited"));
    EXPECT_EQ(g_loads, 2);
}

TEST_F(WindowTest, UnloadDestroysAndTheNextUseIsFresh)
{
    Probe &probe = platform::form<Probe>();
    probe.edit->setText(QStringLiteral("edited"));
    platform::Timer *timer = probe.timer;
    Forms::unload(QStringLiteral("Probe"));
    EXPECT_EQ(Forms::find(QStringLiteral("Probe")), nullptr);
    EXPECT_FALSE(timer->enabled()); // no tick of an unloaded window
    Probe &fresh = platform::form<Probe>();
    EXPECT_EQ(fresh.edit->text(), QStringLiteral("design"));
    EXPECT_EQ(g_loads, 2);
}

TEST_F(WindowTest, AnErrorInTheLoadReachesTheCallerAndTheWindowStaysLoaded)
{
    g_failLoad = true;
    try {
        (void)platform::form<Probe>();
        ADD_FAILURE() << "no error";
    } catch (const platform::RuntimeError &e) {
        EXPECT_EQ(e.number(), platform::err::Overflow);
    }
    EXPECT_NE(Forms::find(QStringLiteral("Probe")), nullptr);
}

TEST_F(WindowTest, CloseBoxUnloadsAndEndsWhenNoWindowIsVisible)
{
    platform::defineForm<Probe>();
    Forms::show(QStringLiteral("Probe"));
    (void)platform::form<Other>(); // loaded, hidden
    closeWithCloseBox(platform::form<Probe>());
    EXPECT_EQ(Forms::find(QStringLiteral("Probe")), nullptr);
    EXPECT_EQ(RuntimeSpy::endStatus(), 0);
}

TEST_F(WindowTest, CloseBoxLeavesTheProgramRunningWhileAnotherWindowIsVisible)
{
    platform::defineForm<Probe>();
    platform::defineForm<Other>();
    Forms::show(QStringLiteral("Probe"));
    Forms::show(QStringLiteral("Other"));
    closeWithCloseBox(platform::form<Probe>());
    EXPECT_EQ(Forms::find(QStringLiteral("Probe")), nullptr);
    EXPECT_FALSE(RuntimeSpy::endStatus().has_value());
}

TEST_F(WindowTest, UnknownWindowNameIsAnError)
{
    EXPECT_THROW((void)Forms::get(QStringLiteral("nosuchwindow")), platform::RuntimeError);
}

TEST_F(WindowTest, FramelessMaximizedWindowCoversTheWholeScreen)
{
    Forms::define(QStringLiteral("Other"), [] {
        auto window = std::make_unique<Other>();
        window->setFrame(platform::Window::Frame::None);
        window->setMaximized(true);
        return window;
    });
    Forms::show(QStringLiteral("Other"));
    EXPECT_EQ(platform::form<Other>().geometry(), platform::screenGeometry());
}

TEST_F(WindowTest, CentredWindowStandsInTheMiddleOfTheScreen)
{
    Forms::define(QStringLiteral("Other"), [] {
        auto window = std::make_unique<Other>();
        window->setClientSizeTwips(6000, 3000); // 400 x 200 pixels
        window->setCentredOnFirstShow(true);
        return window;
    });
    Forms::show(QStringLiteral("Other"));
    const QRect frame = platform::form<Other>().frameGeometry();
    EXPECT_EQ(frame.size(), QSize(400, 200));
    EXPECT_EQ(frame.topLeft(), QPoint(312, 284));
}

} // namespace
