#include "platform/files/drives.h"
#include "platform/forms/folder_lists.h"
#include "platform/runtime/errors.h"
#include "support/error_number.h"
#include "support/runtime_spy.h"
#include "support/temp_drive.h"
#include "support/unprivileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using testing_support::runUnprivileged;

using testing_support::errorNumber;

using testing_support::RuntimeSpy;
using testing_support::TempDrive;

using Texts = std::vector<std::string>;

// What the list gives for indexes first..last, as UTF-8 so that a failure
// reads plainly.
template <class List> Texts entries(const List &list, int first, int last)
{
    Texts texts;
    for (int i = first; i <= last; ++i)
        texts.push_back(list.list(i).toStdString());
    return texts;
}

// Sends the mouse events of a click (or a double click) on an item.
void clickItem(QAbstractItemView &view, const QModelIndex &index, bool twice)
{
    const QPoint at = view.visualRect(index).center();
    const auto send = [&](QEvent::Type type) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), Qt::LeftButton, held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &event);
    };
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    if (twice) {
        send(QEvent::MouseButtonDblClick);
        send(QEvent::MouseButtonRelease);
    }
}

void pressKey(QWidget &widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &release);
}

// Drive D: holds top.txt and the folder Show, which holds the files a.jpg,
// B.gif, .hidden.jpg and ro.bmp (read-only) and the folders Bays (with
// Foals in it), greys, .Secret and Zebra.
class FolderListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        drive.write(QStringLiteral("top.txt"));
        drive.write(QStringLiteral("Show/a.jpg"));
        drive.write(QStringLiteral("Show/B.gif"));
        drive.write(QStringLiteral("Show/.hidden.jpg"));
        drive.write(QStringLiteral("Show/ro.bmp"));
        ::chmod(QFile::encodeName(drive.host(QStringLiteral("Show/ro.bmp"))).constData(), 0444);
        drive.mkdir(QStringLiteral("Show/Bays/Foals"));
        drive.mkdir(QStringLiteral("Show/greys"));
        drive.mkdir(QStringLiteral("Show/.Secret"));
        drive.mkdir(QStringLiteral("Show/Zebra"));
    }

    TempDrive drive{QLatin1Char('D')};
};

// --- Dir1: opening folders ------------------------------------------------------

struct OpenCase {
    const char *name;
    const char *path;   // what code sets
    const char *opened; // Path afterwards
    Texts ancestors;    // List(-depth - 1) .. List(-1)
    Texts subfolders;   // List(0) .. List(ListCount - 1)
};

void PrintTo(const OpenCase &c, std::ostream *os)
{
    *os << c.name;
}

class DirOpenTest : public FolderListTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(DirOpenTest, OpensTheFolderWithItsAncestorsAndSubfolders)
{
    const OpenCase &c = GetParam();
    platform::DirList dir;
    dir.setPath(QString::fromUtf8(c.path));

    EXPECT_EQ(dir.path().toStdString(), c.opened);
    EXPECT_EQ(dir.listIndex(), -1);
    EXPECT_EQ(dir.list(dir.listIndex()).toStdString(), c.opened);
    const int depth = static_cast<int>(c.ancestors.size());
    EXPECT_EQ(entries(dir, -depth, -1), c.ancestors);
    EXPECT_EQ(dir.listCount(), static_cast<int>(c.subfolders.size()));
    EXPECT_EQ(entries(dir, 0, dir.listCount() - 1), c.subfolders);
    EXPECT_EQ(dir.list(-depth - 1), "");
    EXPECT_EQ(dir.list(dir.listCount()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DirOpenTest,
    ::testing::Values(
        OpenCase{"AsWritten",
                 "D:\\Show",
                 "D:\\Show",
                 {"D:\\", "D:\\Show"},
                 {"D:\\Show\\Bays", "D:\\Show\\greys", "D:\\Show\\Zebra"}},
        OpenCase{"CaseAndTrailingSeparatorAsOnDisk",
                 "d:\\SHOW\\bays\\",
                 "D:\\Show\\Bays",
                 {"D:\\", "D:\\Show", "D:\\Show\\Bays"},
                 {"D:\\Show\\Bays\\Foals"}},
        OpenCase{"DotDotResolved",
                 "D:\\Show\\Bays\\..",
                 "D:\\Show",
                 {"D:\\", "D:\\Show"},
                 {"D:\\Show\\Bays", "D:\\Show\\greys", "D:\\Show\\Zebra"}},
        OpenCase{"DriveRoot", "D:\\", "D:\\", {"D:\\"}, {"D:\\Show"}},
        OpenCase{"DriveEntryAlone", "d:", "D:\\", {"D:\\"}, {"D:\\Show"}},
        OpenCase{"DriveEntryWithItsFolder", "d: [/somewhere/else]", "D:\\", {"D:\\"}, {"D:\\Show"}},
        OpenCase{"EmptyFolder",
                 "D:\\Show\\Zebra",
                 "D:\\Show\\Zebra",
                 {"D:\\", "D:\\Show", "D:\\Show\\Zebra"},
                 {}}),
    [](const auto &info) { return std::string(info.param.name); });

struct FailCase {
    const char *name;
    const char *path;
    int error;
};

void PrintTo(const FailCase &c, std::ostream *os)
{
    *os << c.name;
}

class PathFailTest : public FolderListTest, public ::testing::WithParamInterface<FailCase> {
protected:
    // Drive E: is mapped to a folder that does not exist: not ready.
    void SetUp() override
    {
        FolderListTest::SetUp();
        qputenv("MARLENBY_DRIVE_E", QFile::encodeName(drive.host(QStringLiteral("no-medium"))));
    }
    void TearDown() override { qunsetenv("MARLENBY_DRIVE_E"); }
};

TEST_P(PathFailTest, DirListRaisesAndKeepsItsFolder)
{
    const FailCase &c = GetParam();
    platform::DirList dir;
    dir.setPath(QStringLiteral("D:\\Show"));
    int changes = 0;
    dir.onChange = [&] { ++changes; };

    EXPECT_EQ(errorNumber([&] { dir.setPath(QString::fromUtf8(c.path)); }), c.error);
    EXPECT_EQ(dir.path(), QStringLiteral("D:\\Show"));
    EXPECT_EQ(dir.listCount(), 3);
    EXPECT_EQ(dir.list(dir.listIndex()), QStringLiteral("D:\\Show"));
    EXPECT_EQ(changes, 0);
}

TEST_P(PathFailTest, FileListRaisesAndKeepsItsFolder)
{
    const FailCase &c = GetParam();
    platform::FileList files;
    files.setPath(QStringLiteral("D:\\Show"));

    EXPECT_EQ(errorNumber([&] { files.setPath(QString::fromUtf8(c.path)); }), c.error);
    EXPECT_EQ(files.path(), QStringLiteral("D:\\Show"));
    EXPECT_EQ(files.listCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(Paths, PathFailTest,
                         ::testing::Values(FailCase{"MissingFolder", "D:\\Show\\Missing", 76},
                                           FailCase{"FileNotFolder", "D:\\top.txt", 76},
                                           FailCase{"NoDriveLetter", "Show", 76},
                                           FailCase{"ControlCharacter", "D:\\Sh\now", 76},
                                           FailCase{"UnmappedDrive", "Q:\\Show", 68},
                                           FailCase{"DriveNotReady", "E:\\", 68},
                                           FailCase{"DriveEntryNotReady", "e:", 68}),
                         [](const auto &info) { return std::string(info.param.name); });

// Drive C is the fixed disk: with its own folder missing, its folders are
// not found; any other drive whose folder is missing is not ready.
TEST_F(FolderListTest, AMissingFolderOfDriveCIsPathNotFound)
{
    TempDrive driveC(QLatin1Char('C'));
    qputenv("MARLENBY_DRIVE_C", QFile::encodeName(driveC.host(QStringLiteral("gone"))));
    qputenv("MARLENBY_DRIVE_E", QFile::encodeName(driveC.host(QStringLiteral("no-medium"))));
    platform::DirList dir;
    EXPECT_EQ(errorNumber([&] { dir.setPath(QStringLiteral("C:\\Program files")); }), 76);
    EXPECT_EQ(errorNumber([&] { dir.setPath(QStringLiteral("c:")); }), 76);
    EXPECT_EQ(errorNumber([&] { dir.setPath(QStringLiteral("E:\\Show")); }), 68);
    qunsetenv("MARLENBY_DRIVE_E");
}

TEST_F(FolderListTest, AnUnreadableFolderIsPermissionDenied)
{
    runUnprivileged({drive.hostRoot()}, [&] {
        drive.mkdir(QStringLiteral("Locked"));
        const QByteArray locked = QFile::encodeName(drive.host(QStringLiteral("Locked")));
        ASSERT_EQ(::chmod(locked.constData(), 0), 0);
        platform::DirList dir;
        platform::FileList files;
        EXPECT_EQ(errorNumber([&] { dir.setPath(QStringLiteral("D:\\Locked")); }), 70);
        EXPECT_EQ(errorNumber([&] { files.setPath(QStringLiteral("D:\\Locked")); }), 70);
        ::chmod(locked.constData(), 0755);
    });
}

// --- Dir1: Change ---------------------------------------------------------------

TEST_F(FolderListTest, ChangeRunsInsideTheSetterOnlyWhenTheFolderChanges)
{
    platform::DirList dir;
    QStringList seen;
    dir.onChange = [&] { seen << dir.list(dir.listIndex()); };

    dir.setPath(QStringLiteral("D:\\Show"));
    dir.setPath(QStringLiteral("d:\\show\\")); // the same folder
    dir.setPath(QStringLiteral("D:\\Show\\Bays"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("D:\\Show"), QStringLiteral("D:\\Show\\Bays")}));

    // An error of the Change callback reaches whoever set Path.
    dir.onChange = [] { platform::raise(platform::err::PathNotFound); };
    EXPECT_EQ(errorNumber([&] { dir.setPath(QStringLiteral("D:\\")); }), 76);
    EXPECT_EQ(dir.path(), QStringLiteral("D:\\"));
}

TEST_F(FolderListTest, SettingPathAgainHighlightsTheOpenFolderAndRereads)
{
    platform::DirList dir;
    dir.setPath(QStringLiteral("D:\\Show"));
    dir.setListIndex(1);
    drive.mkdir(QStringLiteral("Show/New"));
    dir.setPath(QStringLiteral("D:\\Show"));
    EXPECT_EQ(dir.listIndex(), -1);
    EXPECT_EQ(entries(dir, 0, dir.listCount() - 1),
              (Texts{"D:\\Show\\Bays", "D:\\Show\\greys", "D:\\Show\\New", "D:\\Show\\Zebra"}));
}

struct IndexCase {
    const char *name;
    int index;
    int error;
    const char *highlighted;
};

void PrintTo(const IndexCase &c, std::ostream *os)
{
    *os << c.name;
}

class DirIndexTest : public FolderListTest, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(DirIndexTest, HighlightsWithinTheListOnly)
{
    const IndexCase &c = GetParam();
    platform::DirList dir;
    dir.setPath(QStringLiteral("D:\\Show\\Bays"));
    int changes = 0;
    dir.onChange = [&] { ++changes; };

    EXPECT_EQ(errorNumber([&] { dir.setListIndex(c.index); }), c.error);
    EXPECT_EQ(dir.list(dir.listIndex()).toStdString(), c.highlighted);
    EXPECT_EQ(dir.path(), QStringLiteral("D:\\Show\\Bays"));
    EXPECT_EQ(changes, 0);
}

INSTANTIATE_TEST_SUITE_P(Indexes, DirIndexTest,
                         ::testing::Values(IndexCase{"Subfolder", 0, 0, "D:\\Show\\Bays\\Foals"},
                                           IndexCase{"Parent", -2, 0, "D:\\Show"},
                                           IndexCase{"DriveRoot", -3, 0, "D:\\"},
                                           IndexCase{"AboveTheRoot", -4, 380, "D:\\Show\\Bays"},
                                           IndexCase{"PastTheEnd", 1, 380, "D:\\Show\\Bays"}),
                         [](const auto &info) { return std::string(info.param.name); });

// --- Dir1: the user ---------------------------------------------------------------

class DirUserTest : public FolderListTest {
protected:
    void SetUp() override
    {
        FolderListTest::SetUp();
        dir.resize(300, 300);
        dir.show();
        dir.setPath(QStringLiteral("D:\\Show"));
        dir.onChange = [this] { changes << dir.path(); };
    }

    // The row of List(index).
    [[nodiscard]] QModelIndex row(int index) const
    {
        return dir.model()->index(index + 2, 0); // two ancestors: D:\ and D:\Show
    }

    platform::DirList dir;
    QStringList changes;
};

TEST_F(DirUserTest, AClickHighlightsWithoutOpening)
{
    clickItem(dir, row(1), false);
    EXPECT_EQ(dir.listIndex(), 1);
    EXPECT_EQ(dir.list(dir.listIndex()), QStringLiteral("D:\\Show\\greys"));
    EXPECT_EQ(dir.path(), QStringLiteral("D:\\Show"));
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(DirUserTest, ADoubleClickOpensASubfolderOrAnAncestor)
{
    clickItem(dir, row(0), true);
    EXPECT_EQ(dir.path(), QStringLiteral("D:\\Show\\Bays"));
    EXPECT_EQ(dir.listIndex(), -1);

    clickItem(dir, dir.model()->index(0, 0), true); // the drive root
    EXPECT_EQ(changes, (QStringList{QStringLiteral("D:\\Show\\Bays"), QStringLiteral("D:\\")}));
    EXPECT_TRUE(RuntimeSpy::messages().isEmpty());
}

TEST_F(DirUserTest, EnterOpensTheHighlightedEntry)
{
    dir.setListIndex(2);
    pressKey(dir, Qt::Key_Return);
    EXPECT_EQ(changes, QStringList{QStringLiteral("D:\\Show\\Zebra")});
    pressKey(dir, Qt::Key_Enter); // the open folder itself: nothing changes
    EXPECT_EQ(changes.size(), 1);
}

TEST_F(DirUserTest, AnErrorOpeningAFolderIsReportedAndTheListStaysWhereItWas)
{
    QDir(drive.host(QStringLiteral("Show/greys"))).removeRecursively();
    clickItem(dir, row(1), true);
    EXPECT_EQ(RuntimeSpy::messages(),
              QStringList{QStringLiteral("Run-time error '76':\n\nPath not found")});
    EXPECT_FALSE(RuntimeSpy::endStatus().has_value());
    EXPECT_EQ(dir.path(), QStringLiteral("D:\\Show"));
    EXPECT_TRUE(changes.isEmpty());
}

// --- File1 ----------------------------------------------------------------------

TEST_F(FolderListTest, FileListShowsPlainAndReadOnlyFilesOnly)
{
    platform::FileList files;
    EXPECT_EQ(files.listCount(), 0);
    EXPECT_EQ(files.path(), QString());

    files.setPath(QStringLiteral("d:\\show\\"));
    EXPECT_EQ(files.path(), QStringLiteral("D:\\Show"));
    EXPECT_EQ(entries(files, 0, files.listCount() - 1), (Texts{"a.jpg", "B.gif", "ro.bmp"}));
    EXPECT_EQ(files.list(-1), QString());
    EXPECT_EQ(files.list(3), QString());

    files.setPath(QStringLiteral("D:\\"));
    EXPECT_EQ(files.path(), QStringLiteral("D:\\"));
    EXPECT_EQ(entries(files, 0, files.listCount() - 1), Texts{"top.txt"});
}

// --- Drive1 ---------------------------------------------------------------------

// Drives B: (not ready), C: (the tests' own) and D: mapped; Z: is the host's
// root where the platform maps it.
class DriveListTest : public FolderListTest {
protected:
    void SetUp() override
    {
        FolderListTest::SetUp();
        qputenv("MARLENBY_DRIVE_B", QFile::encodeName(drive.host(QStringLiteral("no-medium"))));
    }
    void TearDown() override { qunsetenv("MARLENBY_DRIVE_B"); }

    [[nodiscard]] static Texts letters(const platform::DriveList &drives)
    {
        Texts texts;
        for (int i = 0; i < drives.listCount(); ++i)
            texts.push_back(drives.list(i).left(2).toStdString());
        return texts;
    }
};

TEST_F(DriveListTest, ListsMappedDrivesWithTheirFoldersAndStartsOnC)
{
    platform::DriveList drives;
    Texts expected;
    for (const QChar letter : platform::mappedDrives())
        expected.push_back(QString(letter.toLower()).append(QLatin1Char(':')).toStdString());
    EXPECT_EQ(letters(drives), expected);
    ASSERT_GE(drives.listCount(), 3);

    EXPECT_EQ(drives.list(0), QStringLiteral("b:")); // not ready: the letter alone
    EXPECT_EQ(drives.list(2), QStringLiteral("d: [%1]").arg(QDir::toNativeSeparators(
                                  *platform::driveRoot(QLatin1Char('D')))));
    EXPECT_EQ(drives.listIndex(), 1);
    EXPECT_EQ(drives.drive().left(3), QStringLiteral("c: "));
    EXPECT_EQ(drives.list(drives.listCount()), QString());
}

TEST_F(DriveListTest, TheUserChoosingAnotherDriveRunsChangeAsAHandler)
{
    platform::DriveList drives;
    drives.show();
    QStringList seen;
    drives.onChange = [&] { seen << drives.list(drives.listIndex()).left(2); };

    pressKey(drives, Qt::Key_Down); // c: -> d:
    pressKey(drives, Qt::Key_Up);   // d: -> c:
    pressKey(drives, Qt::Key_Up);   // c: -> b:
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("d:"), QStringLiteral("c:"), QStringLiteral("b:")}));

    // An error in the handler is reported like any handler's.
    drives.onChange = [] { platform::raise(platform::err::DeviceUnavailable); };
    pressKey(drives, Qt::Key_Down);
    EXPECT_EQ(RuntimeSpy::messages(),
              QStringList{QStringLiteral("Run-time error '68':\n\nDevice unavailable")});
}

TEST_F(DriveListTest, CodeSelectingADriveRunsChangeDirectlyOnlyOnAChange)
{
    platform::DriveList drives;
    int changes = 0;
    drives.onChange = [&] { ++changes; };
    drives.setListIndex(1); // already c:
    EXPECT_EQ(changes, 0);
    drives.setListIndex(2);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(errorNumber([&] { drives.setListIndex(drives.listCount()); }), 380);
    EXPECT_EQ(errorNumber([&] { drives.setListIndex(-1); }), 380);
    EXPECT_EQ(drives.listIndex(), 2);

    drives.onChange = [] { platform::raise(platform::err::DeviceUnavailable); };
    EXPECT_EQ(errorNumber([&] { drives.setListIndex(0); }), 68);
}

} // namespace
