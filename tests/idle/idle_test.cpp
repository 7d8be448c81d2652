#include "fake_desktop_services.h"
#include "slideshow/show_fixture.h"
#include "support/runtime_spy.h"

#include <QDBusConnection>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

using idle_testing::FakeDesktop;
using idle_testing::ServiceCall;
using slideshow::FrmMain;
using slideshow_testing::ShowTest;
using testing_support::RuntimeSpy;

// The program asks the services without waiting for them, so a test waits
// until the calls it expects have come in (the fake services log each call
// as it arrives). Only the end of the program waits for the services: the
// calls it makes are in as soon as the key or click that ended it has been
// handled.
class IdleTest : public ShowTest {
protected:
    void SetUp() override
    {
        ShowTest::SetUp();
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
            << "needs a private session bus (run under dbus-run-session)";
        picture(QStringLiteral("a.jpg"), Qt::red);
    }
    static FrmMain &startShow()
    {
        FrmMain *show = start(QStringLiteral("5"));
        EXPECT_NE(show, nullptr);
        return *show;
    }
    static void key(FrmMain &show, Qt::Key k) { QTest::keyClick(&show, k); }
    // The calls the services have received once there are `count` of them
    // (or fewer, when no more come).
    static QList<ServiceCall> callsOnceIn(const FakeDesktop &desktop, qsizetype count)
    {
        (void)QTest::qWaitFor([&] { return desktop.calls().size() >= count; });
        return desktop.calls();
    }
};

struct Ending {
    const char *name;
    std::function<void(FrmMain &)> end;
    bool programEnds;
};

void PrintTo(const Ending &e, std::ostream *os)
{
    *os << e.name;
}

class ShowEndTest : public IdleTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(ShowEndTest, InhibitsWhileUpAndGivesTheSameCookieBack)
{
    const FakeDesktop desktop;
    ASSERT_TRUE(desktop.registered());
    FrmMain &show = startShow();
    ASSERT_EQ(callsOnceIn(desktop, 1).size(), 1);
    const ServiceCall inhibit = desktop.calls().front();
    EXPECT_EQ(inhibit.method, QStringLiteral("Inhibit"));
    EXPECT_EQ(inhibit.application, QStringLiteral("marlenby"));

    show.Timer1->tickForTesting(); // a slide changes: the hold stays
    EXPECT_EQ(desktop.calls().size(), 1);

    GetParam().end(show);
    EXPECT_EQ(RuntimeSpy::endStatus().has_value(), GetParam().programEnds);
    // Where the program ends, the hold is back before the process would stop.
    const QList<ServiceCall> calls =
        GetParam().programEnds ? desktop.calls() : callsOnceIn(desktop, 2);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].method, QStringLiteral("UnInhibit"));
    EXPECT_EQ(calls[1].cookie, inhibit.cookie);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ShowEndTest,
    ::testing::Values(
        Ending{"Enter", [](FrmMain &show) { QTest::keyClick(&show, Qt::Key_Enter); }, false},
        Ending{"Esc", [](FrmMain &show) { QTest::keyClick(&show, Qt::Key_Escape); }, true},
        Ending{"ClickOnTheBlack",
               [](FrmMain &show) {
                   QTest::mouseClick(&show, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
               },
               true},
        Ending{"ClickOnThePicture",
               [](FrmMain &show) {
                   QTest::mouseClick(show.imgPictures, Qt::LeftButton, Qt::NoModifier,
                                     QPoint(3, 3));
               },
               true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(IdleTest, PausedShowKeepsItsHoldAndANewShowAfterOkTakesAnother)
{
    const FakeDesktop desktop;
    ASSERT_TRUE(desktop.registered());
    FrmMain &show = startShow();
    ASSERT_EQ(callsOnceIn(desktop, 1).size(), 1);
    key(show, Qt::Key_Space);
    EXPECT_EQ(desktop.calls().size(), 1); // paused, still looked at

    key(show, Qt::Key_Enter);
    auto &chooser = platform::form<collection::Mychoice>();
    chooser.cmdOk->click();
    auto *next = static_cast<FrmMain *>(platform::Forms::find(QStringLiteral("frmMain")));
    ASSERT_NE(next, nullptr);
    ASSERT_EQ(callsOnceIn(desktop, 3).size(), 3);
    key(*next, Qt::Key_Escape);

    const QList<ServiceCall> calls = desktop.calls();
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls[0].method, QStringLiteral("Inhibit"));
    EXPECT_EQ(calls[1].method, QStringLiteral("UnInhibit"));
    EXPECT_EQ(calls[1].cookie, calls[0].cookie);
    EXPECT_EQ(calls[2].method, QStringLiteral("Inhibit"));
    EXPECT_NE(calls[2].cookie, calls[0].cookie);
    EXPECT_EQ(calls[3].method, QStringLiteral("UnInhibit"));
    EXPECT_EQ(calls[3].cookie, calls[2].cookie);
}

struct PortalCase {
    const char *name;
    FakeDesktop::Portal portal;
    const char *hold;    // the call that takes the hold
    const char *release; // the call that gives it back
};

void PrintTo(const PortalCase &c, std::ostream *os)
{
    *os << c.name;
}

class PortalTest : public IdleTest, public ::testing::WithParamInterface<PortalCase> {};

// A running portal is asked first, for the idle flag; where it has no
// Inhibit the screen saver service holds the idle time off instead.
TEST_P(PortalTest, HoldComesFromThePortalWhereItGrantsIt)
{
    const PortalCase &c = GetParam();
    const FakeDesktop desktop(c.portal);
    ASSERT_TRUE(desktop.registered());
    FrmMain &show = startShow();
    ASSERT_EQ(callsOnceIn(desktop, 1).size(), 1);
    key(show, Qt::Key_Enter);
    const QList<ServiceCall> calls = callsOnceIn(desktop, 2);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].method, QString::fromLatin1(c.hold));
    EXPECT_EQ(calls[1].method, QString::fromLatin1(c.release));
    EXPECT_EQ(calls[1].request, calls[0].request);
    EXPECT_EQ(calls[1].cookie, calls[0].cookie);
    if (c.portal == FakeDesktop::Portal::Grants) {
        EXPECT_EQ(calls[0].flags, 8u); // idle
    }
}

INSTANTIATE_TEST_SUITE_P(Portals, PortalTest,
                         ::testing::Values(PortalCase{"Grants", FakeDesktop::Portal::Grants,
                                                      "PortalInhibit", "Close"},
                                           PortalCase{"HasNoInhibit", FakeDesktop::Portal::Refuses,
                                                      "Inhibit", "UnInhibit"}),
                         [](const auto &info) { return std::string(info.param.name); });

// A screen saver service that has hung takes the program's calls in and
// answers none until the test lets it. The show opens and closes all the
// same, and the UI thread runs its events meanwhile: a ping queued while the
// hold is still unanswered runs. The hold the service then grants, late and
// after the show has gone, is given back at once. (Had the program waited
// for the answer, it would have given up on it before the ping could run,
// and the late hold would be kept.)
TEST_F(IdleTest, HungServiceHoldsNothingUpAndALateHoldIsGivenBack)
{
    FakeDesktop desktop(FakeDesktop::Portal::None, FakeDesktop::ScreenSaver::Hung);
    ASSERT_TRUE(desktop.registered());
    FrmMain &show = startShow();
    ASSERT_EQ(callsOnceIn(desktop, 1).size(), 1);
    bool pinged = false;
    QTimer::singleShot(0, [&pinged] { pinged = true; });
    EXPECT_TRUE(QTest::qWaitFor([&pinged] { return pinged; }));

    key(show, Qt::Key_Enter); // the show goes before the hold is granted
    EXPECT_EQ(desktop.calls().size(), 1);
    desktop.answerHeldCalls();

    const QList<ServiceCall> calls = callsOnceIn(desktop, 2);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].method, QStringLiteral("Inhibit"));
    EXPECT_EQ(calls[1].method, QStringLiteral("UnInhibit"));
    EXPECT_EQ(calls[1].cookie, calls[0].cookie);
}

// The program ends while a hung service still has its call: the end waits
// for the answer no longer than the call may take, and the program ends.
TEST_F(IdleTest, ProgramEndsWhileAHungServiceHasNotAnswered)
{
    FakeDesktop desktop(FakeDesktop::Portal::None, FakeDesktop::ScreenSaver::Hung);
    ASSERT_TRUE(desktop.registered());
    FrmMain &show = startShow();
    ASSERT_EQ(callsOnceIn(desktop, 1).size(), 1);
    key(show, Qt::Key_Escape);
    EXPECT_EQ(RuntimeSpy::endStatus(), 0);
    EXPECT_EQ(desktop.calls().size(), 1); // nothing was granted, nothing to give back
}

// Run without any session bus.
class NoSessionBusTest : public ShowTest {};

TEST_F(NoSessionBusTest, ShowRunsUnharmed)
{
    ASSERT_FALSE(QDBusConnection::sessionBus().isConnected());
    picture(QStringLiteral("a.jpg"), Qt::red);
    FrmMain *show = start(QStringLiteral("5"));
    ASSERT_NE(show, nullptr);
    show->Timer1->tickForTesting();
    EXPECT_EQ(shownColor(*show), QColor(Qt::red));
    QTest::keyClick(show, Qt::Key_Enter);
    platform::form<collection::Mychoice>().cmdOk->click();
    auto *next = static_cast<FrmMain *>(platform::Forms::find(QStringLiteral("frmMain")));
    ASSERT_NE(next, nullptr);
    next->Timer1->tickForTesting();
    EXPECT_EQ(shownColor(*next), QColor(Qt::red));
    QTest::keyClick(next, Qt::Key_Escape);
    EXPECT_EQ(RuntimeSpy::endStatus(), 0);
    EXPECT_TRUE(RuntimeSpy::messages().isEmpty());
}

} // namespace
