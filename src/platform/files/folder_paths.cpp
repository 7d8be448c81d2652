#include "folder_paths.h"

#include "platform/files/drives.h"
#include "platform/runtime/errors.h"

#include <QFileInfo>
#include <optional>

namespace platform {

QString OpenFolder::windowsPath() const
{
    return QString(letter) + QStringLiteral(":\\") + names.join(QLatin1Char('\\'));
}

QStringList OpenFolder::ancestors() const
{
    QStringList paths{QString(letter) + QStringLiteral(":\\")};
    for (qsizetype i = 1; i <= names.size(); ++i)
        paths.append(paths.first() + names.mid(0, i).join(QLatin1Char('\\')));
    return paths;
}

namespace {

// "d:" alone, or "d:" and a blank and anything: the text of a drive list
// entry, which stands for the drive's root.
[[nodiscard]] bool isDriveEntry(const QString &text)
{
    return text.size() >= 2 && text.at(1) == QLatin1Char(':') &&
           (text.size() == 2 || text.at(2) == QLatin1Char(' '));
}

} // namespace

OpenFolder resolveFolder(const QString &windowsPath)
{
    if (windowsPath.size() < 2 || windowsPath.at(1) != QLatin1Char(':'))
        platform::raise(err::PathNotFound);
    const QChar letter = windowsPath.at(0).toUpper();
    if (letter < QLatin1Char('A') || letter > QLatin1Char('Z'))
        platform::raise(err::PathNotFound);
    const std::optional<QString> root = driveRoot(letter);
    if (!root)
        platform::raise(err::DeviceUnavailable);
    if (!isDriveReady(*root)) {
        // Drive C is the fixed disk and always ready: when its folder is
        // missing, so is every folder on it.
        platform::raise(letter == QLatin1Char('C') ? err::PathNotFound : err::DeviceUnavailable);
    }

    const QString path =
        isDriveEntry(windowsPath) ? windowsPath.left(2) + QLatin1Char('\\') : windowsPath;
    QString host;
    try {
        host = toHostPath(path);
    } catch (const RuntimeError &error) {
        // A control character cannot be in the name of a folder that exists.
        if (error.number() == err::BadFileNameOrNumber)
            platform::raise(err::PathNotFound);
        throw;
    }
    if (!QFileInfo(host).isDir())
        platform::raise(err::PathNotFound);
    // toHostPath builds the host path on the root it was given; what follows
    // the root are the names as the disk spells them.
    return OpenFolder{letter, host.mid(root->size()).split(QLatin1Char('/'), Qt::SkipEmptyParts)};
}

QString listedFolderPath(const QString &windowsPath)
{
    return resolveFolder(windowsPath).windowsPath();
}

} // namespace platform
