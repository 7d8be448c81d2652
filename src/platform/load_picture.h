#pragma once

#include "picture.h"

#include <QSize>
#include <QString>

namespace platform {

// The size in device pixels that a picture shown on the screen needs at
// most: the screen's size in pixels times its device pixel ratio.
[[nodiscard]] QSize screenDecodeBound();

// The picture named by a program path ("C:\...\a.jpg"), decoded to fit
// within bound (device pixels; see loadPictureFile). The empty path gives
// an empty picture without an error; a missing file raises 53, a file that
// is no readable picture 481. Safe on any thread.
[[nodiscard]] Picture loadPicture(const QString &path, QSize bound);

// The same, decoded to fit the screen.
[[nodiscard]] Picture loadPicture(const QString &path);

} // namespace platform
