/*
 * Checks that each run-time error number maps to its standard text, that a RuntimeError keeps its
 * number, and that errorMessage wraps number and text in the run-time error message format. A
 * separate test checks that raise throws instead of returning.
 */
#include "platform/errors.h"
#include "platform/runtime.h"

#include <gtest/gtest.h>

namespace {

struct ErrorCase {
    int number;
    const char *text;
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
    // For 76 this expects Run-time error '76': then two line breaks, then Path not found.
    EXPECT_EQ(platform::errorMessage(error),
              QStringLiteral("Run-time error '%1':\n\n%2").arg(c.number).arg(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ErrorTextTest,
    ::testing::Values(ErrorCase{5, "Invalid procedure call or argument"}, ErrorCase{6, "Overflow"},
                      ErrorCase{7, "Out of memory"}, ErrorCase{9, "Subscript out of range"},
                      ErrorCase{13, "Type mismatch"}, ErrorCase{52, "Bad file name or number"},
                      ErrorCase{53, "File not found"}, ErrorCase{54, "Bad file mode"},
                      ErrorCase{55, "File already open"}, ErrorCase{57, "Device I/O error"},
                      ErrorCase{62, "Input past end of file"}, ErrorCase{68, "Device unavailable"},
                      ErrorCase{70, "Permission denied"}, ErrorCase{75, "Path/File access error"},
                      ErrorCase{76, "Path not found"}, ErrorCase{380, "Invalid property value"},
                      ErrorCase{481, "Invalid picture"}),
    [](const auto &info) { return "Error" + std::to_string(info.param.number); });

TEST(RaiseTest, ThrowsTheNumberedError)
{
    try {
        platform::raise(platform::err::PathNotFound);
        // Reached only if raise returns; FAIL then records the failure and leaves the test.
        FAIL() << "raise returned";
    } catch (const platform::RuntimeError &e) {
        EXPECT_EQ(e.number(), 76);
        EXPECT_EQ(e.text(), QStringLiteral("Path not found"));
    }
}

} // namespace
