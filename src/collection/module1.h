#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class FileList;
class ListBox;
} // namespace platform

namespace Module1 {

// Leaves a file list on the folder a scan listed last (engine::ScanResult::
// lastListedFolder), as the scan does to the chooser's; a folder gone since
// it was listed, or none, leaves the list where it was.
void leaveFileListOn(platform::FileList &fileList, const QString &lastListedFolder);

// The scan as the show once ran it on its own thread: a "\" is appended to
// root, the pictures found are appended to files (nothing is cleared, so a
// second scan appends behind the first), and the chooser's file list
// (Mychoice::File1, loading the chooser if need be) is left on the last
// folder listed. Errors pass on to the caller.
void ScanPictureFolders(QString &root, platform::ListBox &files);

} // namespace Module1
