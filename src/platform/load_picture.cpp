#include "load_picture.h"

#include "drives.h"
#include "screen.h"

namespace platform {

Picture loadPicture(const QString &path)
{
    if (path.isEmpty())
        return {};
    return loadPictureFile(toHostPath(path), screenGeometry().size());
}

} // namespace platform
