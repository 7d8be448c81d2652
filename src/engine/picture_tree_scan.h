#pragma once

#include <QString>
#include <QStringList>

namespace engine {

// What one scan of a folder tree found.
struct ScanResult {
    // The full path of every picture, in the order the show appends them.
    QStringList pictures;
    // The last folder of the folder list file that could be listed, as the
    // chooser's file list writes it; empty when none could.
    QString lastListedFolder;
};

// Scans the tree below root without any window, so it may run on a worker
// thread; only one scan may run at a time (it uses the numbered files 1 and
// 3). Finds the folders down to three levels below root, writes them one
// per line to the folder list file "C:\TEST.TXT" (root first, then every
// first-level folder, then for each first-level folder in turn its
// second-level folders followed by the third-level folders under each of
// them), reads exactly that file back and collects, folder by folder in the
// file's order, the full path of every visible plain file whose name has a
// picture ending, as the chooser's file list shows the folder. Each folder
// is read from the disk once. A "\" is appended to root when it does not
// end in one. A folder that cannot be enumerated or listed counts as empty,
// and an entry that vanishes while the scan runs is left out. Errors of the
// folder list file are raised.
[[nodiscard]] ScanResult scanPictureTree(QString root);

} // namespace engine
