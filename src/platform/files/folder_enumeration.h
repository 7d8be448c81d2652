#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace platform {

// File attribute bits, as the program tests them.
namespace attr {
inline constexpr int Normal = 0;
inline constexpr int ReadOnly = 1;
inline constexpr int Hidden = 2;
inline constexpr int System = 4;
inline constexpr int Directory = 16;
inline constexpr int Archive = 32;
} // namespace attr

struct FolderEntry {
    QString name;
    int attributes = attr::Normal;

    friend bool operator==(const FolderEntry &, const FolderEntry &) = default;
};

// How much a listing works out about each entry.
enum class EntryDetail {
    // Every attribute bit.
    Full,
    // Whether each entry is a folder (Directory) or a plain file (Archive),
    // with no ReadOnly bit: no look at each file beyond reading the folder,
    // for walking large trees.
    KindOnly,
};

// Every visible entry of a folder, in compareNames() order (ignoring case,
// then code-unit order). Left out: "." and "..", hidden entries (names
// beginning with "."), names that cannot stand in a Windows path, and
// entries that are neither a folder nor a plain file (devices, pipes,
// sockets, dangling links). A folder, or a link to one, is Directory (never
// ReadOnly); a plain file is Archive, plus ReadOnly with EntryDetail::Full
// when it cannot be written (no write permission for its owner class; for
// root, none for anybody), which costs one stat per plain file.
// Afterwards toHostPath() resolves the listed names without a disk look.
// Raises 76 when the folder does not exist, 70 when it cannot be read, 75
// for another failure, and what toHostPath raises.
[[nodiscard]] std::vector<FolderEntry> listFolder(const QString &windowsFolder,
                                                  EntryDetail detail = EntryDetail::Full);

// A folder's entries as a walk through a large tree needs them: the names of
// its subfolders, and the plain files it wants as the text before their
// names followed by the names; each in compareNames() order of the names.
struct FolderNames {
    std::vector<QString> folders;
    std::vector<QString> files;
};

// The entries listFolder() lists: every folder, and the plain files whose
// names `wanted` accepts, each written after `filePrefix` (for instance the
// folder's path and a separator, to have full paths). Only what is kept is
// made into strings, and no names are remembered for path resolution.
// Raises as listFolder does.
[[nodiscard]] FolderNames listFolderNames(const QString &windowsFolder,
                                          bool (*wanted)(QStringView fileName),
                                          QStringView filePrefix = {});

// Starts an enumeration and returns the bare name of its first entry, or ""
// when nothing matches. The pattern is a folder ending in "\" (every entry),
// or a folder and a last component that is either a name (that entry only)
// or holds "*" and "?" wildcards (matched ignoring case; "*.*" matches every
// name). Plain files always qualify; folders only when the mask holds
// attr::Directory; hidden and system entries never. For a folder other than
// a drive root, "." and ".." come first when folders qualify and they match
// the pattern. Only one enumeration exists at a time: a new one replaces the
// old. Raises 76 when the folder does not exist, and what listFolder raises.
[[nodiscard]] QString dir(const QString &pattern, int attributeMask = attr::Normal);

// The next name of the enumeration, or "" at its end (and at every call
// after it). Raises 5 when no enumeration was started.
[[nodiscard]] QString dirNext();

// The attribute bits of a path: Directory for a folder (or a link to one),
// Archive plus ReadOnly as listFolder gives them for a plain file, System for
// anything else, plus Hidden when the name begins with ".". A drive root is
// Directory. Always one stat of the path. Raises 53 when nothing is there,
// and what toHostPath raises.
[[nodiscard]] int getAttr(const QString &windowsPath);

// Test seam (the state is private): forgets the enumeration and the names
// remembered for path resolution, as at start.
void resetFolderEnumerationForTesting();

} // namespace platform
