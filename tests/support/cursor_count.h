#pragma once

namespace testing_support {

// The pointer's display count now, read through the program's own call
// (each call returns the count after it) and left as it was.
[[nodiscard]] int cursorCount();

} // namespace testing_support
