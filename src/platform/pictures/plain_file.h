#pragma once

#include <QFile>
#include <QString>

namespace platform {

// Opens the file at a host path for reading when it is a plain file,
// checked on the open file itself: a file swapped for a pipe after an
// earlier look must not make a reader wait for a writer for ever. False
// when it is no plain file or cannot be opened.
[[nodiscard]] bool openPlainFile(QFile &file, const QString &hostPath);

} // namespace platform
