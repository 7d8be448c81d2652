#include "chooser_setup.h"

#include <QDir>

namespace collection_testing {
namespace {

struct StandInState {
    int loads = 0;
    std::function<void()> hook;
};

StandInState &state()
{
    static StandInState s;
    return s;
}

} // namespace

void ShowWindowStandIn::load()
{
    ++state().loads;
    if (state().hook)
        state().hook();
}

void defineShowWindow()
{
    state() = {};
    platform::defineForm<ShowWindowStandIn>();
}

int showWindowLoads()
{
    return state().loads;
}

void onShowWindowLoad(std::function<void()> hook)
{
    state().hook = std::move(hook);
}

namespace {
const QString kDefaultFolder = QStringLiteral("Program files/marlenby/horses");
} // namespace

void createDefaultFolder(const testing_support::TempDrive &driveC, const QStringList &files)
{
    driveC.mkdir(kDefaultFolder);
    for (const QString &name : files)
        driveC.write(kDefaultFolder + QLatin1Char('/') + name);
}

void removeDefaultFolder(const testing_support::TempDrive &driveC)
{
    QDir(driveC.host(kDefaultFolder)).removeRecursively();
}

} // namespace collection_testing
