#include "platform/files/text_files.h"
#include "platform/runtime/errors.h"
#include "support/error_number.h"
#include "support/temp_drive.h"
#include "support/unprivileged.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using testing_support::runUnprivileged;

using testing_support::errorNumber;
using testing_support::utf8;

using testing_support::TempDrive;

class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override { platform::closeAllFiles(); }
    void TearDown() override { platform::closeAllFiles(); }

    [[nodiscard]] QByteArray onDisk(const QString &relative) const
    {
        QFile file(drive.host(relative));
        if (!file.open(QIODevice::ReadOnly))
            return "<cannot open>";
        return file.readAll();
    }

    // Every line of a file, read as the program reads it.
    [[nodiscard]] static QStringList readAllLines(const QString &windowsPath)
    {
        platform::openForInput(7, windowsPath);
        QStringList lines;
        while (!platform::eof(7))
            lines.append(platform::lineInput(7));
        platform::closeAllFiles();
        return lines;
    }

    TempDrive drive{QLatin1Char('D')};
};

// --- Writing -----------------------------------------------------------------

TEST_F(TextFileTest, WritesUtf8LinesEndingInCrLf)
{
    platform::openForOutput(1, QStringLiteral("D:\\out.txt"));
    platform::printLine(1, QStringLiteral("first"));
    platform::printLine(1, QString());
    platform::printLine(1, QStringLiteral("Grüße ☃"));
    platform::closeAllFiles();
    EXPECT_EQ(onDisk(QStringLiteral("out.txt")), QByteArray("first\r\n\r\nGr\xC3\xBC\xC3\x9F"
                                                            "e \xE2\x98\x83\r\n"));
}

TEST_F(TextFileTest, EachLineReachesTheSystemBeforeTheFileIsClosed)
{
    platform::openForOutput(1, QStringLiteral("D:\\log.txt"));
    platform::printLine(1, QStringLiteral("one"));
    EXPECT_EQ(onDisk(QStringLiteral("log.txt")), QByteArray("one\r\n"));
    platform::printLine(1, QStringLiteral("two"));
    EXPECT_EQ(onDisk(QStringLiteral("log.txt")), QByteArray("one\r\ntwo\r\n"));
}

TEST_F(TextFileTest, OutputEmptiesAnExistingFile)
{
    drive.write(QStringLiteral("old.txt"), "old contents\r\n");
    platform::openForOutput(1, QStringLiteral("D:\\old.txt"));
    platform::closeAllFiles();
    EXPECT_EQ(onDisk(QStringLiteral("old.txt")), QByteArray());
}

TEST_F(TextFileTest, LinesRoundTripIncludingVeryLongAndNonAsciiOnes)
{
    const QStringList lines{QStringLiteral("plain"), QString(1'000'000, QLatin1Char('x')),
                            QString(), QStringLiteral("Ærø ☃ 𝄞 emoji 😀"),
                            QStringLiteral("  spaces kept  ")};
    platform::openForOutput(1, QStringLiteral("D:\\Bilder ☃\\..\\round trip.txt"));
    for (const QString &line : lines)
        platform::printLine(1, line);
    platform::closeAllFiles();
    EXPECT_EQ(utf8(readAllLines(QStringLiteral("D:\\ROUND TRIP.TXT"))), utf8(lines));
}

// --- Reading -----------------------------------------------------------------

struct ReadCase {
    const char *name;
    QByteArray contents;
    QStringList lines;
};

void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

class TextFileReadTest : public TextFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(TextFileReadTest, SplitsLinesAtAnyLineEnd)
{
    drive.write(QStringLiteral("in.txt"), GetParam().contents);
    EXPECT_EQ(utf8(readAllLines(QStringLiteral("D:\\in.txt"))), utf8(GetParam().lines));
}

INSTANTIATE_TEST_SUITE_P(
    TextFile, TextFileReadTest,
    ::testing::Values(ReadCase{"CR LF", "a\r\nb\r\n", {"a", "b"}},
                      ReadCase{"lone LF", "a\nb\n", {"a", "b"}},
                      ReadCase{"lone CR", "a\rb\r", {"a", "b"}},
                      ReadCase{"no final line end", "a\r\nlast", {"a", "last"}},
                      ReadCase{"blank lines", "\r\n\r\nx", {"", "", "x"}},
                      ReadCase{"LF after LF", "a\n\nb", {"a", "", "b"}},
                      ReadCase{"LF then CR LF then CR", "a\n\r\nb\rc", {"a", "", "b", "c"}},
                      ReadCase{"CR CR is two ends", "a\r\rb", {"a", "", "b"}},
                      ReadCase{"empty file", "", {}}, ReadCase{"only a line end", "\r\n", {""}},
                      ReadCase{"byte order mark skipped",
                               "\xEF\xBB\xBF"
                               "a\r\n",
                               {"a"}},
                      ReadCase{"UTF-8",
                               "Gr\xC3\xBC\xC3\x9F"
                               "e\r\n\xE2\x98\x83",
                               {QStringLiteral("Grüße"), QStringLiteral("☃")}},
                      ReadCase{"CR LF across the read chunk",
                               QByteArray(65535, 'x') + "\r\ny",
                               {QString(65535, QLatin1Char('x')), QStringLiteral("y")}},
                      ReadCase{"long last line without an end",
                               QByteArray(300'000, 'z'),
                               {QString(300'000, QLatin1Char('z'))}}));

TEST_F(TextFileTest, InvalidUtf8ReadsAsReplacementCharacters)
{
    drive.write(QStringLiteral("bad.txt"), "ab\xFF\xFE"
                                           "cd\r\n\xC3\r\nnext");
    const QStringList lines = readAllLines(QStringLiteral("D:\\bad.txt"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("ab"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("cd"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QChar::ReplacementCharacter));
    EXPECT_EQ(lines[1], QString(QChar::ReplacementCharacter));
    EXPECT_EQ(lines[2], QStringLiteral("next"));
}

TEST_F(TextFileTest, EofTurnsTrueAfterTheLastLine)
{
    drive.write(QStringLiteral("two.txt"), "one\r\ntwo\r\n");
    platform::openForInput(1, QStringLiteral("D:\\two.txt"));
    EXPECT_FALSE(platform::eof(1));
    EXPECT_EQ(platform::lineInput(1), QStringLiteral("one"));
    EXPECT_FALSE(platform::eof(1));
    EXPECT_EQ(platform::lineInput(1), QStringLiteral("two"));
    EXPECT_TRUE(platform::eof(1));
    EXPECT_EQ(errorNumber([] { (void)platform::lineInput(1); }), 62);
}

// --- Paths -------------------------------------------------------------------

TEST_F(TextFileTest, PathsIgnoreCaseLikeWindows)
{
    platform::openForOutput(1, QStringLiteral("D:\\TEST.TXT"));
    platform::printLine(1, QStringLiteral("written"));
    platform::closeAllFiles();
    EXPECT_EQ(utf8(readAllLines(QStringLiteral("d:\\test.txt"))), utf8({"written"}));

    platform::openForOutput(2, QStringLiteral("d:\\Test.txt"));
    platform::printLine(2, QStringLiteral("again"));
    platform::closeAllFiles();
    EXPECT_EQ(utf8(QDir(drive.hostRoot()).entryList(QDir::Files)), utf8({"TEST.TXT"}));
    EXPECT_EQ(onDisk(QStringLiteral("TEST.TXT")), QByteArray("again\r\n"));
}

TEST_F(TextFileTest, ANewFileTakesTheNameAsWritten)
{
    drive.mkdir(QStringLiteral("notes"));
    platform::openForOutput(1, QStringLiteral("D:\\NOTES\\New Ünïcode.TXT"));
    platform::closeAllFiles();
    EXPECT_EQ(utf8(QDir(drive.host(QStringLiteral("notes"))).entryList(QDir::Files)),
              utf8({QStringLiteral("New Ünïcode.TXT")}));
}

// --- Numbers -------------------------------------------------------------------

TEST_F(TextFileTest, ClosingFreesEveryNumber)
{
    platform::openForOutput(1, QStringLiteral("D:\\a.txt"));
    platform::openForOutput(511, QStringLiteral("D:\\b.txt"));
    platform::closeAllFiles();
    platform::openForInput(1, QStringLiteral("D:\\a.txt"));
    EXPECT_TRUE(platform::eof(1));
    platform::openForOutput(511, QStringLiteral("D:\\b.txt"));
    platform::closeAllFiles();
    EXPECT_EQ(errorNumber([] { platform::printLine(1, QStringLiteral("x")); }), 52);
}

TEST_F(TextFileTest, AFailedOpenLeavesTheNumberFree)
{
    EXPECT_EQ(errorNumber([] { platform::openForInput(3, QStringLiteral("D:\\none.txt")); }), 53);
    platform::openForOutput(3, QStringLiteral("D:\\none.txt"));
    platform::printLine(3, QStringLiteral("now it exists"));
    EXPECT_EQ(onDisk(QStringLiteral("none.txt")), QByteArray("now it exists\r\n"));
}

// --- Errors ----------------------------------------------------------------------

struct ErrorCase {
    const char *name;
    std::function<void(const TempDrive &)> call;
    int error;
};

void PrintTo(const ErrorCase &c, std::ostream *os)
{
    *os << c.name;
}

class TextFileErrorTest : public TextFileTest, public ::testing::WithParamInterface<ErrorCase> {
protected:
    void SetUp() override
    {
        TextFileTest::SetUp();
        drive.write(QStringLiteral("exists.txt"), "only line\r\n");
        drive.mkdir(QStringLiteral("Folder"));
    }
};

TEST_P(TextFileErrorTest, RaisesItsError)
{
    EXPECT_EQ(errorNumber([&] { GetParam().call(drive); }), GetParam().error);
}

using namespace platform;

const QString Exists = QStringLiteral("D:\\exists.txt");
const QString Other = QStringLiteral("D:\\other.txt");

INSTANTIATE_TEST_SUITE_P(
    TextFile, TextFileErrorTest,
    ::testing::Values(
        ErrorCase{"open number 0", [](auto &) { openForOutput(0, Other); }, 52},
        ErrorCase{"open number 512", [](auto &) { openForInput(512, Exists); }, 52},
        ErrorCase{"open a negative number", [](auto &) { openForOutput(-1, Other); }, 52},
        ErrorCase{"print to a number not open", [](auto &) { printLine(2, "x"); }, 52},
        ErrorCase{"print to number 512", [](auto &) { printLine(512, "x"); }, 52},
        ErrorCase{"read a number not open", [](auto &) { (void)lineInput(2); }, 52},
        ErrorCase{"eof of a number not open", [](auto &) { (void)eof(2); }, 52},
        ErrorCase{"path without a drive", [](auto &) { openForOutput(1, "out.txt"); }, 52},
        ErrorCase{"number already open",
                  [](auto &) {
                      openForInput(1, Exists);
                      openForOutput(1, Other);
                  },
                  55},
        ErrorCase{"emptying a file being read",
                  [](auto &) {
                      openForInput(1, Exists);
                      openForOutput(2, "d:\\EXISTS.TXT");
                  },
                  55},
        ErrorCase{"reading a file being written",
                  [](auto &) {
                      openForOutput(1, Other);
                      openForInput(2, Other);
                  },
                  55},
        ErrorCase{"input from a missing file", [](auto &) { openForInput(1, "D:\\missing.txt"); },
                  53},
        ErrorCase{"input through a missing folder",
                  [](auto &) { openForInput(1, "D:\\Missing\\a.txt"); }, 76},
        ErrorCase{"output through a missing folder",
                  [](auto &) { openForOutput(1, "D:\\Missing\\a.txt"); }, 76},
        ErrorCase{"output through a file as folder",
                  [](auto &) { openForOutput(1, "D:\\exists.txt\\a.txt"); }, 76},
        ErrorCase{"output to a folder", [](auto &) { openForOutput(1, "D:\\folder"); }, 75},
        ErrorCase{"input from a folder", [](auto &) { openForInput(1, "D:\\Folder\\"); }, 75},
        ErrorCase{"print to a file open for input",
                  [](auto &) {
                      openForInput(1, Exists);
                      printLine(1, "x");
                  },
                  54},
        ErrorCase{"read a file open for output",
                  [](auto &) {
                      openForOutput(1, Other);
                      (void)lineInput(1);
                  },
                  54},
        ErrorCase{"eof of a file open for output",
                  [](auto &) {
                      openForOutput(1, Other);
                      (void)eof(1);
                  },
                  54},
        ErrorCase{"read past the end",
                  [](auto &) {
                      openForInput(1, Exists);
                      (void)lineInput(1);
                      (void)lineInput(1);
                  },
                  62},
        ErrorCase{"unmapped drive",
                  [](auto &) {
                      qunsetenv("MARLENBY_DRIVE_Q");
                      openForOutput(1, "Q:\\a.txt");
                  },
                  68}));

TEST_F(TextFileTest, APipeOrDeviceIsRefusedRatherThanWaitedOn)
{
    // Opening a pipe waits for the other end; the program must not hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(drive.host(QStringLiteral("pipe.txt"))).constData(), 0600),
              0);
    EXPECT_EQ(errorNumber([] { platform::openForInput(1, QStringLiteral("D:\\pipe.txt")); }),
              platform::err::PathFileAccessError);
    EXPECT_EQ(errorNumber([] { platform::openForOutput(2, QStringLiteral("D:\\PIPE.TXT")); }),
              platform::err::PathFileAccessError);
}

TEST_F(TextFileTest, WithoutPermissionIsPermissionDenied)
{
    runUnprivileged({drive.hostRoot()}, [&] {
        drive.write(QStringLiteral("readonly.txt"), "x\r\n");
        drive.write(QStringLiteral("secret.txt"), "x\r\n");
        drive.mkdir(QStringLiteral("Locked"));
        ASSERT_EQ(::chmod(QFile::encodeName(drive.host(QStringLiteral("readonly.txt"))).constData(),
                          0444),
                  0);
        ASSERT_EQ(
            ::chmod(QFile::encodeName(drive.host(QStringLiteral("secret.txt"))).constData(), 0), 0);
        ASSERT_EQ(
            ::chmod(QFile::encodeName(drive.host(QStringLiteral("Locked"))).constData(), 0555), 0);

        EXPECT_EQ(
            errorNumber([] { platform::openForOutput(1, QStringLiteral("D:\\readonly.txt")); }),
            70);
        EXPECT_EQ(errorNumber([] { platform::openForInput(1, QStringLiteral("D:\\secret.txt")); }),
                  70);
        EXPECT_EQ(
            errorNumber([] { platform::openForOutput(1, QStringLiteral("D:\\Locked\\new.txt")); }),
            70);
        ::chmod(QFile::encodeName(drive.host(QStringLiteral("Locked"))).constData(), 0755);
    });
}

} // namespace
