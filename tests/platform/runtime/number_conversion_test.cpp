#include "platform/runtime/errors.h"
#include "platform/runtime/number_conversion.h"

#include <gtest/gtest.h>
#include <variant>

namespace {

struct ConversionCase {
    const char *text;
    int expected;  // the value, when error is 0
    int error = 0; // 13 or 6
    QLocale::Language language = QLocale::English;
};

void PrintTo(const ConversionCase &c, std::ostream *os)
{
    *os << '"' << c.text << "\" in " << QLocale::languageToString(c.language).toStdString()
        << " -> ";
    if (c.error)
        *os << "error " << c.error;
    else
        *os << c.expected;
}

class NumberConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(NumberConversionTest, ValueOrError)
{
    const ConversionCase &c = GetParam();
    const QLocale locale(c.language,
                         c.language == QLocale::German ? QLocale::Germany : QLocale::UnitedStates);
    const QString text = QString::fromUtf8(c.text);
    if (c.error == 0) {
        EXPECT_EQ(platform::toInt16(text, locale), c.expected);
        return;
    }
    try {
        const int value = platform::toInt16(text, locale);
        ADD_FAILURE() << "converted to " << value;
    } catch (const platform::RuntimeError &e) {
        EXPECT_EQ(e.number(), c.error);
    }
}

constexpr int Mismatch = platform::err::TypeMismatch;
constexpr int Overflow = platform::err::Overflow;

INSTANTIATE_TEST_SUITE_P(
    DelayTexts, NumberConversionTest,
    ::testing::Values(
        // The launcher's delay texts.
        ConversionCase{"0", 0}, ConversionCase{"00", 0}, ConversionCase{" 0", 0},
        ConversionCase{"0.4", 0}, ConversionCase{"0.0", 0}, ConversionCase{"-0", 0},
        ConversionCase{"5", 5}, ConversionCase{" 12 ", 12}, ConversionCase{"2.6", 3},
        ConversionCase{"2.5", 2}, ConversionCase{"3.5", 4}, ConversionCase{"32", 32},
        ConversionCase{"33", 33}, ConversionCase{"-1", -1}, ConversionCase{"-32", -32},
        ConversionCase{"", 0, Mismatch}, ConversionCase{"abc", 0, Mismatch},
        ConversionCase{"5abc", 0, Mismatch}, ConversionCase{"5s", 0, Mismatch},
        ConversionCase{"40000", 0, Overflow}));

INSTANTIATE_TEST_SUITE_P(
    Edges, NumberConversionTest,
    ::testing::Values(
        // Range limits, with rounding before the range check.
        ConversionCase{"32767", 32767}, ConversionCase{"-32768", -32768},
        ConversionCase{"32768", 0, Overflow}, ConversionCase{"-32769", 0, Overflow},
        ConversionCase{"32767.5", 0, Overflow}, ConversionCase{"32767.49", 32767},
        ConversionCase{"-32768.5", -32768}, ConversionCase{"-32768.51", 0, Overflow},
        ConversionCase{"1e400", 0, Overflow},
        // Halves to even on both sides of zero.
        ConversionCase{"0.5", 0}, ConversionCase{"1.5", 2}, ConversionCase{"-2.5", -2},
        ConversionCase{"-3.5", -4},
        // Shapes a number may take.
        ConversionCase{"+7", 7}, ConversionCase{"\t7\t", 7}, ConversionCase{".5", 0},
        ConversionCase{"1.", 1}, ConversionCase{"1e2", 100}, ConversionCase{"25E-1", 2},
        ConversionCase{"1,000", 1000}, ConversionCase{"&H10", 16}, ConversionCase{"&hFFFF", -1},
        ConversionCase{"&O17", 15}, ConversionCase{"&H10000", 0, Overflow},
        // Not numbers.
        ConversionCase{"   ", 0, Mismatch}, ConversionCase{"-", 0, Mismatch},
        ConversionCase{".", 0, Mismatch}, ConversionCase{"1e", 0, Mismatch},
        ConversionCase{"1 2", 0, Mismatch}, ConversionCase{"--1", 0, Mismatch},
        ConversionCase{"5 s", 0, Mismatch}, ConversionCase{",5", 0, Mismatch},
        ConversionCase{"&H", 0, Mismatch}, ConversionCase{"&HG", 0, Mismatch},
        ConversionCase{"\xef\xbc\x95", 0, Mismatch}, // a full-width digit five
        // The user's decimal separator.
        ConversionCase{"2,5", 2, 0, QLocale::German}, ConversionCase{"3,5", 4, 0, QLocale::German},
        ConversionCase{"1.000", 1000, 0, QLocale::German}));

} // namespace
