#include "platform/files/drives.h"
#include "support/test_environment.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using testing_support::IsolatedEnvironment;

[[nodiscard]] bool inside(const QString &path, const QString &folder)
{
    return !folder.isEmpty() && QDir::cleanPath(path).startsWith(folder + QLatin1Char('/'));
}

// Whatever the environment the tests inherit (a developer's own drive C,
// another drive mapped, their home), a test process maps only its own
// fresh drives C and Z and has a home of its own.
TEST(IsolationTest, EveryDriveAndTheHomeLieInTheProcesssOwnFolder)
{
    const QString root = IsolatedEnvironment::root();
    ASSERT_FALSE(root.isEmpty());
    EXPECT_EQ(platform::mappedDrives(), (QList<QChar>{QLatin1Char('C'), QLatin1Char('Z')}));
    EXPECT_TRUE(inside(platform::driveRoot(QLatin1Char('C')).value_or(QString()), root));
    EXPECT_TRUE(inside(platform::driveRoot(QLatin1Char('Z')).value_or(QString()), root));
    EXPECT_TRUE(inside(QDir::homePath(), root)) << QDir::homePath().toStdString();
    EXPECT_TRUE(inside(qEnvironmentVariable("XDG_DATA_HOME"), root));
}

} // namespace
