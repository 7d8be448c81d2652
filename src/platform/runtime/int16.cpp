#include "int16.h"

#include "platform/runtime/errors.h"

#include <limits>

namespace platform {
namespace {

// value narrowed to 16 bits, or error 6 if it does not fit.
Int16 checked16(long long value)
{
    if (value < std::numeric_limits<Int16>::min() || value > std::numeric_limits<Int16>::max())
        raise(err::Overflow);
    return static_cast<Int16>(value);
}

} // namespace

Int16 add16(Int16 a, Int16 b)
{
    return checked16(static_cast<long long>(a) + b);
}

Int16 mul16(Int16 a, Int16 b)
{
    return checked16(static_cast<long long>(a) * b);
}

} // namespace platform
