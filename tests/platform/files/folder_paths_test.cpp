#include "platform/files/folder_paths.h"
#include "platform/runtime/errors.h"
#include "support/error_number.h"
#include "support/temp_drive.h"

#include <QDir>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using testing_support::errorNumber;
using testing_support::TempDrive;

// A path as the folder lists take it, and the folder they open for it (or
// the run-time error they raise).
struct FolderPathCase {
    const char *name;
    const char *path;
    const char *listed; // nullptr when the path raises
    int error;
};

void PrintTo(const FolderPathCase &c, std::ostream *os)
{
    *os << c.name;
}

class FolderPathTest : public ::testing::TestWithParam<FolderPathCase> {
protected:
    void SetUp() override
    {
        drive.mkdir(QStringLiteral("Show/Bays"));
        drive.write(QStringLiteral("Show/a.jpg"));
        // Drive E is mapped to a folder that is not there: not ready.
        qputenv("MARLENBY_DRIVE_E", QDir(drive.hostRoot()).filePath("gone").toLocal8Bit());
    }
    void TearDown() override { qunsetenv("MARLENBY_DRIVE_E"); }
    TempDrive drive{QLatin1Char('D')};
};

TEST_P(FolderPathTest, ListedAsTheListsWriteItOrRefused)
{
    const FolderPathCase &c = GetParam();
    const QString path = QString::fromUtf8(c.path);
    if (c.listed) {
        EXPECT_EQ(platform::listedFolderPath(path).toStdString(), c.listed);
    } else {
        EXPECT_EQ(errorNumber([&] { (void)platform::listedFolderPath(path); }), c.error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FolderPathTest,
    ::testing::Values(
        FolderPathCase{"DriveEntry", "d:", "D:\\", 0},
        FolderPathCase{"DriveEntryWithItsFolder", "d: [/somewhere]", "D:\\", 0},
        FolderPathCase{"SpelledAsOnTheDisk", "d:\\SHOW\\bays\\", "D:\\Show\\Bays", 0},
        FolderPathCase{"MissingFolder", "D:\\Nowhere", nullptr, platform::err::PathNotFound},
        FolderPathCase{"AFileIsNoFolder", "D:\\Show\\a.jpg", nullptr, platform::err::PathNotFound},
        FolderPathCase{"NoDriveLetter", "Show", nullptr, platform::err::PathNotFound},
        FolderPathCase{"UnmappedDrive", "Q:\\", nullptr, platform::err::DeviceUnavailable},
        FolderPathCase{"DriveNotReady", "E:\\", nullptr, platform::err::DeviceUnavailable}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
