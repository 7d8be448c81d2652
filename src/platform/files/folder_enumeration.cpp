#include "folder_enumeration.h"

#include "platform/files/drives.h"
#include "platform/runtime/errors.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>
#include <memory>
#include <optional>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <filesystem>
#include <system_error>
#endif

namespace platform {

namespace {

// The first sixteen characters of a name, lowered, as two numbers that
// compare as compareNames() compares those characters (a name that ends
// sooner is padded with zeros, which sort first, as a shorter name does);
// nothing when one of them is not ASCII.
struct NameKey {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    friend auto operator<=>(const NameKey &, const NameKey &) = default;
};

// The key of a name, and whether it has one (see NameKey).
[[nodiscard]] bool makeNameKey(QStringView name, NameKey &key)
{
    const qsizetype length = std::min<qsizetype>(name.size(), 16);
    const char16_t *c = name.utf16();
    std::uint64_t halves[2] = {0, 0};
    for (qsizetype i = 0; i < length; ++i) {
        std::uint64_t unit = c[i];
        if (unit >= 0x80)
            return false;
        unit += (unit - 'A' < 26u) ? 'a' - 'A' : 0;
        halves[i >> 3] |= unit << (8 * (7 - (i & 7)));
    }
    key = {halves[0], halves[1]};
    return true;
}

// Puts the items in compareNames() order of their names. Nearly all names
// start with sixteen ASCII characters or are shorter: their keys (see
// NameKey) settle nearly every comparison without a look at the names.
template <typename Item, typename Name> void sortByName(std::vector<Item> &items, Name name)
{
    struct Keyed {
        NameKey key;
        std::uint32_t index;
        bool hasKey;
    };
    std::vector<Keyed> keyed(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        keyed[i].index = static_cast<std::uint32_t>(i);
        keyed[i].hasKey = makeNameKey(name(items[i]), keyed[i].key);
    }
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed &a, const Keyed &b) {
        if (a.hasKey && b.hasKey && a.key != b.key)
            return a.key < b.key;
        return compareNames(name(items[a.index]), name(items[b.index])) < 0;
    });
    std::vector<Item> sorted;
    sorted.reserve(items.size());
    for (const Keyed &k : keyed)
        sorted.push_back(std::move(items[k.index]));
    items = std::move(sorted);
}

void sortByName(std::vector<FolderEntry> &entries)
{
    sortByName(entries, [](const FolderEntry &entry) -> const QString & { return entry.name; });
}

// Sorts texts that each hold a name after a first part of the same length.
void sortByName(std::vector<QString> &texts, qsizetype nameStart = 0)
{
    sortByName(texts,
               [nameStart](const QString &text) { return QStringView(text).mid(nameStart); });
}

// Lets path resolution find the listed names without a look at the disk.
void rememberNames(const QString &hostFolder, const std::vector<FolderEntry> &entries)
{
    QStringList names;
    names.reserve(static_cast<qsizetype>(entries.size()));
    for (const FolderEntry &entry : entries)
        names.append(entry.name);
    rememberListedNames(hostFolder, std::move(names));
}

#ifdef Q_OS_UNIX

[[nodiscard]] bool inGroup(gid_t gid)
{
    static const std::vector<gid_t> groups = [] {
        std::vector<gid_t> list(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
        const int count = ::getgroups(static_cast<int>(list.size()), list.data());
        list.resize(static_cast<size_t>(std::max(count, 0)));
        return list;
    }();
    return gid == ::getegid() || std::find(groups.begin(), groups.end(), gid) != groups.end();
}

// Read-only as the owner class of the caller sees it. Root may write
// anything, so for root a file is read-only only when nobody may write it.
[[nodiscard]] bool isReadOnly(const struct stat &st)
{
    static const uid_t euid = ::geteuid();
    if (euid == 0)
        return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    if (st.st_uid == euid)
        return (st.st_mode & S_IWUSR) == 0;
    if (inGroup(st.st_gid))
        return (st.st_mode & S_IWGRP) == 0;
    return (st.st_mode & S_IWOTH) == 0;
}

// The attributes of a stat result, hidden aside; 0 for an entry that is
// neither a folder nor a plain file.
[[nodiscard]] int attributesOf(const struct stat &st)
{
    if (S_ISDIR(st.st_mode))
        return attr::Directory;
    if (S_ISREG(st.st_mode))
        return attr::Archive | (isReadOnly(st) ? attr::ReadOnly : 0);
    return attr::Normal;
}

[[nodiscard]] int openFailure(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return err::PathNotFound;
    case EACCES:
    case EPERM:
        return err::PermissionDenied;
    default:
        return err::PathFileAccessError;
    }
}

// The host name of a directory entry, or nullopt when it cannot stand in a
// Windows path (a control character or "\" in it, or bytes that are not
// UTF-8 and so could not be named again).
[[nodiscard]] std::optional<QString> representableName(const char *raw)
{
    bool ascii = true;
    for (const char *c = raw; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte == '\\')
            return std::nullopt;
        if (byte >= 0x80)
            ascii = false;
    }
    if (ascii)
        return QString::fromLatin1(raw);
    QString name = QFile::decodeName(raw);
    if (name.contains(QChar::ReplacementCharacter) && QFile::encodeName(name) != raw)
        return std::nullopt;
    return name;
}

// Calls visit(raw name, attributes) for every entry of a host folder that
// listFolder() would list, the name not yet checked with representableName().
template <typename Visit>
void readHostEntries(const QString &hostFolder, EntryDetail detail, Visit visit)
{
    const QByteArray encoded = QFile::encodeName(hostFolder);
    const std::unique_ptr<DIR, int (*)(DIR *)> folder(::opendir(encoded.constData()), &::closedir);
    if (!folder)
        raise(openFailure(errno));
    const int fd = ::dirfd(folder.get());

    while (const dirent *entry = ::readdir(folder.get())) {
        const char *raw = entry->d_name;
        if (raw[0] == '.')
            continue;
        int attributes = attr::Normal;
        const unsigned char type = entry->d_type;
        if (type == DT_DIR) {
            attributes = attr::Directory;
        } else if (type == DT_REG && detail == EntryDetail::KindOnly) {
            attributes = attr::Archive;
        } else if (type == DT_REG || type == DT_LNK || type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(fd, raw, &st, 0) != 0)
                continue; // a dangling link, or gone since the listing
            attributes = attributesOf(st);
        }
        if (attributes != attr::Normal)
            visit(raw, attributes);
    }
}

[[nodiscard]] std::vector<FolderEntry> readHostFolder(const QString &hostFolder, EntryDetail detail)
{
    std::vector<FolderEntry> entries;
    readHostEntries(hostFolder, detail, [&entries](const char *raw, int attributes) {
        if (std::optional<QString> name = representableName(raw))
            entries.push_back(FolderEntry{std::move(*name), attributes});
    });
    sortByName(entries);
    rememberNames(hostFolder, entries);
    return entries;
}

[[nodiscard]] FolderNames readHostFolderNames(const QString &hostFolder,
                                              bool (*wanted)(QStringView fileName),
                                              QStringView filePrefix)
{
    FolderNames names;
    std::array<char16_t, 256> buffer;
    const auto keep = [&](QStringView name) {
        QString file;
        file.reserve(filePrefix.size() + name.size());
        file.append(filePrefix).append(name);
        names.files.push_back(std::move(file));
    };
    readHostEntries(hostFolder, EntryDetail::KindOnly, [&](const char *raw, int attributes) {
        if (attributes == attr::Directory) {
            if (std::optional<QString> name = representableName(raw))
                names.folders.push_back(std::move(*name));
            return;
        }
        // Most file names are short and ASCII: they are checked before a
        // string is made for them.
        std::size_t length = 0;
        bool plain = true;
        for (; raw[length] != '\0'; ++length) {
            const auto byte = static_cast<unsigned char>(raw[length]);
            if (byte < 0x20 || byte >= 0x80 || byte == '\\' || length == buffer.size()) {
                plain = false;
                break;
            }
            buffer[length] = byte;
        }
        if (plain) {
            const QStringView name(buffer.data(), static_cast<qsizetype>(length));
            if (wanted(name))
                keep(name);
        } else if (std::optional<QString> name = representableName(raw); name && wanted(*name)) {
            keep(*name);
        }
    });
    sortByName(names.folders);
    sortByName(names.files, filePrefix.size());
    return names;
}

[[nodiscard]] std::optional<int> hostAttributes(const QString &hostPath)
{
    struct stat st;
    if (::stat(QFile::encodeName(hostPath).constData(), &st) != 0)
        return std::nullopt;
    const int attributes = attributesOf(st);
    return attributes == attr::Normal ? attr::System : attributes;
}

#else

namespace fs = std::filesystem;

[[nodiscard]] int attributesOf(const fs::directory_entry &entry)
{
    std::error_code error;
    if (entry.is_directory(error))
        return attr::Directory;
    if (entry.is_regular_file(error)) {
        const fs::perms perms = entry.status(error).permissions();
        const bool readOnly = (perms & fs::perms::owner_write) == fs::perms::none;
        return attr::Archive | (readOnly ? attr::ReadOnly : 0);
    }
    return attr::Normal;
}

[[nodiscard]] std::vector<FolderEntry> readHostFolder(const QString &hostFolder, EntryDetail)
{
    std::error_code error;
    fs::directory_iterator it(fs::path(hostFolder.toStdWString()), error);
    if (error) {
        if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory)
            raise(err::PathNotFound);
        if (error == std::errc::permission_denied)
            raise(err::PermissionDenied);
        raise(err::PathFileAccessError);
    }
    std::vector<FolderEntry> entries;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        const QString name = QString::fromStdWString(it->path().filename().wstring());
        if (name.startsWith(QLatin1Char('.')) || !isRepresentableName(name))
            continue;
        const int attributes = attributesOf(*it);
        if (attributes != attr::Normal)
            entries.push_back(FolderEntry{name, attributes});
    }
    sortByName(entries);
    rememberNames(hostFolder, entries);
    return entries;
}

[[nodiscard]] FolderNames readHostFolderNames(const QString &hostFolder,
                                              bool (*wanted)(QStringView fileName),
                                              QStringView filePrefix)
{
    FolderNames names;
    for (FolderEntry &entry : readHostFolder(hostFolder, EntryDetail::KindOnly)) {
        if (entry.attributes == attr::Directory)
            names.folders.push_back(std::move(entry.name));
        else if (wanted(entry.name))
            names.files.push_back(filePrefix.toString() + entry.name);
    }
    return names;
}

[[nodiscard]] std::optional<int> hostAttributes(const QString &hostPath)
{
    const fs::directory_entry entry(fs::path(hostPath.toStdWString()));
    std::error_code error;
    if (!entry.exists(error))
        return std::nullopt;
    const int attributes = attributesOf(entry);
    return attributes == attr::Normal ? attr::System : attributes;
}

#endif

[[nodiscard]] bool hasWildcards(QStringView name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

// "*" matches any run of characters, "?" any one; both strings come already
// case-folded.
[[nodiscard]] bool wildcardMatch(QStringView pattern, QStringView name)
{
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype starPattern = -1;
    qsizetype starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == QLatin1Char('?') || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starPattern = p++;
            starName = n;
        } else if (starPattern >= 0) {
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

// The names among the candidates that the last component of a pattern
// selects: all of them when it is empty, those matching its wildcards, or
// the one entry it names (its exact spelling first, else ignoring case).
[[nodiscard]] std::vector<QString> selectNames(const std::vector<FolderEntry> &candidates,
                                               const QString &filter)
{
    std::vector<QString> names;
    if (filter.isEmpty() || filter == u"*" || filter == u"*.*") {
        for (const FolderEntry &entry : candidates)
            names.push_back(entry.name);
    } else if (hasWildcards(filter)) {
        const QString folded = filter.toCaseFolded();
        for (const FolderEntry &entry : candidates) {
            if (wildcardMatch(folded, entry.name.toCaseFolded()))
                names.push_back(entry.name);
        }
    } else {
        const auto exact = std::find_if(candidates.begin(), candidates.end(),
                                        [&](const FolderEntry &e) { return e.name == filter; });
        const auto folded = std::find_if(candidates.begin(), candidates.end(), [&](const auto &e) {
            return e.name.compare(filter, Qt::CaseInsensitive) == 0;
        });
        if (exact != candidates.end())
            names.push_back(exact->name);
        else if (folded != candidates.end())
            names.push_back(folded->name);
    }
    return names;
}

struct Enumeration {
    std::vector<QString> names;
    size_t next = 0;
};

[[nodiscard]] std::optional<Enumeration> &enumeration()
{
    static std::optional<Enumeration> current;
    return current;
}

} // namespace

std::vector<FolderEntry> listFolder(const QString &windowsFolder, EntryDetail detail)
{
    return readHostFolder(toHostPath(windowsFolder), detail);
}

FolderNames listFolderNames(const QString &windowsFolder, bool (*wanted)(QStringView fileName),
                            QStringView filePrefix)
{
    return readHostFolderNames(toHostPath(windowsFolder), wanted, filePrefix);
}

QString dir(const QString &pattern, int attributeMask)
{
    // The folder part keeps its trailing separator ("D:\Show\"), or is the
    // bare drive ("D:") of a drive-relative pattern.
    const qsizetype lastSeparator =
        std::max(pattern.lastIndexOf(QLatin1Char('\\')), pattern.lastIndexOf(QLatin1Char('/')));
    qsizetype folderLength = lastSeparator + 1;
    if (folderLength == 0 && pattern.size() >= 2 && pattern.at(1) == QLatin1Char(':'))
        folderLength = 2;
    const QString folderPart = pattern.left(folderLength);
    const QString filter = pattern.mid(folderLength);

    const QString hostFolder = toHostPath(folderPart);
    const bool isDriveRoot = hostFolder == toHostPath(folderPart.left(2));
    const bool foldersWanted = (attributeMask & attr::Directory) != 0;

    std::vector<FolderEntry> candidates;
    if (foldersWanted && !isDriveRoot) {
        candidates.push_back(FolderEntry{QStringLiteral("."), attr::Directory});
        candidates.push_back(FolderEntry{QStringLiteral(".."), attr::Directory});
    }
    for (FolderEntry &entry : readHostFolder(hostFolder, EntryDetail::KindOnly)) {
        if (foldersWanted || (entry.attributes & attr::Directory) == 0)
            candidates.push_back(std::move(entry));
    }

    enumeration() = Enumeration{selectNames(candidates, filter), 0};
    return dirNext();
}

QString dirNext()
{
    std::optional<Enumeration> &current = enumeration();
    if (!current)
        raise(err::InvalidProcedureCall);
    if (current->next >= current->names.size())
        return {};
    return current->names[current->next++];
}

int getAttr(const QString &windowsPath)
{
    const QString hostPath = toHostPath(windowsPath);
    const std::optional<int> attributes = hostAttributes(hostPath);
    if (!attributes)
        raise(err::FileNotFound);
    // Hidden by its name; a drive root is never hidden, whatever its folder
    // on the host is called.
    const QStringView name = QStringView(hostPath).mid(hostPath.lastIndexOf(QLatin1Char('/')) + 1);
    const bool hidden =
        name.startsWith(QLatin1Char('.')) && hostPath != toHostPath(windowsPath.left(2));
    return *attributes | (hidden ? attr::Hidden : 0);
}

void resetFolderEnumerationForTesting()
{
    enumeration().reset();
    forgetListedNames();
}

} // namespace platform
