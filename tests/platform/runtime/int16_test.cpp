#include "platform/runtime/errors.h"
#include "platform/runtime/int16.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

enum class Op { Add, Mul };

struct ArithmeticCase {
    Op op;
    int a;
    int b;
    std::optional<int> result; // nullopt: error 6
};

void PrintTo(const ArithmeticCase &c, std::ostream *os)
{
    const char *sign = c.op == Op::Add ? " + " : " * ";
    *os << c.a << sign << c.b << " = ";
    if (c.result)
        *os << *c.result;
    else
        *os << "overflow";
}

class Int16ArithmeticTest : public ::testing::TestWithParam<ArithmeticCase> {};

TEST_P(Int16ArithmeticTest, ResultOrOverflow)
{
    const ArithmeticCase &c = GetParam();
    const auto a = static_cast<platform::Int16>(c.a);
    const auto b = static_cast<platform::Int16>(c.b);
    const auto run = [&] {
        switch (c.op) {
        case Op::Add:
            return platform::add16(a, b);
        case Op::Mul:
            return platform::mul16(a, b);
        }
        return platform::Int16{};
    };
    if (c.result) {
        EXPECT_EQ(run(), *c.result);
    } else {
        try {
            (void)run();
            ADD_FAILURE() << "no overflow";
        } catch (const platform::RuntimeError &e) {
            EXPECT_EQ(e.number(), platform::err::Overflow);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Int16ArithmeticTest,
    ::testing::Values(
        // The counters' steps: the last one that fits and the first that does not.
        ArithmeticCase{Op::Add, 32766, 1, 32767}, ArithmeticCase{Op::Add, 32767, 1, std::nullopt},
        ArithmeticCase{Op::Add, -32768, -1, std::nullopt}, ArithmeticCase{Op::Add, -5, 3, -2},
        // The delay in milliseconds: 32 seconds fit, 33 do not, either sign.
        ArithmeticCase{Op::Mul, 32, 1000, 32000}, ArithmeticCase{Op::Mul, 33, 1000, std::nullopt},
        ArithmeticCase{Op::Mul, -32, 1000, -32000},
        ArithmeticCase{Op::Mul, -33, 1000, std::nullopt},
        ArithmeticCase{Op::Mul, -32768, -1, std::nullopt},
        ArithmeticCase{Op::Mul, -32768, 1, -32768}, ArithmeticCase{Op::Mul, 0, 1000, 0},
        ArithmeticCase{Op::Mul, 8000, 1, 8000}));

} // namespace
