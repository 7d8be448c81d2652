#include "load_picture.h"

#include "platform/files/drives.h"

namespace platform {

Picture loadPicture(const QString &path, QSize bound)
{
    if (path.isEmpty())
        return {};
    return loadPictureFile(toHostPath(path), bound);
}

} // namespace platform
