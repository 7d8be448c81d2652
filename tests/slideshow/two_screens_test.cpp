#include "platform/forms/screen.h"
#include "show_fixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

using slideshow::FrmMain;
using slideshow_testing::ShowTest;

// Two monitors side by side: 1024 x 768 on the left (the primary one) and
// 800 x 600 on the right.
struct MonitorCase {
    const char *name;
    int screen;        // the monitor the launcher is moved to
    QRect pictureArea; // a 1600 x 1600 picture fitted and centred there, in the window
};

void PrintTo(const MonitorCase &c, std::ostream *os)
{
    *os << c.name;
}

class TwoScreensTest : public ShowTest, public ::testing::WithParamInterface<MonitorCase> {
protected:
    void SetUp() override
    {
        ShowTest::SetUp();
        ASSERT_EQ(QGuiApplication::screens().size(), 2) << "needs the two-screen configuration";
        picture(QStringLiteral("a.jpg"), Qt::red, {1600, 1600});
    }

    static QScreen *monitor(int index) { return QGuiApplication::screens().at(index); }

    // Shows the launcher, moves it onto the monitor and presses Start.
    static FrmMain *startOn(int screen)
    {
        platform::Forms::show(QStringLiteral("Form1"));
        auto &launcher = platform::form<launcher::Form1>();
        const QRect target = monitor(screen)->geometry();
        launcher.move(target.center() - QPoint(launcher.width() / 2, launcher.height() / 2));
        launcher.Text1->setText(QStringLiteral("5"));
        launcher.Command1->click();
        return static_cast<FrmMain *>(platform::Forms::find(QStringLiteral("frmMain")));
    }
};

TEST_F(TwoScreensTest, LauncherOpensCentredOnThePrimaryMonitor)
{
    platform::Forms::show(QStringLiteral("Form1"));
    const QRect launcher = platform::form<launcher::Form1>().frameGeometry();
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(primary, monitor(0)->geometry());
    EXPECT_EQ(launcher.center(), primary.center());
}

TEST_P(TwoScreensTest, ShowCoversTheLaunchersMonitorAndFitsPicturesToIt)
{
    const MonitorCase &c = GetParam();
    FrmMain *show = startOn(c.screen);
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->screen(), monitor(c.screen));
    EXPECT_EQ(show->geometry(), monitor(c.screen)->geometry());

    show->Timer1->tickForTesting();
    EXPECT_EQ(shownColor(*show), QColor(Qt::red));
    EXPECT_EQ(show->imgPictures->geometry(), c.pictureArea);
    // Decoded for that monitor: no more pixels than it shows.
    EXPECT_EQ(show->imgPictures->picture().image.size(), c.pictureArea.size());
}

INSTANTIATE_TEST_SUITE_P(Monitors, TwoScreensTest,
                         ::testing::Values(MonitorCase{"First", 0, QRect(128, 0, 768, 768)},
                                           MonitorCase{"Second", 1, QRect(100, 0, 600, 600)}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TwoScreensTest, NewShowAfterOkOpensWhereTheLauncherWas)
{
    FrmMain *show = startOn(1);
    ASSERT_NE(show, nullptr);
    QTest::keyClick(show, Qt::Key_Enter);
    platform::form<collection::Mychoice>().cmdOk->click();
    auto *next = static_cast<FrmMain *>(platform::Forms::find(QStringLiteral("frmMain")));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->geometry(), monitor(1)->geometry());
    next->Timer1->tickForTesting();
    EXPECT_EQ(next->imgPictures->geometry(), QRect(100, 0, 600, 600));
}

} // namespace
