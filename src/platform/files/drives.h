#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// The program names files with Windows paths ("C:\Program files\marlenby",
// "D:\Show\a.jpg"). Each drive letter stands for a host folder:
//
//   * MARLENBY_DRIVE_<X> (upper-case letter) names the folder of drive X;
//   * otherwise C: is $XDG_DATA_HOME/marlenby/drive_c (by default
//     ~/.local/share/marlenby/drive_c) and Z: is the host's "/";
//   * any other letter is a drive that is not ready.
//
// The environment is read afresh at every call.

namespace platform {

// The host folder of a drive (letter in either case), or nullopt when the
// drive is not mapped.
[[nodiscard]] std::optional<QString> driveRoot(QChar letter);

// Whether a drive whose host folder is hostRoot is ready: the folder is
// there.
[[nodiscard]] bool isDriveReady(const QString &hostRoot);

// The letters that are mapped, A..Z in order.
[[nodiscard]] QList<QChar> mappedDrives();

// The host path of a Windows path. Accepts "\" or "/" as separators,
// repeated and trailing separators, "." and ".." (resolved by text, never
// above the drive root), and "X:name" as "X:\name". Each component is found
// as on Windows: the exact name when it exists, otherwise the first
// case-insensitive match among the folder's visible entries, otherwise the
// name as written (so a new file takes the name it was given).
// Raises 68 for an unmapped drive, 52 for a path without a drive letter or
// with a control character in it.
[[nodiscard]] QString toHostPath(const QString &windowsPath);

// A shortcut for resolution: the names a host folder held when it was just
// listed. Resolving a path to one of those names then needs no further look
// at the disk. Only the last few folders are kept; any other name is looked
// up on disk as usual. Safe to call from any thread.
// The names come sorted as compareNames() orders them.
void rememberListedNames(const QString &hostFolder, QStringList sortedNames);

// Drops what rememberListedNames() was told; for the reset of
// folder_enumeration.h.
void forgetListedNames();

// The order of every listing: names compared ignoring case, and names that
// differ only in case in code-unit order. Negative, zero or positive.
[[nodiscard]] int compareNames(QStringView a, QStringView b);

// False for a host name that cannot stand in a Windows path: one holding
// "\" or a control character. Such names are invisible to every listing and
// never matched when resolving.
[[nodiscard]] bool isRepresentableName(const QString &hostName);

// A folder and a name joined by a single "\" ("D:\Show" + "a" is
// "D:\Show\a", "D:\" + "a" is "D:\a").
[[nodiscard]] QString joinPath(const QString &folder, const QString &name);

} // namespace platform
