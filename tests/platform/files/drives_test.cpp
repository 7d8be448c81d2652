/*
 * Checks how Windows-style paths map onto host folders. Drive letters are read from environment
 * variables at each call, components are matched ignoring case with an exact spelling preferred,
 * and bad paths raise numbered run-time errors. EnvironmentVariable sets or removes a variable for
 * one scope and puts it back afterwards, and TempDrive maps a letter to a temporary host folder,
 * so tests don't leak drive mappings into each other. Further tests cover the default C and Z
 * mappings, the list of mapped letters, name ordering, which host names can be represented, and
 * joining a folder to a name.
 */
#include "platform/files/drives.h"
#include "platform/runtime/errors.h"
#include "support/error_number.h"
#include "support/temp_drive.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace {

using testing_support::errorNumber;

using testing_support::TempDrive;

// Sets (or, given nullopt, removes) an environment variable for the life of
// the object.
class EnvironmentVariable {
public:
    // Saves whether the variable was set as well as its value, because qgetenv gives an empty
    // array both for an unset variable and for one set to empty.
    EnvironmentVariable(const char *name, const std::optional<QString> &value)
        : m_name(name), m_hadValue(qEnvironmentVariableIsSet(name)), m_previous(qgetenv(name))
    {
        if (value)
            qputenv(name, value->toLocal8Bit());
        else
            qunsetenv(name);
    }
    // Restores the exact earlier state, so any qputenv or qunsetenv made on the same name during
    // the test is undone too.
    ~EnvironmentVariable()
    {
        if (m_hadValue)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }
    // Not copyable, since two copies would each restore the variable when destroyed.
    EnvironmentVariable(const EnvironmentVariable &) = delete;
    EnvironmentVariable &operator=(const EnvironmentVariable &) = delete;

private:
    // The pointer is kept, not the characters, so the name must outlive the object; every use here
    // passes a string literal.
    const char *m_name;
    bool m_hadValue;
    QByteArray m_previous;
};

// --- Resolving a Windows path to a host path -------------------------------

struct ResolveCase {
    const char *name;
    const char *windowsPath;
    const char *expected; // relative to the host folder of drive D
};

void PrintTo(const ResolveCase &c, std::ostream *os)
{
    *os << c.name << " (" << c.windowsPath << ")";
}

class ToHostPathTest : public ::testing::TestWithParam<ResolveCase> {
protected:
    void SetUp() override
    {
        // Creating three spellings of twin/abc needs a case-sensitive host file system; they let
        // the cases tell an exact match from a first-in-order match.
        drive.write(QStringLiteral("Show/Picture.JPG"));
        drive.mkdir(QStringLiteral("Show/Sub"));
        drive.write(QStringLiteral("twin/abc"));
        drive.write(QStringLiteral("twin/ABC"));
        drive.write(QStringLiteral("twin/aBC"));
        drive.mkdir(QStringLiteral(".hidden"));
        drive.write(QStringLiteral("äpfel/Straße.jpg"));
    }

    // An empty expected path stands for the drive's root folder itself.
    [[nodiscard]] QString hostOf(const QString &relative) const
    {
        return relative.isEmpty() ? drive.hostRoot() : drive.host(relative);
    }

    TempDrive drive{QLatin1Char('D')};
};

TEST_P(ToHostPathTest, ResolvesAsWindowsWould)
{
    const ResolveCase &c = GetParam();
    EXPECT_EQ(platform::toHostPath(QString::fromUtf8(c.windowsPath)),
              hostOf(QString::fromUtf8(c.expected)));
}

// With no name generator, gtest numbers these cases, so their names may hold spaces and are only
// printed through PrintTo. Worked example: D:\twin\Abc has no exact entry; in compareNames order
// ABC comes before aBC and abc, so ABC is chosen. Names that match nothing keep the caller's
// spelling, and ß is not matched to SS, so STRASSE stays as written.
INSTANTIATE_TEST_SUITE_P(
    Drives, ToHostPathTest,
    ::testing::Values(
        ResolveCase{"exact", "D:\\Show\\Picture.JPG", "Show/Picture.JPG"},
        ResolveCase{"other case", "d:\\SHOW\\picture.jpg", "Show/Picture.JPG"},
        ResolveCase{"forward and doubled separators", "D:/show//sub\\\\", "Show/Sub"},
        ResolveCase{"dot components", "D:\\Show\\.\\Sub\\..\\picture.jpg", "Show/Picture.JPG"},
        ResolveCase{"dot-dot stops at the root", "D:\\..\\..\\Show\\..\\..\\show", "Show"},
        ResolveCase{"drive relative", "D:show\\sub", "Show/Sub"}, ResolveCase{"root", "D:\\", ""},
        ResolveCase{"bare drive", "d:", ""},
        ResolveCase{"new file keeps its spelling", "D:\\show\\New File.JPG", "Show/New File.JPG"},
        ResolveCase{"missing folders keep their spelling", "D:\\SHOW\\Missing\\Deeper\\x.TXT",
                    "Show/Missing/Deeper/x.TXT"},
        ResolveCase{"exact spelling wins over another case", "D:\\twin\\abc", "twin/abc"},
        ResolveCase{"exact upper-case spelling wins", "D:\\TWIN\\ABC", "twin/ABC"},
        ResolveCase{"no exact spelling: first in listing order", "D:\\twin\\Abc", "twin/ABC"},
        ResolveCase{"hidden entries are matched exactly only", "D:\\.HIDDEN\\x", ".HIDDEN/x"},
        ResolveCase{"hidden entry by its exact name", "D:\\.hidden\\x", ".hidden/x"},
        ResolveCase{"non-ASCII names ignore case", "D:\\ÄPFEL\\STRASSE.JPG", "äpfel/STRASSE.JPG"},
        ResolveCase{"non-ASCII exact", "D:\\Äpfel\\straße.jpg", "äpfel/Straße.jpg"}));

struct PathErrorCase {
    const char *name;
    const char *windowsPath;
    int error;
};

void PrintTo(const PathErrorCase &c, std::ostream *os)
{
    *os << c.name;
}

class ToHostPathErrorTest : public ::testing::TestWithParam<PathErrorCase> {
protected:
    // Each test of this fixture runs with drive Q unmapped; the earlier state returns when the
    // fixture is destroyed.
    EnvironmentVariable unmapped{"MARLENBY_DRIVE_Q", std::nullopt};
};

TEST_P(ToHostPathErrorTest, RaisesItsError)
{
    const PathErrorCase &c = GetParam();
    EXPECT_EQ(errorNumber([&] { (void)platform::toHostPath(QString::fromUtf8(c.windowsPath)); }),
              c.error);
}

// In errorText's table, 68 is Device unavailable and 52 is Bad file name or number. An unmapped
// letter gives 68. A missing or non-letter drive, a share path, an empty path or a control
// character in a name gives 52. The control-character cases use C, which is mapped by default, so
// the error comes from the name itself.
INSTANTIATE_TEST_SUITE_P(
    Drives, ToHostPathErrorTest,
    ::testing::Values(PathErrorCase{"unmapped drive", "Q:\\pictures", 68},
                      PathErrorCase{"unmapped drive in lower case", "q:", 68},
                      PathErrorCase{"no drive", "pictures\\a.jpg", 52},
                      PathErrorCase{"rooted without drive", "\\pictures", 52},
                      PathErrorCase{"empty", "", 52},
                      PathErrorCase{"network share", "\\\\server\\share\\a", 52},
                      PathErrorCase{"digit for a drive", "1:\\a", 52},
                      PathErrorCase{"tab in a name", "C:\\a\tb", 52},
                      PathErrorCase{"line feed in a name", "C:\\line\nbreak", 52}));

// --- Drive mapping -----------------------------------------------------------

TEST(DriveRootTest, FollowsTheVariableOfItsLetterInEitherCase)
{
    TempDrive drive(QLatin1Char('D'));
    EXPECT_EQ(platform::driveRoot(QLatin1Char('D')), drive.hostRoot());
    EXPECT_EQ(platform::driveRoot(QLatin1Char('d')), drive.hostRoot());
}

TEST(DriveRootTest, ReadsTheEnvironmentAtEachCall)
{
    // The trailing slash of /first/ is dropped from the root.
    EnvironmentVariable variable("MARLENBY_DRIVE_R", QStringLiteral("/first/"));
    EXPECT_EQ(platform::driveRoot(QLatin1Char('R')), QStringLiteral("/first"));
    // Changed directly, not through the guard; the guard's destructor still puts back the value it
    // saved.
    qputenv("MARLENBY_DRIVE_R", "/second");
    EXPECT_EQ(platform::driveRoot(QLatin1Char('R')), QStringLiteral("/second"));
    EXPECT_EQ(platform::toHostPath(QStringLiteral("R:\\a")), QStringLiteral("/second/a"));
    qunsetenv("MARLENBY_DRIVE_R");
    // Once the variable is gone, R is not mapped at all.
    EXPECT_EQ(platform::driveRoot(QLatin1Char('R')), std::nullopt);
}

TEST(DriveRootTest, DriveCDefaultsToTheUserDataFolder)
{
    // With no C variable, the root follows XDG_DATA_HOME when it is set, and otherwise falls back
    // to .local/share under HOME.
    EnvironmentVariable noVariable("MARLENBY_DRIVE_C", std::nullopt);
    {
        // Scoped so that it is restored before the HOME fallback below is tried.
        EnvironmentVariable dataHome("XDG_DATA_HOME", QStringLiteral("/data/home"));
        EXPECT_EQ(platform::driveRoot(QLatin1Char('C')),
                  QStringLiteral("/data/home/marlenby/drive_c"));
    }
    EnvironmentVariable noDataHome("XDG_DATA_HOME", std::nullopt);
    EnvironmentVariable home("HOME", QStringLiteral("/home/someone"));
    EXPECT_EQ(platform::driveRoot(QLatin1Char('c')),
              QStringLiteral("/home/someone/.local/share/marlenby/drive_c"));
}

TEST(DriveRootTest, DriveZIsTheHostRootUnlessMappedElsewhere)
{
    {
        EnvironmentVariable noVariable("MARLENBY_DRIVE_Z", std::nullopt);
        EXPECT_EQ(platform::driveRoot(QLatin1Char('Z')), QStringLiteral("/"));
        // The .. after tmp leads back to the root, giving /nonexistent-z-test whether or not such
        // a file exists.
        EXPECT_EQ(platform::toHostPath(QStringLiteral("Z:\\tmp\\..\\nonexistent-z-test")),
                  QStringLiteral("/nonexistent-z-test"));
    }
    EnvironmentVariable variable("MARLENBY_DRIVE_Z", QStringLiteral("/elsewhere"));
    EXPECT_EQ(platform::driveRoot(QLatin1Char('Z')), QStringLiteral("/elsewhere"));
}

TEST(DriveRootTest, OtherLettersAreNotReady)
{
    EnvironmentVariable unmapped("MARLENBY_DRIVE_Q", std::nullopt);
    EXPECT_EQ(platform::driveRoot(QLatin1Char('Q')), std::nullopt);
    EXPECT_EQ(platform::driveRoot(QLatin1Char('1')), std::nullopt);
}

TEST(MappedDrivesTest, ListsMappedLettersInOrder)
{
    // F is mapped before D, so a list kept merely in creation order would fail the sort check; C
    // and Z come from their defaults.
    TempDrive f(QLatin1Char('F'));
    TempDrive d(QLatin1Char('D'));
    EnvironmentVariable unmapped("MARLENBY_DRIVE_Q", std::nullopt);
    const QList<QChar> letters = platform::mappedDrives();
    EXPECT_TRUE(std::is_sorted(letters.begin(), letters.end()));
    for (const char mapped : {'C', 'D', 'F', 'Z'})
        EXPECT_TRUE(letters.contains(QLatin1Char(mapped))) << mapped;
    EXPECT_FALSE(letters.contains(QLatin1Char('Q')));
}

// --- The order of listings ------------------------------------------------------

struct OrderCase {
    const char *first;
    const char *second;
};

void PrintTo(const OrderCase &c, std::ostream *os)
{
    *os << '"' << c.first << "\" before \"" << c.second << '"';
}

class CompareNamesTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(CompareNamesTest, OrdersIgnoringCaseThenByExactName)
{
    const QString first = QString::fromUtf8(GetParam().first);
    const QString second = QString::fromUtf8(GetParam().second);
    EXPECT_LT(platform::compareNames(first, second), 0);
    EXPECT_GT(platform::compareNames(second, first), 0);
    EXPECT_EQ(platform::compareNames(first, first), 0);
}

// Case is compared first and exact spelling only breaks ties. So ab sorts before ABC as the
// shorter name, Abc before abd because c precedes d, and ABC before abc because A is code point 65
// and a is 97. Digits compare as characters, so 10.jpg precedes 9.jpg. Each pair is also checked
// in reverse and against itself.
INSTANTIATE_TEST_SUITE_P(Drives, CompareNamesTest,
                         ::testing::Values(OrderCase{"apple", "Banana"},
                                           OrderCase{"Apple", "banana"}, OrderCase{"ABC", "abc"},
                                           OrderCase{"aBc", "abC"}, OrderCase{"ab", "ABC"},
                                           OrderCase{"Abc", "abd"}, OrderCase{"10.jpg", "9.jpg"},
                                           OrderCase{"zebra", "Ärger"},
                                           OrderCase{"Éclair", "éclair"},
                                           OrderCase{"éclair", "ÉCLAIRS"}));

// --- Names and joining ---------------------------------------------------------

struct NameCase {
    // Only labels the case for PrintTo; hostName is the string isRepresentableName sees.
    const char *name;
    const char *hostName;
    bool representable;
};

void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << c.name;
}

class RepresentableNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(RepresentableNameTest, RejectsBackslashAndControlCharacters)
{
    EXPECT_EQ(platform::isRepresentableName(QString::fromUtf8(GetParam().hostName)),
              GetParam().representable);
}

// A backslash would read as a separator in a Windows path, and line feed, carriage return, tab and
// escape are all refused as control characters.
INSTANTIATE_TEST_SUITE_P(
    Drives, RepresentableNameTest,
    ::testing::Values(NameCase{"plain", "a.jpg", true},
                      NameCase{"spaces and punctuation", "my pic (2)!.jpg", true},
                      NameCase{"non-ASCII", "Straße ☃.jpg", true},
                      NameCase{"backslash", "a\\b.jpg", false},
                      NameCase{"line feed", "a\nb", false},
                      NameCase{"carriage return", "a\r", false}, NameCase{"tab", "\ta", false},
                      NameCase{"escape", "a\x1b", false}));

struct JoinCase {
    const char *folder;
    const char *name;
    const char *expected;
};

void PrintTo(const JoinCase &c, std::ostream *os)
{
    *os << '"' << c.folder << "\" + \"" << c.name << '"';
}

class JoinPathTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinPathTest, PutsOneBackslashBetween)
{
    const JoinCase &c = GetParam();
    EXPECT_EQ(platform::joinPath(QString::fromUtf8(c.folder), QString::fromUtf8(c.name)),
              QString::fromUtf8(c.expected));
}

// A separator already ending the folder is kept, even a forward slash. A leading backslash on the
// name is dropped, and an empty folder leaves the name alone.
INSTANTIATE_TEST_SUITE_P(Drives, JoinPathTest,
                         ::testing::Values(JoinCase{"D:\\Show", "a.jpg", "D:\\Show\\a.jpg"},
                                           JoinCase{"D:\\Show\\", "a.jpg", "D:\\Show\\a.jpg"},
                                           JoinCase{"D:\\", "a.jpg", "D:\\a.jpg"},
                                           JoinCase{"D:\\Show", "\\a.jpg", "D:\\Show\\a.jpg"},
                                           JoinCase{"D:/Show/", "a.jpg", "D:/Show/a.jpg"},
                                           JoinCase{"", "a.jpg", "a.jpg"}));

} // namespace
