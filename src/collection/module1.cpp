#include "module1.h"

#include "collection/mychoice.h"
#include "engine/picture_tree_scan.h"
#include "platform/forms/folder_lists.h"
#include "platform/forms/list_box.h"
#include "platform/runtime/errors.h"

namespace Module1 {

void ScanPictureFolders(QString &root, platform::ListBox &files)
{
    if (!root.endsWith(QLatin1Char('\\')))
        root += QLatin1Char('\\');
    const engine::ScanResult result = engine::scanPictureTree(root);
    for (const QString &picture : result.pictures)
        files.addItem(picture);
    // Reaching File1 loads the chooser when it is not loaded yet.
    leaveFileListOn(*platform::form<collection::Mychoice>().File1, result.lastListedFolder);
}

void leaveFileListOn(platform::FileList &fileList, const QString &lastListedFolder)
{
    if (lastListedFolder.isEmpty())
        return;
    try {
        fileList.setPath(lastListedFolder);
    } catch (const platform::RuntimeError &) {
        // gone since it was listed: the file list stays where it was
    }
}

} // namespace Module1
