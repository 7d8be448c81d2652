#pragma once

#include <QString>

namespace platform {
class ListBox;
}

namespace Module1 {

// Builds the show's collection: finds the folders of the tree down to three
// levels below root, writes them one per line to the folder list file
// "C:\TEST.TXT" (root first, then every first-level folder, then for each
// first-level folder in turn its second-level folders followed by the
// third-level folders under each of them), reads the file back and appends
// to files, folder by folder in the file's order, the full path of every
// file that the chooser's file list (Mychoice::File1) shows there and whose
// name has a picture ending. Nothing is cleared: a second scan appends
// behind the first.
//
// A "\" is appended to root when it does not end in one. A folder that
// cannot be enumerated or listed counts as empty. Errors of the folder list
// file pass on to the caller, as do those of loading the chooser.
void ScanPictureFolders(QString &root, platform::ListBox &files);

} // namespace Module1
