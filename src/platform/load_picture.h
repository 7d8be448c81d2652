#pragma once

#include "picture.h"

#include <QString>

namespace platform {

// The picture named by a program path ("C:\...\a.jpg"), decoded to fit the
// screen. The empty path gives an empty picture without an error; a missing
// file raises 53, a file that is no readable picture 481.
[[nodiscard]] Picture loadPicture(const QString &path);

} // namespace platform
