#pragma once

#include <QString>

namespace launcher {

// The help window's text: twelve lines, each ended by CR LF.
[[nodiscard]] QString helpText();

} // namespace launcher
