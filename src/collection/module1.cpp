#include "module1.h"

#include "collection/mychoice.h"
#include "collection/picture_endings.h"
#include "platform/errors.h"
#include "platform/folder_enumeration.h"
#include "platform/folder_lists.h"
#include "platform/list_box.h"
#include "platform/text_files.h"

#include <QStringBuilder>
#include <cstddef>
#include <vector>

namespace Module1 {
namespace {

// The folder list file, written under one spelling and read back under the
// other (file names ignore case).
const QString kFolderListForOutput = QStringLiteral("C:\\TEST.TXT");
const QString kFolderListForInput = QStringLiteral("c:\\test.txt");
constexpr int kOutputFile = 3;
constexpr int kInputFile = 1;

const QLatin1Char kSeparator('\\');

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

// The subfolders of a folder (a path ending in "\"), in the order the
// enumeration returns them. A folder that cannot be enumerated, or whose
// entries cannot be queried, counts as having none.
std::vector<QString> subfoldersOf(const QString &folder)
{
    std::vector<QString> names;
    try {
        for (QString name = platform::dir(folder, platform::attr::Directory); !name.isEmpty();
             name = platform::dirNext()) {
            if (name == QLatin1String(".") || name == QLatin1String(".."))
                continue;
            if ((platform::getAttr(folder + name) & platform::attr::Directory) != 0)
                names.push_back(name);
        }
    } catch (const platform::RuntimeError &) {
        return {};
    }
    return names;
}

// Pass 1: the root's subfolders into record 0 and into the folder list file.
void scanRoot(FolderTable &table, const QString &root)
{
    FolderRecord &record = table.entry(0);
    record.folderPath = root;
    for (const QString &name : subfoldersOf(root)) {
        storeName(record, record.subfolderCount, name);
        ++record.subfolderCount;
        platform::printLine(kOutputFile, root + name + kSeparator);
    }
    record.subfolderTotal = record.subfolderCount;
}

// Pass 2: each first-level folder's subfolders into records 1..n; nothing
// is written.
void scanFirstLevel(FolderTable &table, const QString &root)
{
    const int firstLevel = table.entry(0).subfolderTotal;
    for (int i = 1; i <= firstLevel; ++i) {
        const QString path = root + nameAt(table.entry(0), i - 1) + kSeparator;
        FolderRecord &record = table.entry(static_cast<std::size_t>(i));
        record.folderPath = path;
        for (const QString &name : subfoldersOf(path)) {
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
void scanDeeperLevels(FolderTable &table)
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
            for (const QString &subfolder : subfoldersOf(folder)) {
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
// through the file list.
void collectPictures(platform::FileList &fileList, platform::ListBox &files)
{
    platform::openForInput(kInputFile, kFolderListForInput);
    while (!platform::eof(kInputFile)) {
        const QString folder = platform::lineInput(kInputFile);
        try {
            fileList.setPath(folder);
        } catch (const platform::RuntimeError &) {
            continue; // gone since the passes, or unreadable: nothing to collect
        }
        const int count = fileList.listCount();
        for (int f = 0; f < count; ++f) {
            const QString name = fileList.list(f);
            if (!collection::hasPictureEnding(name))
                continue;
            const QString &shown = fileList.path();
            if (shown.endsWith(kSeparator))
                files.addItem(shown % name);
            else
                files.addItem(shown % kSeparator % name);
        }
    }
    platform::closeAllFiles();
}

} // namespace

void ScanPictureFolders(QString &root, platform::ListBox &files)
{
    if (!root.endsWith(kSeparator))
        root += kSeparator;

    FolderTable table;
    platform::openForOutput(kOutputFile, kFolderListForOutput);
    platform::printLine(kOutputFile, root);
    scanRoot(table, root);
    scanFirstLevel(table, root);
    scanDeeperLevels(table);
    platform::closeAllFiles(); // the folder list is complete on disk before it is read

    // Reaching File1 loads the chooser when it is not loaded yet.
    collectPictures(*platform::form<collection::Mychoice>().File1, files);
}

} // namespace Module1
