#include "platform/runtime/errors.h"
#include "platform/runtime/runtime.h"

#include <gtest/gtest.h>

namespace {

struct ErrorCase {
    int number;
    const char *text;
    const char *message; // as the message box shows it
};

void PrintTo(const ErrorCase &c, std::ostream *os)
{
    *os << c.number << " \"" << c.text << '"';
}

class ErrorTextTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorTextTest, NumberHasItsStandardText)
{
    const ErrorCase &c = GetParam();
    EXPECT_EQ(platform::errorText(c.number), QString::fromUtf8(c.text));
    const platform::RuntimeError error(c.number);
    EXPECT_EQ(error.number(), c.number);
    EXPECT_EQ(platform::errorMessage(error), QString::fromUtf8(c.message));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ErrorTextTest,
    ::testing::Values(
        ErrorCase{5, "Invalid procedure call or argument",
                  "Run-time error '5':\n\nInvalid procedure call or argument"},
        ErrorCase{6, "Overflow", "Run-time error '6':\n\nOverflow"},
        ErrorCase{7, "Out of memory", "Run-time error '7':\n\nOut of memory"},
        ErrorCase{9, "Subscript out of range", "Run-time error '9':\n\nSubscript out of range"},
        ErrorCase{13, "Type mismatch", "Run-time error '13':\n\nType mismatch"},
        ErrorCase{51, "Internal error", "Run-time error '51':\n\nInternal error"},
        ErrorCase{52, "Bad file name or number", "Run-time error '52':\n\nBad file name or number"},
        ErrorCase{53, "File not found", "Run-time error '53':\n\nFile not found"},
        ErrorCase{54, "Bad file mode", "Run-time error '54':\n\nBad file mode"},
        ErrorCase{55, "File already open", "Run-time error '55':\n\nFile already open"},
        ErrorCase{57, "Device I/O error", "Run-time error '57':\n\nDevice I/O error"},
        ErrorCase{62, "Input past end of file", "Run-time error '62':\n\nInput past end of file"},
        ErrorCase{68, "Device unavailable", "Run-time error '68':\n\nDevice unavailable"},
        ErrorCase{70, "Permission denied", "Run-time error '70':\n\nPermission denied"},
        ErrorCase{75, "Path/File access error", "Run-time error '75':\n\nPath/File access error"},
        ErrorCase{76, "Path not found", "Run-time error '76':\n\nPath not found"},
        ErrorCase{380, "Invalid property value", "Run-time error '380':\n\nInvalid property value"},
        ErrorCase{481, "Invalid picture", "Run-time error '481':\n\nInvalid picture"}),
    [](const auto &info) { return "Error" + std::to_string(info.param.number); });

TEST(ErrorMessageTest, AnUnknownNumberHasTheGeneralText)
{
    EXPECT_EQ(
        platform::errorMessage(platform::RuntimeError(1000)),
        QStringLiteral("Run-time error '1000':\n\nApplication-defined or object-defined error"));
}

TEST(ErrorMessageTest, AnErrorMaySayMoreThanItsStandardText)
{
    const platform::RuntimeError error(51, QStringLiteral("Internal error: vector too long"));
    EXPECT_EQ(error.number(), 51);
    EXPECT_EQ(platform::errorMessage(error),
              QStringLiteral("Run-time error '51':\n\nInternal error: vector too long"));
}

TEST(RaiseTest, ThrowsTheNumberedError)
{
    try {
        platform::raise(platform::err::PathNotFound);
        FAIL() << "raise returned";
    } catch (const platform::RuntimeError &e) {
        EXPECT_EQ(e.number(), 76);
        EXPECT_EQ(e.text(), QStringLiteral("Path not found"));
    }
}

} // namespace
