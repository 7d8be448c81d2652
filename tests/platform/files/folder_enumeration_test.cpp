/*
 * Checks the folder operations built on drive mapping. listFolder returns visible entries with
 * their attributes in compareNames order, listFolderNames splits a listing into folders and wanted
 * files, dir and dirNext step through entries matching a wildcard pattern, and getAttr reports one
 * path's attributes or raises an error. The fixture fills D:\Show with entries that a listing must
 * skip. SetUp and TearDown both reset the enumeration state that dir leaves for dirNext, so no
 * test continues another's enumeration. Failures are compared by error number through errorNumber.
 */
#include "platform/files/drives.h"
#include "platform/files/folder_enumeration.h"
#include "platform/runtime/errors.h"
#include "support/error_number.h"
#include "support/temp_drive.h"
#include "support/unprivileged.h"

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

// Defined in FolderEntry's own namespace so that gtest finds it by argument-dependent lookup when
// it prints mismatched vectors of entries.
void PrintTo(const FolderEntry &entry, std::ostream *os)
{
    *os << '{' << entry.name.toStdString() << ", " << entry.attributes << '}';
}

} // namespace platform

namespace {

using testing_support::runUnprivileged;

using testing_support::errorNumber;
using testing_support::utf8;

using platform::FolderEntry;
using testing_support::TempDrive;
namespace attr = platform::attr;

using Names = std::vector<std::string>;

// A show folder holding what a user's folder may hold besides pictures:
// hidden entries, links, names Windows cannot spell, a pipe.
//
//   D:\top.txt
//   D:\Show\a.jpg  B.JPG  c.png (read-only)  Sub\  LinkToSub -> Sub
//   D:\Show\.hidden.jpg  .HiddenDir\  dangling -> nowhere  pipe
//   D:\Show\"line<LF>break.jpg"  "back\slash.jpg"  "bad<FF>.jpg"
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears any dir enumeration left by an earlier test;
        // DirNextWithoutAnEnumerationIsAnInvalidCall depends on this.
        platform::resetFolderEnumerationForTesting();
        drive.write(QStringLiteral("top.txt"));
        drive.write(QStringLiteral("Show/a.jpg"));
        drive.write(QStringLiteral("Show/B.JPG"));
        drive.write(QStringLiteral("Show/c.png"));
        // Mode 0444 removes every write bit, which the listing reports as ReadOnly on c.png.
        ASSERT_EQ(::chmod(hostBytes("Show/c.png").constData(), 0444), 0);
        drive.mkdir(QStringLiteral("Show/Sub"));
        drive.write(QStringLiteral("Show/.hidden.jpg"));
        drive.mkdir(QStringLiteral("Show/.HiddenDir"));
        drive.write(QStringLiteral("Show/line\nbreak.jpg"));
        // The link target is relative, so LinkToSub resolves to the Sub folder beside it, while
        // dangling points at a name that does not exist.
        ASSERT_EQ(::symlink("Sub", hostBytes("Show/LinkToSub").constData()), 0);
        ASSERT_EQ(::symlink("nowhere", hostBytes("Show/dangling").constData()), 0);
        ASSERT_EQ(::mkfifo(hostBytes("Show/pipe").constData(), 0644), 0);
        // createRaw writes host bytes directly, so the backslash is part of one file name and not
        // a separator.
        createRaw("/back\\slash.jpg");
        // A name that is not UTF-8 cannot be named again through a path.
        createRaw(BadName);
    }

    void TearDown() override
    {
        platform::resetFolderEnumerationForTesting();
        // The temporary folder cannot remove what it cannot name.
        ::unlink((hostBytes("Show") + BadName).constData());
    }

    // Creates an empty file in D:\Show under a name given as host bytes.
    void createRaw(const char *name) const
    {
        // The name begins with a slash because it is appended straight to the host path of Show.
        FILE *file = std::fopen((hostBytes("Show") + name).constData(), "w");
        ASSERT_NE(file, nullptr) << name;
        std::fclose(file);
    }

    static constexpr const char *BadName = "/bad\xff.jpg";

    [[nodiscard]] QByteArray hostBytes(const char *relative) const
    {
        // QFile::encodeName turns the host path into the local 8-bit file-name bytes that the
        // POSIX calls in SetUp take.
        return QFile::encodeName(drive.host(QString::fromUtf8(relative)));
    }

    TempDrive drive{QLatin1Char('D')};
};

// --- listFolder ----------------------------------------------------------------

TEST_F(FolderTest, ListsVisibleEntriesSortedWithTheirAttributes)
{
    // Everything else in Show is left out: hidden dot names, the dangling link, the pipe, and the
    // names with a line feed, a backslash or bytes that are not UTF-8. The link to a folder counts
    // as a folder, and case is ignored in the order, so B.JPG falls between a.jpg and c.png.
    const std::vector<FolderEntry> expected{
        {QStringLiteral("a.jpg"), attr::Archive},
        {QStringLiteral("B.JPG"), attr::Archive},
        {QStringLiteral("c.png"), attr::Archive | attr::ReadOnly},
        {QStringLiteral("LinkToSub"), attr::Directory},
        {QStringLiteral("Sub"), attr::Directory},
    };
    EXPECT_EQ(platform::listFolder(QStringLiteral("D:\\Show")), expected);
    // A lower-case drive, an upper-case folder and a trailing backslash give the same listing.
    EXPECT_EQ(platform::listFolder(QStringLiteral("d:\\SHOW\\")), expected);
}

TEST_F(FolderTest, KindOnlyListingTellsFoldersFromFilesWithoutReadOnly)
{
    // Without each entry's full detail, c.png loses its ReadOnly bit; only Directory and Archive
    // are told apart.
    const std::vector<FolderEntry> expected{
        {QStringLiteral("a.jpg"), attr::Archive}, {QStringLiteral("B.JPG"), attr::Archive},
        {QStringLiteral("c.png"), attr::Archive}, {QStringLiteral("LinkToSub"), attr::Directory},
        {QStringLiteral("Sub"), attr::Directory},
    };
    EXPECT_EQ(platform::listFolder(QStringLiteral("D:\\Show"), platform::EntryDetail::KindOnly),
              expected);
}

TEST_F(FolderTest, ListsADriveRootAndAnEmptyFolder)
{
    const std::vector<FolderEntry> root{{QStringLiteral("Show"), attr::Directory},
                                        {QStringLiteral("top.txt"), attr::Archive}};
    // Unlike dir, listFolder gives no . and .. entries, so an empty folder lists as an empty
    // vector.
    EXPECT_EQ(platform::listFolder(QStringLiteral("D:\\")), root);
    EXPECT_TRUE(platform::listFolder(QStringLiteral("D:\\Show\\Sub")).empty());
}

TEST(FolderOrderTest, IgnoresCaseAndBreaksTiesByExactName)
{
    TempDrive drive(QLatin1Char('D'));
    for (const char *name : {"b.jpg", "a.JPG", "B.jpg", "A.jpg", "Ärger.jpg", "10.jpg", "9.jpg"})
        drive.write(QStringLiteral("Order/") + QString::fromUtf8(name));
    QStringList names;
    for (const FolderEntry &entry : platform::listFolder(QStringLiteral("D:\\Order")))
        names.append(entry.name);
    // A.jpg and a.JPG tie when case is ignored; exact comparison then puts A (65) before a (97).
    // The same rule puts B.jpg before b.jpg.
    EXPECT_EQ(utf8(names),
              (Names{"10.jpg", "9.jpg", "A.jpg", "a.JPG", "B.jpg", "b.jpg", "Ärger.jpg"}));
}

// Listings sort large folders by a short key of each name; the order must be
// compareNames()'s for every kind of name: long names alike in their first
// sixteen characters, case variants, characters between "Z" and "a", names
// that begin others, and non-ASCII characters before and after the sixteenth.
TEST(FolderOrderTest, LargeFoldersComeInCompareNamesOrder)
{
    TempDrive drive(QLatin1Char('D'));
    QStringList written;
    // Thirteen stems times seven endings give at most 91 names; removeDuplicates drops any repeats
    // before they are written.
    const QStringList stems = {QStringLiteral("holiday pictures 2024 - "),
                               QStringLiteral("Holiday Pictures 2024 - "),
                               QStringLiteral("holiday_pictures"),
                               QStringLiteral("holiday[pictures"),
                               QStringLiteral("holiday"),
                               QStringLiteral("HOLIDAY pictures 2024 \u00e9t\u00e9 "),
                               QStringLiteral("\u00c4rger"),
                               QStringLiteral("\u00e4rger"),
                               QStringLiteral("a"),
                               QStringLiteral("A"),
                               QStringLiteral("Z"),
                               QStringLiteral("_"),
                               QStringLiteral("`")};
    for (const QString &stem : stems) {
        for (const char *ending : {"", "1", "10", "2", "b", "B", "\u00e9"})
            written.append(stem + QString::fromUtf8(ending));
    }
    written.removeDuplicates();
    for (const QString &name : written)
        drive.write(QStringLiteral("Order/") + name);

    // The expected order comes from sorting with compareNames itself, so the test checks agreement
    // with it rather than a fixed list.
    QStringList expected = written;
    std::sort(expected.begin(), expected.end(),
              [](const QString &a, const QString &b) { return platform::compareNames(a, b) < 0; });
    QStringList listed;
    for (const FolderEntry &entry : platform::listFolder(QStringLiteral("D:\\Order")))
        listed.append(entry.name);
    EXPECT_EQ(utf8(listed), utf8(expected));
}

// --- listFolderNames ------------------------------------------------------------

bool endsInJpg(QStringView name)
{
    return name.endsWith(u".jpg", Qt::CaseInsensitive);
}

// The names of a tree walk are what listFolder() lists, folders and wanted
// files apart, whatever the names hold.
TEST_F(FolderTest, ListFolderNamesKeepsTheListingsFoldersAndTheWantedFiles)
{
    drive.write(QStringLiteral("Show/\u00c9t\u00e9 \u00e0 la plage.jpg"));
    drive.write(QStringLiteral("Show/\u00e4rger.png"));
    drive.write(QStringLiteral("Show/a picture with a name longer than sixteen.JPG"));
    drive.mkdir(QStringLiteral("Show/\u00c4pfel"));
    drive.mkdir(QStringLiteral("Show/sub"));

    std::vector<QString> folders;
    std::vector<QString> files;
    for (const FolderEntry &entry :
         platform::listFolder(QStringLiteral("D:\\Show"), platform::EntryDetail::KindOnly)) {
        // KindOnly attributes are exactly Directory or Archive, so equality tells folders from
        // files here.
        if (entry.attributes == attr::Directory)
            folders.push_back(entry.name);
        else if (endsInJpg(entry.name))
            files.push_back(entry.name);
    }
    // Four files match: a.jpg, B.JPG and the two names added above that end in .jpg or .JPG. The
    // listing already leaves out the hidden and line-feed names, and ärger.png does not end in
    // .jpg. Asserting the count keeps the comparisons below from passing on empty lists.
    ASSERT_EQ(files.size(), 4u);
    const platform::FolderNames names =
        platform::listFolderNames(QStringLiteral("D:\\Show"), &endsInJpg);
    EXPECT_EQ(names.folders, folders);
    EXPECT_EQ(names.files, files);

    // Written after a prefix, the files keep their names' order.
    const QString prefix = QStringLiteral("D:\\Show\\");
    std::vector<QString> paths;
    for (const QString &file : files)
        paths.push_back(prefix + file);
    // With a prefix, each file comes back as the prefix followed by its name, in the same order.
    EXPECT_EQ(platform::listFolderNames(QStringLiteral("D:\\Show"), &endsInJpg, prefix).files,
              paths);
}

TEST_F(FolderTest, ListFolderNamesOfAMissingFolderIsPathNotFound)
{
    EXPECT_EQ(errorNumber([] {
                  (void)platform::listFolderNames(QStringLiteral("D:\\Nowhere"), &endsInJpg);
              }),
              platform::err::PathNotFound);
}

TEST_F(FolderTest, ListingAMissingFolderIsPathNotFound)
{
    // 76 is Path not found; a path naming a file instead of a folder raises the same error.
    EXPECT_EQ(errorNumber([] { (void)platform::listFolder(QStringLiteral("D:\\Missing")); }), 76);
    EXPECT_EQ(errorNumber([] { (void)platform::listFolder(QStringLiteral("D:\\top.txt")); }), 76);
}

TEST_F(FolderTest, AnUnreadableFolderIsPermissionDenied)
{
    // Runs inside runUnprivileged because a privileged process may still read a folder whose mode
    // is 0.
    runUnprivileged({drive.hostRoot()}, [&] {
        drive.mkdir(QStringLiteral("Locked"));
        ASSERT_EQ(::chmod(hostBytes("Locked").constData(), 0), 0);
        // 70 is Permission denied, raised by both listFolder and dir.
        EXPECT_EQ(errorNumber([] { (void)platform::listFolder(QStringLiteral("D:\\Locked")); }),
                  70);
        EXPECT_EQ(errorNumber([] { (void)platform::dir(QStringLiteral("D:\\Locked\\"), 0); }), 70);
        ::chmod(hostBytes("Locked").constData(), 0755);
    });
}

// A listing must not leave a stale view of the folder behind. A file written after it still
// resolves ignoring case, and older entries still resolve, B.JPG by its exact spelling.
TEST_F(FolderTest, ResolutionAfterAListingStillSeesTheDisk)
{
    (void)platform::listFolder(QStringLiteral("D:\\Show"));
    drive.write(QStringLiteral("Show/Added Later.jpg"));
    EXPECT_EQ(platform::toHostPath(QStringLiteral("D:\\Show\\added later.JPG")),
              drive.host(QStringLiteral("Show/Added Later.jpg")));
    EXPECT_EQ(platform::toHostPath(QStringLiteral("D:\\Show\\A.JPG")),
              drive.host(QStringLiteral("Show/a.jpg")));
    EXPECT_EQ(platform::toHostPath(QStringLiteral("D:\\Show\\B.JPG")),
              drive.host(QStringLiteral("Show/B.JPG")));
}

// --- dir / dirNext ---------------------------------------------------------------

// Every name of an enumeration, up to its end.
[[nodiscard]] QStringList enumerate(const QString &pattern, int mask)
{
    QStringList names;
    // dir starts a new enumeration and returns its first name; dirNext gives the rest, and an
    // empty string marks the end.
    for (QString name = platform::dir(pattern, mask); !name.isEmpty(); name = platform::dirNext()) {
        names.append(name);
        if (names.size() > 100)
            break; // an enumeration that never ends
    }
    return names;
}

struct DirCase {
    const char *name;
    const char *pattern;
    int mask;
    Names expected;
};

void PrintTo(const DirCase &c, std::ostream *os)
{
    *os << c.name << " (" << c.pattern << ", mask " << c.mask << ")";
}

class DirTest : public FolderTest, public ::testing::WithParamInterface<DirCase> {};

TEST_P(DirTest, EnumeratesMatchingEntries)
{
    const DirCase &c = GetParam();
    EXPECT_EQ(utf8(enumerate(QString::fromUtf8(c.pattern), c.mask)), c.expected);
}

// Shorthand for the mask bit that adds folders; in a non-root folder it also adds . and ..
constexpr int Folders = attr::Directory;
const Names AllOfShow{".", "..", "a.jpg", "B.JPG", "c.png", "LinkToSub", "Sub"};

// Mask 0 returns files only. The folder bit adds folders and the dot entries, but only where they
// match the pattern, and the hidden and system bits still show neither hidden names nor the pipe.
// A single name is matched ignoring case, but a folder, LinkToSub included, needs the folder bit
// to be found, and even a hidden file named exactly is not returned. A pattern ending in a
// separator or naming only the drive lists every entry the mask allows, and a drive root has no
// dot entries.
INSTANTIATE_TEST_SUITE_P(
    Folder, DirTest,
    ::testing::Values(
        DirCase{"files of a folder", "D:\\Show\\", 0, {"a.jpg", "B.JPG", "c.png"}},
        DirCase{"files and folders", "D:\\Show\\", Folders, AllOfShow},
        DirCase{"hidden and system bits reveal nothing", "D:\\Show\\",
                Folders | attr::Hidden | attr::System, AllOfShow},
        DirCase{"star", "D:\\Show\\*", Folders, AllOfShow},
        DirCase{"star dot star is every name", "D:\\Show\\*.*", 0, {"a.jpg", "B.JPG", "c.png"}},
        DirCase{"extension ignores case", "d:\\show\\*.JPG", 0, {"a.jpg", "B.JPG"}},
        DirCase{
            "dot entries must match the pattern", "D:\\Show\\*.jpg", Folders, {"a.jpg", "B.JPG"}},
        DirCase{"question mark is one character", "D:\\Show\\?.PNG", 0, {"c.png"}},
        DirCase{"question mark needs a character", "D:\\Show\\??.png", 0, {}},
        DirCase{"star in the middle", "D:\\Show\\*u*", Folders, {"LinkToSub", "Sub"}},
        DirCase{"no match", "D:\\Show\\*.gif", Folders, {}},
        DirCase{"a name ignores case", "D:\\Show\\A.JPG", 0, {"a.jpg"}},
        DirCase{"a folder by name without the folder bit", "D:\\Show\\sub", 0, {}},
        DirCase{"a folder by name with the folder bit", "D:\\Show\\sub", Folders, {"Sub"}},
        DirCase{"a link to a folder is a folder", "D:\\Show\\LinkToSub", 0, {}},
        DirCase{"a hidden file by name", "D:\\Show\\.hidden.jpg", Folders, {}},
        DirCase{
            "an empty folder has only its dot entries", "D:\\Show\\Sub\\", Folders, {".", ".."}},
        DirCase{"a drive root has no dot entries", "D:\\", Folders, {"Show", "top.txt"}},
        DirCase{"forward slashes", "D:/Show/*.png", 0, {"c.png"}},
        DirCase{"drive relative", "D:*.txt", 0, {"top.txt"}},
        DirCase{"bare drive", "D:", Folders, {"Show", "top.txt"}}));

TEST_F(FolderTest, DirNextAfterTheEndKeepsReturningEmpty)
{
    // Only c.png matches, so the first dirNext already reaches the end; later calls must keep
    // returning empty instead of raising an error.
    EXPECT_EQ(platform::dir(QStringLiteral("D:\\Show\\*.png"), 0), QStringLiteral("c.png"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(platform::dirNext(), QString()) << "call " << i;
}

TEST_F(FolderTest, DirNextWithoutAnEnumerationIsAnInvalidCall)
{
    // 5 is Invalid procedure call or argument; SetUp has reset the state, so no enumeration is
    // open.
    EXPECT_EQ(errorNumber([] { (void)platform::dirNext(); }), 5);
}

TEST_F(FolderTest, ANewEnumerationReplacesTheOld)
{
    EXPECT_EQ(platform::dir(QStringLiteral("D:\\Show\\*.jpg"), 0), QStringLiteral("a.jpg"));
    // The second dir replaces the first, so dirNext continues the *.txt enumeration, which holds
    // only top.txt, and never returns B.JPG.
    EXPECT_EQ(platform::dir(QStringLiteral("D:\\*.txt"), 0), QStringLiteral("top.txt"));
    EXPECT_EQ(platform::dirNext(), QString());
}

TEST_F(FolderTest, EnumeratingAMissingFolderIsPathNotFound)
{
    EXPECT_EQ(errorNumber([] { (void)platform::dir(QStringLiteral("D:\\Missing\\*.jpg"), 0); }),
              76);
    EXPECT_EQ(errorNumber([] { (void)platform::dir(QStringLiteral("D:\\Missing\\"), 16); }), 76);
}

TEST(FolderUnicodeTest, NonAsciiNamesComeBackAsOnDisk)
{
    TempDrive drive(QLatin1Char('D'));
    drive.write(QStringLiteral("Bilder/Ärger ☃.JPG"));
    drive.write(QStringLiteral("Bilder/éclair.jpg"));
    // The folder is named in another case and *.jpg matches .JPG, but names come back spelt as on
    // disk; the second pattern matches Ä against ä.
    EXPECT_EQ(utf8(enumerate(QStringLiteral("D:\\bilder\\*.jpg"), 0)),
              (Names{"Ärger ☃.JPG", "éclair.jpg"}));
    EXPECT_EQ(utf8(enumerate(QStringLiteral("D:\\BILDER\\ärger ☃.jpg"), 0)),
              (Names{"Ärger ☃.JPG"}));
}

// --- getAttr -----------------------------------------------------------------------

struct AttrCase {
    const char *name;
    const char *path;
    int expected; // the attributes, or the error number when negative
};

void PrintTo(const AttrCase &c, std::ostream *os)
{
    *os << c.name << " (" << c.path << ")";
}

class GetAttrTest : public FolderTest, public ::testing::WithParamInterface<AttrCase> {};

TEST_P(GetAttrTest, GivesTheAttributesOrRaises)
{
    const AttrCase &c = GetParam();
    const QString path = QString::fromUtf8(c.path);
    // A negative expectation is an error number with its sign flipped, checked through
    // errorNumber.
    if (c.expected >= 0)
        EXPECT_EQ(platform::getAttr(path), c.expected);
    else
        EXPECT_EQ(errorNumber([&] { (void)platform::getAttr(path); }), -c.expected);
}

// Names starting with a dot carry Hidden, the pipe is reported as System, and a link is followed
// to its target. 53 is File not found, raised both for a missing file and for a missing folder on
// the way, whereas listing a missing folder gives 76. 52 is Bad file name or number.
INSTANTIATE_TEST_SUITE_P(
    Folder, GetAttrTest,
    ::testing::Values(
        AttrCase{"folder", "D:\\Show", attr::Directory},
        AttrCase{"folder in another case", "d:\\SHOW\\sub\\", attr::Directory},
        AttrCase{"drive root", "D:\\", attr::Directory},
        AttrCase{"link to a folder", "D:\\Show\\LinkToSub", attr::Directory},
        AttrCase{"plain file", "D:\\Show\\A.jpg", attr::Archive},
        AttrCase{"read-only file", "D:\\Show\\c.png", attr::Archive | attr::ReadOnly},
        AttrCase{"hidden file", "D:\\Show\\.hidden.jpg", attr::Archive | attr::Hidden},
        AttrCase{"hidden folder", "D:\\Show\\.HiddenDir", attr::Directory | attr::Hidden},
        AttrCase{"pipe", "D:\\Show\\pipe", attr::System},
        AttrCase{"missing file", "D:\\Show\\missing.jpg", -53},
        AttrCase{"missing folder on the way", "D:\\Missing\\a.jpg", -53},
        AttrCase{"dangling link", "D:\\Show\\dangling", -53},
        AttrCase{"no drive letter", "Show\\a.jpg", -52}));

TEST(GetAttrUnmappedTest, AnUnmappedDriveIsUnavailable)
{
    // Saved and unset by hand for the three calls below, each of which must raise 68, Device
    // unavailable.
    const QByteArray previous = qgetenv("MARLENBY_DRIVE_Q");
    qunsetenv("MARLENBY_DRIVE_Q");
    EXPECT_EQ(errorNumber([] { (void)platform::getAttr(QStringLiteral("Q:\\a.jpg")); }), 68);
    EXPECT_EQ(errorNumber([] { (void)platform::listFolder(QStringLiteral("Q:\\")); }), 68);
    EXPECT_EQ(errorNumber([] { (void)platform::dir(QStringLiteral("Q:\\*.jpg"), 0); }), 68);
    if (!previous.isEmpty())
        qputenv("MARLENBY_DRIVE_Q", previous);
}

} // namespace
