#include "load_picture.h"

#include "drives.h"
#include "screen.h"

namespace platform {

QSize screenDecodeBound()
{
    return (QSizeF(screenGeometry().size()) * screenDevicePixelRatio()).toSize();
}

Picture loadPicture(const QString &path, QSize bound)
{
    if (path.isEmpty())
        return {};
    return loadPictureFile(toHostPath(path), bound);
}

Picture loadPicture(const QString &path)
{
    return loadPicture(path, screenDecodeBound());
}

} // namespace platform
