#include "load_picture.h"

#include "drives.h"
#include "screen.h"

#include <QGuiApplication>

namespace platform {

QSize screenDecodeBound()
{
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    return (QSizeF(screenGeometry().size()) * ratio).toSize();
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
