#pragma once

#include <QString>
#include <QStringView>

namespace engine {

// True when the file name ends in one of the show's picture endings: its
// last four characters (the whole name when it is shorter), lower-cased,
// are one of "jpeg", ".jpg", ".gif", ".bmp", ".tif", ".jpe", ".pic", ".tga"
// or "tiff". So "a.JPEG", "myjpeg" and "a.TIFF" qualify; "a.png",
// "a.jfif" and "a.jp" do not.
[[nodiscard]] bool hasPictureEnding(QStringView fileName);

} // namespace engine
