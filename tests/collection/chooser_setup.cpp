#include "chooser_setup.h"

#include "platform/drives.h"

#include <QDir>
#include <QFile>
#include <memory>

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

QString hostOfDriveC()
{
    return platform::driveRoot(QLatin1Char('C')).value_or(QString());
}

QString hostOfDefaultFolder()
{
    return hostOfDriveC() + QStringLiteral("/Program files/marlenby/horses");
}

void createDefaultFolder(const QStringList &files)
{
    removeDefaultFolder();
    QDir().mkpath(hostOfDefaultFolder());
    for (const QString &name : files) {
        QFile file(hostOfDefaultFolder() + QLatin1Char('/') + name);
        (void)file.open(QIODevice::WriteOnly);
    }
}

void removeDefaultFolder()
{
    QDir(hostOfDriveC() + QStringLiteral("/Program files")).removeRecursively();
}

} // namespace collection_testing
