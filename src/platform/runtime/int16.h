#pragma once

#include <cstdint>

namespace platform {

// 16-bit signed integers as the program stores its counters: every sum,
// difference and product is checked and raises run-time error 6 (Overflow)
// when it leaves -32768..32767.
using Int16 = std::int16_t;

// Booleans stored in 16 bits: 0 is False, -1 is True.
inline constexpr Int16 False16 = 0;
inline constexpr Int16 True16 = -1;

// a + b, or error 6 if the sum does not fit 16 bits.
[[nodiscard]] Int16 add16(Int16 a, Int16 b);
// a * b, or error 6 if the product does not fit 16 bits.
[[nodiscard]] Int16 mul16(Int16 a, Int16 b);

} // namespace platform
