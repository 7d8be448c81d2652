#include "chooser_setup.h"
#include "collection/module1.h"
#include "collection/mychoice.h"
#include "engine/picture_tree_scan.h"
#include "platform/forms/folder_lists.h"
#include "platform/forms/list_box.h"
#include "platform/runtime/errors.h"
#include "support/error_number.h"
#include "support/runtime_spy.h"
#include "support/temp_drive.h"
#include "support/unprivileged.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using testing_support::runUnprivileged;

using testing_support::errorNumber;
using testing_support::utf8;

using namespace collection_testing;
using testing_support::RuntimeSpy;
using testing_support::TempDrive;

using Lines = std::vector<std::string>;

class ScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        defineShowWindow();
        createDefaultFolder(driveC);
    }

    [[nodiscard]] QString folderListHost() const { return driveC.host(QStringLiteral("TEST.TXT")); }

    // The lines of the folder list file; every line must end in CR LF.
    [[nodiscard]] Lines folderList() const
    {
        QFile file(folderListHost());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "no C:\\TEST.TXT";
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.endsWith("\r\n")) << "the last line does not end in CR LF";
        QList<QByteArray> raw = bytes.split('\n');
        raw.removeLast(); // after the last LF
        Lines lines;
        for (QByteArray &line : raw) {
            EXPECT_TRUE(line.endsWith('\r')) << "a line ends in a lone LF: " << line.constData();
            line.chop(1);
            EXPECT_FALSE(line.contains('\r')) << "a lone CR: " << line.constData();
            lines.push_back(line.toStdString());
        }
        return lines;
    }

    // Scans the root and gives what the show's list holds afterwards.
    Lines scan(const QString &root)
    {
        QString argument = root;
        Module1::ScanPictureFolders(argument, files);
        EXPECT_TRUE(argument.endsWith(QLatin1Char('\\')));
        return utf8(files.items());
    }

    // The worked example: D:\Show holds the folders Bays and Greys and the
    // files intro.jpg and notes.txt; Bays holds Foals, b1.JPG and b2.gif;
    // Foals holds f1.bmp; Greys holds g1.tiff and g2.png.
    void makeShow() const
    {
        for (const char *file :
             {"Show/intro.jpg", "Show/notes.txt", "Show/Bays/b1.JPG", "Show/Bays/b2.gif",
              "Show/Bays/Foals/f1.bmp", "Show/Greys/g1.tiff", "Show/Greys/g2.png"})
            drive.write(QString::fromLatin1(file));
    }

    static const Lines kShowPictures;

    TempDrive driveC{QLatin1Char('C')};
    TempDrive drive{QLatin1Char('D')};
    platform::ListBox files;
};

const Lines ScanTest::kShowPictures = {"D:\\Show\\intro.jpg", "D:\\Show\\Bays\\b1.JPG",
                                       "D:\\Show\\Bays\\b2.gif", "D:\\Show\\Greys\\g1.tiff",
                                       "D:\\Show\\Bays\\Foals\\f1.bmp"};

TEST_F(ScanTest, WorkedExampleAndASecondScanAppendingBehindIt)
{
    makeShow();
    const Lines expectedFile = {"D:\\Show\\", "D:\\Show\\Bays\\", "D:\\Show\\Greys\\",
                                "D:\\Show\\Bays\\Foals\\"};

    QString root = QStringLiteral("D:\\Show");
    Module1::ScanPictureFolders(root, files);
    EXPECT_EQ(root, QStringLiteral("D:\\Show\\"));
    EXPECT_EQ(folderList(), expectedFile);
    EXPECT_EQ(utf8(files.items()), kShowPictures);
    // The scan leaves the chooser's file list on the file's last folder.
    EXPECT_EQ(platform::form<collection::Mychoice>().File1->path(),
              QStringLiteral("D:\\Show\\Bays\\Foals"));

    Lines twice = kShowPictures;
    twice.insert(twice.end(), kShowPictures.begin(), kShowPictures.end());
    EXPECT_EQ(scan(QStringLiteral("D:\\Show")), twice);
    EXPECT_EQ(folderList(), expectedFile);
    EXPECT_TRUE(RuntimeSpy::messages().isEmpty());
}

struct RootCase {
    const char *name;
    const char *root;
    Lines folderList; // the pictures are always the worked example's
};

void PrintTo(const RootCase &c, std::ostream *os)
{
    *os << c.name;
}

class ScanRootTest : public ScanTest, public ::testing::WithParamInterface<RootCase> {};

TEST_P(ScanRootTest, GivesTheSameTreeWhateverTheRootsSpelling)
{
    makeShow();
    EXPECT_EQ(scan(QString::fromLatin1(GetParam().root)), kShowPictures);
    EXPECT_EQ(folderList(), GetParam().folderList);
}

INSTANTIATE_TEST_SUITE_P(
    Roots, ScanRootTest,
    ::testing::Values(RootCase{"WithoutSeparator",
                               "D:\\Show",
                               {"D:\\Show\\", "D:\\Show\\Bays\\", "D:\\Show\\Greys\\",
                                "D:\\Show\\Bays\\Foals\\"}},
                      RootCase{"WithSeparator",
                               "D:\\Show\\",
                               {"D:\\Show\\", "D:\\Show\\Bays\\", "D:\\Show\\Greys\\",
                                "D:\\Show\\Bays\\Foals\\"}},
                      // The file keeps the root as given; the pictures' paths are the file
                      // list's, spelled as on the disk.
                      RootCase{"OtherCase",
                               "d:\\show",
                               {"d:\\show\\", "d:\\show\\Bays\\", "d:\\show\\Greys\\",
                                "d:\\show\\Bays\\Foals\\"}},
                      // Show is the first level here, Foals the third.
                      RootCase{"DriveRoot",
                               "D:\\",
                               {"D:\\", "D:\\Show\\", "D:\\Show\\Bays\\", "D:\\Show\\Greys\\",
                                "D:\\Show\\Bays\\Foals\\"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ScanTest, ARootWithoutSubfoldersGivesOneLineAndItsOwnPictures)
{
    drive.write(QStringLiteral("Flat/a.gif"));
    drive.write(QStringLiteral("Flat/b.txt"));
    EXPECT_EQ(scan(QStringLiteral("D:\\Flat")), Lines{"D:\\Flat\\a.gif"});
    EXPECT_EQ(folderList(), Lines{"D:\\Flat\\"});
}

TEST_F(ScanTest, AMissingRootCollectsNothing)
{
    EXPECT_EQ(scan(QStringLiteral("D:\\Nowhere")), Lines{});
    EXPECT_EQ(folderList(), Lines{"D:\\Nowhere\\"});
    EXPECT_TRUE(RuntimeSpy::messages().isEmpty());
}

TEST_F(ScanTest, FoldersComeInPassOrderAndPicturesFollowTheFile)
{
    for (const char *folder : {"", "A", "B", "C", "A/A1", "A/A2", "A/A1/A1x", "A/A1/A1y",
                               "A/A2/A2x", "B/B1", "B/B1/B1x"})
        drive.write(QStringLiteral("T/") + QString::fromLatin1(folder) + QStringLiteral("/p.jpg"));
    const Lines expected = {"D:\\T\\",
                            "D:\\T\\A\\",
                            "D:\\T\\B\\",
                            "D:\\T\\C\\",
                            "D:\\T\\A\\A1\\",
                            "D:\\T\\A\\A2\\",
                            "D:\\T\\A\\A1\\A1x\\",
                            "D:\\T\\A\\A1\\A1y\\",
                            "D:\\T\\A\\A2\\A2x\\",
                            "D:\\T\\B\\B1\\",
                            "D:\\T\\B\\B1\\B1x\\"};
    const Lines pictures = scan(QStringLiteral("D:\\T"));
    EXPECT_EQ(folderList(), expected);
    Lines expectedPictures;
    for (const std::string &folder : expected)
        expectedPictures.push_back(folder + "p.jpg");
    EXPECT_EQ(pictures, expectedPictures);
}

TEST_F(ScanTest, TheFourthLevelIsNeverEntered)
{
    for (const char *file : {"R/a/pa.jpg", "R/a/b/pb.jpg", "R/a/b/c/pc.jpg", "R/a/b/c/d/deep.jpg"})
        drive.write(QString::fromLatin1(file));
    EXPECT_EQ(scan(QStringLiteral("D:\\R")),
              (Lines{"D:\\R\\a\\pa.jpg", "D:\\R\\a\\b\\pb.jpg", "D:\\R\\a\\b\\c\\pc.jpg"}));
    EXPECT_EQ(folderList(), (Lines{"D:\\R\\", "D:\\R\\a\\", "D:\\R\\a\\b\\", "D:\\R\\a\\b\\c\\"}));
}

TEST_F(ScanTest, OnlyVisiblePlainFilesAreCollectedAndOnlyVisibleFoldersEntered)
{
    drive.write(QStringLiteral("Show/.hidden.jpg"));
    drive.write(QStringLiteral("Show/.Secret/s.jpg"));
    drive.write(QStringLiteral("Show/ro.jpg"));
    ::chmod(QFile::encodeName(drive.host(QStringLiteral("Show/ro.jpg"))).constData(), 0444);
    ::mkfifo(QFile::encodeName(drive.host(QStringLiteral("Show/pipe.gif"))).constData(), 0644);
    drive.write(QStringLiteral("Show/album.jpg/inside.gif")); // a folder with a picture's name
    ::symlink("ro.jpg", QFile::encodeName(drive.host(QStringLiteral("Show/link.bmp"))).constData());
    ::symlink("nowhere",
              QFile::encodeName(drive.host(QStringLiteral("Show/gone.bmp"))).constData());

    EXPECT_EQ(scan(QStringLiteral("D:\\Show")),
              (Lines{"D:\\Show\\link.bmp", "D:\\Show\\ro.jpg", "D:\\Show\\album.jpg\\inside.gif"}));
    EXPECT_EQ(folderList(), (Lines{"D:\\Show\\", "D:\\Show\\album.jpg\\"}));
}

TEST_F(ScanTest, ALongerEarlierFolderListLeavesNoTrailingLines)
{
    drive.write(QStringLiteral("Old/old.jpg"));
    {
        QFile stale(folderListHost());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        for (int i = 0; i < 50; ++i)
            stale.write("D:\\Old\\\r\n");
    }
    makeShow();
    EXPECT_EQ(scan(QStringLiteral("D:\\Show\\Greys")), Lines{"D:\\Show\\Greys\\g1.tiff"});
    EXPECT_EQ(folderList(), Lines{"D:\\Show\\Greys\\"});
}

TEST_F(ScanTest, ATreeBeyondTwoThousandFoldersIsScannedWhole)
{
    // 2002 first-level folders: more names than 2001 slots, and the third
    // pass needs more than 4000 records.
    constexpr int kFolders = 2002;
    drive.mkdir(QStringLiteral("Big"));
    for (int i = 0; i < kFolders; ++i)
        ASSERT_TRUE(QDir(drive.host(QStringLiteral("Big")))
                        .mkdir(QStringLiteral("F%1").arg(i, 4, 10, QLatin1Char('0'))));
    drive.write(QStringLiteral("Big/F0000/first.jpg"));
    drive.write(QStringLiteral("Big/F2001/last.jpg"));
    drive.write(QStringLiteral("Big/F2001/Deep/Deeper/deep.gif"));

    EXPECT_EQ(scan(QStringLiteral("D:\\Big")),
              (Lines{"D:\\Big\\F0000\\first.jpg", "D:\\Big\\F2001\\last.jpg",
                     "D:\\Big\\F2001\\Deep\\Deeper\\deep.gif"}));
    const Lines lines = folderList();
    ASSERT_EQ(lines.size(), 1u + kFolders + 2u);
    EXPECT_EQ(lines[kFolders], "D:\\Big\\F2001\\");
    EXPECT_EQ(lines[kFolders + 1], "D:\\Big\\F2001\\Deep\\");
    EXPECT_EQ(lines[kFolders + 2], "D:\\Big\\F2001\\Deep\\Deeper\\");
    EXPECT_TRUE(RuntimeSpy::messages().isEmpty());
}

TEST_F(ScanTest, TheTreeIsReadBeforeTheChooserLoadsAndAFolderGoneByThenMovesNoFileList)
{
    makeShow();
    // The chooser (and so the show window) loads once the tree has been
    // read; the last folder of the list is gone by the time the file list
    // would be left on it.
    onShowWindowLoad([this] { QDir(drive.host(QStringLiteral("Show/Bays"))).removeRecursively(); });
    ASSERT_EQ(platform::Forms::find(QStringLiteral("mychoice")), nullptr);

    EXPECT_EQ(scan(QStringLiteral("D:\\Show")),
              (Lines{"D:\\Show\\intro.jpg", "D:\\Show\\Bays\\b1.JPG", "D:\\Show\\Bays\\b2.gif",
                     "D:\\Show\\Greys\\g1.tiff", "D:\\Show\\Bays\\Foals\\f1.bmp"}));
    EXPECT_EQ(showWindowLoads(), 1);
    EXPECT_EQ(folderList().size(), 4u);
    EXPECT_EQ(platform::form<collection::Mychoice>().File1->path(),
              QString::fromLatin1(collection::Mychoice::kDefaultFolder));
}

TEST_F(ScanTest, AnUnreadableFolderCountsAsEmpty)
{
    runUnprivileged({driveC.hostRoot(), drive.hostRoot()}, [&] {
        drive.write(QStringLiteral("Show/Locked/Inner/x.jpg"));
        drive.write(QStringLiteral("Show/Open/o.jpg"));
        const QByteArray locked = QFile::encodeName(drive.host(QStringLiteral("Show/Locked")));
        ASSERT_EQ(::chmod(locked.constData(), 0), 0);
        const Lines pictures = scan(QStringLiteral("D:\\Show"));
        ::chmod(locked.constData(), 0755);
        EXPECT_EQ(pictures, Lines{"D:\\Show\\Open\\o.jpg"});
        EXPECT_EQ(folderList(), (Lines{"D:\\Show\\", "D:\\Show\\Locked\\", "D:\\Show\\Open\\"}));
    });
}

TEST_F(ScanTest, NamesTheFolderListCannotHoldAreLeftOut)
{
    drive.write(QStringLiteral("Show/Bad\nName/x.jpg"));
    drive.write(QStringLiteral("Show/Carriage\rReturn/y.jpg"));
    // TempDrive takes "\\" for a separator: this folder is made by hand.
    const QByteArray backslash =
        QFile::encodeName(drive.hostRoot() + QStringLiteral("/Show/Back\\slash"));
    ASSERT_EQ(::mkdir(backslash.constData(), 0755), 0);
    (void)QFile(QFile::decodeName(backslash) + QStringLiteral("/z.jpg")).open(QIODevice::WriteOnly);
    drive.write(QStringLiteral("Show/line\nbreak.jpg"));
    drive.write(QStringLiteral("Show/Good/g.jpg"));
    EXPECT_EQ(scan(QStringLiteral("D:\\Show")), Lines{"D:\\Show\\Good\\g.jpg"});
    EXPECT_EQ(folderList(), (Lines{"D:\\Show\\", "D:\\Show\\Good\\"}));
}

TEST_F(ScanTest, UnicodeNamesGoThroughUnchanged)
{
    drive.write(QStringLiteral("Show/Ærø 馬/ÿ.jpg"));
    drive.write(QStringLiteral("Show/Ærø 馬/Ünter/😀 pony.GIF"));
    EXPECT_EQ(scan(QStringLiteral("D:\\Show")),
              (Lines{"D:\\Show\\Ærø 馬\\ÿ.jpg", "D:\\Show\\Ærø 馬\\Ünter\\😀 pony.GIF"}));
    EXPECT_EQ(folderList(),
              (Lines{"D:\\Show\\", "D:\\Show\\Ærø 馬\\", "D:\\Show\\Ærø 馬\\Ünter\\"}));
}

TEST_F(ScanTest, AFolderListThatCannotBeWrittenFailsTheScan)
{
    makeShow();
    ASSERT_TRUE(QDir().mkdir(folderListHost())); // C:\TEST.TXT is a folder
    QString root = QStringLiteral("D:\\Show");
    EXPECT_EQ(errorNumber([&] { Module1::ScanPictureFolders(root, files); }),
              platform::err::PathFileAccessError);
    EXPECT_EQ(files.listCount(), 0);
}

TEST_F(ScanTest, ReadsBackTheFolderListItWroteWhateverOtherSpellingsExist)
{
    makeShow();
    // On a disk that tells case apart, drive C may hold a test.txt beside
    // the folder list; it names a folder outside the tree.
    drive.write(QStringLiteral("Elsewhere/foreign.jpg"));
    const QByteArray foreign = "D:\\Elsewhere\\\r\n";
    {
        QFile other(driveC.host(QStringLiteral("test.txt")));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write(foreign);
        QFile list(folderListHost());
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(scan(QStringLiteral("D:\\Show")), kShowPictures);
    QFile other(driveC.host(QStringLiteral("test.txt")));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), foreign);
    other.close();
    other.remove();
}

TEST_F(ScanTest, EntriesComingAndGoingDuringTheScanLoseNoFolder)
{
    // Files appear and vanish in the root while it is scanned, as a camera
    // import or a sync tool would make them; the folders that stay are
    // listed by every scan.
    const QStringList folders = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                 QStringLiteral("D"), QStringLiteral("E")};
    for (const QString &folder : folders)
        drive.write(QStringLiteral("Show/") + folder + QStringLiteral("/p.jpg"));
    const QString churn = drive.host(QStringLiteral("Show"));
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; !stop; i = (i + 1) % 64) {
            QFile file(churn + QStringLiteral("/churn%1.jpg").arg(i));
            if (file.open(QIODevice::WriteOnly))
                file.close();
            QFile::remove(churn + QStringLiteral("/churn%1.jpg").arg((i + 32) % 64));
        }
    });
    Lines expected = {"D:\\Show\\"};
    for (const QString &folder : folders)
        expected.push_back("D:\\Show\\" + folder.toStdString() + "\\");
    for (int scanNumber = 0; scanNumber < 20; ++scanNumber) {
        (void)engine::scanPictureTree(QStringLiteral("D:\\Show"));
        EXPECT_EQ(folderList(), expected) << "scan " << scanNumber;
    }
    stop = true;
    writer.join();
}

} // namespace
