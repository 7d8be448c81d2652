#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace platform {

// A folder that exists, as the folder and file lists show it: its drive and
// its names as they are spelled on the disk.
struct OpenFolder {
    QChar letter;
    QStringList names;

    // "D:\" for a drive root, else without a trailing "\".
    [[nodiscard]] QString windowsPath() const;
    // The drive root first, the folder itself last.
    [[nodiscard]] QStringList ancestors() const;
};

// The folder a Windows path names, as the lists open it. Accepts a drive
// list entry ("d:", or "d: " and anything after it) as the drive's root.
// Raises 68 for a drive that is not mapped or not ready, 76 for a folder
// that does not exist (on drive C, also when the drive's own folder is
// missing). Safe on any thread.
[[nodiscard]] OpenFolder resolveFolder(const QString &windowsPath);

// The folder a file list shows for a path, written as the list writes it,
// worked out without one; raises as resolveFolder does.
[[nodiscard]] QString listedFolderPath(const QString &windowsPath);

} // namespace platform
