#include "picture_tree_scan.h"

#include "engine/picture_endings.h"
#include "platform/files/folder_enumeration.h"
#include "platform/files/folder_paths.h"
#include "platform/files/text_files.h"
#include "platform/runtime/errors.h"

#include <QHash>
#include <QList>
#include <QStringBuilder>
#include <QtConcurrent/QtConcurrentMap>
#include <cstddef>
#include <optional>
#include <vector>

namespace engine {
namespace {

// The folder list file. It is read back under the very spelling it was
// written with, so that it is the same file even on a disk where names that
// differ only in case are different files.
const QString kFolderList = QStringLiteral("C:\\TEST.TXT");
constexpr int kOutputFile = 3;
constexpr int kInputFile = 1;

const QLatin1Char kSeparator('\\');

// A folder as the chooser's file list shows it, or an empty text when it
// cannot show it (gone since the passes, or unreadable).
QString shownFolder(const QString &folder)
{
    try {
        return platform::listedFolderPath(folder);
    } catch (const platform::RuntimeError &) {
        return {};
    }
}

// Finds how the folders of the list show, without a look at the disk for
// those below the root: they were written as the root followed by names as
// the disk spells them, so they show as the root shows followed by the same
// names.
class ShownFolders {
public:
    explicit ShownFolders(const QString &root) : m_root(root), m_shownRoot(shownFolder(root)) {}

    [[nodiscard]] QString of(const QString &folder) const
    {
        if (m_shownRoot.isEmpty() || !folder.startsWith(m_root))
            return shownFolder(folder);
        QString shown = m_shownRoot;
        QStringView below = QStringView(folder).mid(m_root.size());
        if (below.endsWith(kSeparator))
            below.chop(1);
        if (below.isEmpty())
            return shown;
        if (!shown.endsWith(kSeparator))
            shown += kSeparator;
        return shown.append(below);
    }

private:
    QString m_root; // ends in "\"
    QString m_shownRoot;
};

// A folder as the scan reads it: its subfolders, how the chooser's file list
// shows it (empty when it cannot) and, when it can, the full paths of its
// pictures as the file list shows them.
struct Entries {
    std::vector<QString> folders;
    QString shown;
    std::vector<QString> pictures;
};

// Every folder of one scan is read from the disk once: the passes take its
// subfolders from the listing, and reading the folder list back takes its
// pictures from the same listing.
class FolderListings {
public:
    explicit FolderListings(const ShownFolders &shown) : m_shown(shown) {}

    // The listing of a folder (a path ending in "\"); nothing when it cannot
    // be read.
    const std::optional<Entries> &of(const QString &folder)
    {
        auto it = m_listings.find(folder);
        if (it == m_listings.end())
            it = m_listings.insert(folder, read(folder));
        return *it;
    }

    // Reads the listings of the folders not read yet, several at a time.
    void readAll(const std::vector<QString> &folders)
    {
        QList<QString> unread;
        for (const QString &folder : folders) {
            if (!m_listings.contains(folder))
                unread.append(folder);
        }
        QList<std::optional<Entries>> read = QtConcurrent::blockingMapped(
            unread, [this](const QString &folder) { return this->read(folder); });
        for (qsizetype i = 0; i < unread.size(); ++i)
            m_listings.insert(unread.at(i), std::move(read[i]));
    }

private:
    [[nodiscard]] std::optional<Entries> read(const QString &folder) const
    {
        Entries entries;
        entries.shown = m_shown.of(folder);
        QString prefix = entries.shown;
        if (!prefix.isEmpty() && !prefix.endsWith(kSeparator))
            prefix += kSeparator;
        try {
            platform::FolderNames names =
                platform::listFolderNames(folder, &engine::hasPictureEnding, prefix);
            entries.folders = std::move(names.folders);
            if (!entries.shown.isEmpty())
                entries.pictures = std::move(names.files);
        } catch (const platform::RuntimeError &) {
            return std::nullopt;
        }
        return entries;
    }

    const ShownFolders &m_shown;
    QHash<QString, std::optional<Entries>> m_listings;
};

std::vector<QString> subfoldersOf(FolderListings &listings, const QString &folder);

// Reads every folder the scan will look at, level by level, each level's
// folders several at a time, so that the passes below find them read: the
// root (a path ending in "\") and three levels of folders under it.
void readAhead(FolderListings &listings, const QString &root)
{
    std::vector<QString> level{root};
    for (int depth = 0;; ++depth) {
        listings.readAll(level);
        if (depth == 3)
            return;
        std::vector<QString> below;
        for (const QString &folder : level) {
            for (const QString &name : subfoldersOf(listings, folder))
                below.push_back(folder + name + kSeparator);
        }
        level = std::move(below);
    }
}

// One folder of the tree and the bare names of its subfolders. The root's
// record keeps its names in slots 0..count-1; every other record counts
// first and stores after, so its names sit in slots 1..count and slot 0
// stays empty, which is what makes the third pass enumerate a first-level
// folder again at m = 0.
struct FolderRecord {
    QString folderPath; // ends in "\"
    std::vector<QString> subfolderNames;
    int subfolderCount = 0;
    int subfolderTotal = 0; // the count once the folder's enumeration ended
};

// The records of one scan, growing with the tree.
class FolderTable {
public:
    // The record at index, created empty when the table does not reach it
    // yet. A reference lasts until the table next grows.
    FolderRecord &entry(std::size_t index)
    {
        if (index >= m_records.size())
            m_records.resize(index + 1);
        return m_records[index];
    }

private:
    std::vector<FolderRecord> m_records;
};

void storeName(FolderRecord &record, int slot, const QString &name)
{
    std::vector<QString> &names = record.subfolderNames;
    const auto index = static_cast<std::size_t>(slot);
    if (index >= names.size())
        names.resize(index + 1);
    names[index] = name;
}

// The slot's name, or an empty text for a slot that holds none.
QString nameAt(const FolderRecord &record, int slot)
{
    const auto index = static_cast<std::size_t>(slot);
    return index < record.subfolderNames.size() ? record.subfolderNames[index] : QString();
}

// The subfolders of a folder (a path ending in "\"), in the listing's order.
// A folder that cannot be read counts as having none.
std::vector<QString> subfoldersOf(FolderListings &listings, const QString &folder)
{
    const std::optional<Entries> &entries = listings.of(folder);
    return entries ? entries->folders : std::vector<QString>();
}

// Pass 1: the root's subfolders into record 0 and into the folder list file.
void scanRoot(FolderTable &table, FolderListings &listings, const QString &root)
{
    FolderRecord &record = table.entry(0);
    record.folderPath = root;
    for (const QString &name : subfoldersOf(listings, root)) {
        storeName(record, record.subfolderCount, name);
        ++record.subfolderCount;
        platform::printLine(kOutputFile, root + name + kSeparator);
    }
    record.subfolderTotal = record.subfolderCount;
}

// Pass 2: each first-level folder's subfolders into records 1..n; nothing
// is written.
void scanFirstLevel(FolderTable &table, FolderListings &listings, const QString &root)
{
    const int firstLevel = table.entry(0).subfolderTotal;
    for (int i = 1; i <= firstLevel; ++i) {
        const QString path = root + nameAt(table.entry(0), i - 1) + kSeparator;
        FolderRecord &record = table.entry(static_cast<std::size_t>(i));
        record.folderPath = path;
        for (const QString &name : subfoldersOf(listings, path)) {
            ++record.subfolderCount;
            storeName(record, record.subfolderCount, name);
        }
        record.subfolderTotal = record.subfolderCount;
    }
}

// Pass 3: for each first-level folder, the folder itself again (m = 0,
// which writes the second-level folders under it) and then each of its
// second-level folders (which writes the third-level folders under them),
// each into a fresh record from n + 1 on.
void scanDeeperLevels(FolderTable &table, FolderListings &listings)
{
    const int firstLevel = table.entry(0).subfolderTotal;
    std::size_t nextEntry = static_cast<std::size_t>(firstLevel) + 1;
    for (int j = 1; j <= firstLevel; ++j) {
        const int total = table.entry(static_cast<std::size_t>(j)).subfolderTotal;
        for (int m = 0; m <= total; ++m) {
            const FolderRecord &parent = table.entry(static_cast<std::size_t>(j));
            const QString name = nameAt(parent, m);
            const QString folder =
                name.isEmpty() ? parent.folderPath : parent.folderPath + name + kSeparator;

            FolderRecord &record = table.entry(nextEntry);
            record.folderPath = folder;
            for (const QString &subfolder : subfoldersOf(listings, folder)) {
                ++record.subfolderCount;
                storeName(record, record.subfolderCount, subfolder);
                platform::printLine(kOutputFile, folder + subfolder + kSeparator);
            }
            record.subfolderTotal = record.subfolderCount;
            ++nextEntry;
        }
    }
}

// Reads the folder list file back and collects the pictures of each folder
// as the chooser's file list would show them.
void collectPictures(FolderListings &listings, ScanResult &result)
{
    platform::openForInput(kInputFile, kFolderList);
    while (!platform::eof(kInputFile)) {
        const QString folder = platform::lineInput(kInputFile);
        const std::optional<Entries> &entries = listings.of(folder);
        if (!entries || entries->shown.isEmpty())
            continue; // unreadable, or gone since the passes: nothing to collect
        result.lastListedFolder = entries->shown;
        for (const QString &picture : entries->pictures)
            result.pictures.append(picture);
    }
    platform::closeAllFiles();
}

} // namespace

ScanResult scanPictureTree(QString root)
{
    if (!root.endsWith(kSeparator))
        root += kSeparator;

    FolderTable table;
    const ShownFolders shown(root);
    FolderListings listings(shown);
    readAhead(listings, root);
    platform::openForOutput(kOutputFile, kFolderList);
    platform::printLine(kOutputFile, root);
    scanRoot(table, listings, root);
    scanFirstLevel(table, listings, root);
    scanDeeperLevels(table, listings);
    platform::closeAllFiles(); // the folder list is complete on disk before it is read

    ScanResult result;
    collectPictures(listings, result);
    return result;
}

} // namespace engine
