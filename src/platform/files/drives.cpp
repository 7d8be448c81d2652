#include "drives.h"

#include "platform/runtime/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <array>
#include <mutex>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace platform {

namespace {

[[nodiscard]] bool isSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// "a" + "b" with one "/" between (the host root "/" already ends in one).
[[nodiscard]] QString joinHost(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

// True when something (a dangling link included) exists at the host path.
[[nodiscard]] bool hostEntryExists(const QString &hostPath)
{
#ifdef Q_OS_UNIX
    struct stat st;
    return ::lstat(QFile::encodeName(hostPath).constData(), &st) == 0;
#else
    const QFileInfo info(hostPath);
    return info.exists() || info.isSymLink();
#endif
}

// A UTF-16 code unit with its case folded (ASCII without a table look-up).
[[nodiscard]] char32_t folded(char16_t c)
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c;
    return QChar::toCaseFolded(char32_t(c));
}

[[nodiscard]] bool sameIgnoringCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && folded(a[i].unicode()) != folded(b[i].unicode()))
            return false;
    }
    return true;
}

// The name of the first visible entry of the folder equal to the component
// when case is ignored (first in listing order: ties go to the lower exact
// name), or an empty string.
[[nodiscard]] QString findIgnoringCase(const QString &hostFolder, const QString &component)
{
    const QStringList names =
        QDir(hostFolder)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::NoSort);
    QString best;
    for (const QString &name : names) {
        if (name.startsWith(QLatin1Char('.')) || !isRepresentableName(name))
            continue;
        if (!sameIgnoringCase(name, component))
            continue;
        if (best.isEmpty() || compareNames(name, best) < 0)
            best = name;
    }
    return best;
}

// The host folder of a drive with no variable of its own, or "".
[[nodiscard]] QString defaultDriveRoot(QChar upper)
{
#ifdef Q_OS_WIN
    const QString root = QString(upper) + QStringLiteral(":/");
    if (QFileInfo(root).isDir())
        return root;
    return {};
#else
    if (upper == QLatin1Char('C')) {
        QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
        if (dataHome.isEmpty() || QDir::isRelativePath(dataHome))
            dataHome = QDir::homePath() + QStringLiteral("/.local/share");
        return QDir::cleanPath(dataHome + QStringLiteral("/marlenby/drive_c"));
    }
    if (upper == QLatin1Char('Z'))
        return QStringLiteral("/");
    return {};
#endif
}

// The environment that decides where a drive is, as one string: the drive's
// own variable, or what its default depends on.
[[nodiscard]] QByteArray mappingInputs(QChar upper)
{
    static const std::array<QByteArray, 26> variables = [] {
        std::array<QByteArray, 26> names;
        for (char c = 'A'; c <= 'Z'; ++c)
            names[size_t(c - 'A')] = QByteArray("MARLENBY_DRIVE_") + c;
        return names;
    }();
    QByteArray own = qgetenv(variables[size_t(upper.unicode() - u'A')].constData());
    if (!own.isEmpty())
        return own;
    if (upper == QLatin1Char('C'))
        return '\0' + qgetenv("XDG_DATA_HOME") + '\0' + qgetenv("HOME");
    return {};
}

// The folders of the drives as last worked out, with the environment they
// came from: the paths are cleaned again only when the environment changes.
class DriveRoots {
public:
    [[nodiscard]] QString root(QChar upper)
    {
        const QByteArray inputs = mappingInputs(upper);
#ifdef Q_OS_WIN
        if (inputs.isEmpty())
            return defaultDriveRoot(upper); // a drive may come and go
#endif
        const std::lock_guard lock(m_mutex);
        Drive &drive = m_drives[size_t(upper.unicode() - u'A')];
        if (!drive.known || drive.inputs != inputs) {
            drive.known = true;
            drive.inputs = inputs;
            drive.root = inputs.isEmpty() || inputs.startsWith('\0')
                             ? defaultDriveRoot(upper)
                             : QDir::cleanPath(QFile::decodeName(inputs));
        }
        return drive.root;
    }

private:
    struct Drive {
        bool known = false;
        QByteArray inputs;
        QString root;
    };
    std::mutex m_mutex;
    std::array<Drive, 26> m_drives;
};

// A Windows path taken apart: its drive letter (upper case) and its
// components, "." and ".." resolved, joined by "/".
struct ParsedPath {
    QChar letter;
    QString relative;
};

[[nodiscard]] ParsedPath parseWindowsPath(const QString &windowsPath)
{
    if (windowsPath.size() < 2 || windowsPath.at(1) != QLatin1Char(':'))
        raise(err::BadFileNameOrNumber);
    const QChar letter = windowsPath.at(0).toUpper();
    if (letter < QLatin1Char('A') || letter > QLatin1Char('Z'))
        raise(err::BadFileNameOrNumber);

    ParsedPath parsed{letter, {}};
    parsed.relative.reserve(windowsPath.size());
    const qsizetype size = windowsPath.size();
    qsizetype start = 2;
    while (start < size) {
        qsizetype end = start;
        while (end < size && !isSeparator(windowsPath.at(end))) {
            if (windowsPath.at(end).unicode() < 0x20)
                raise(err::BadFileNameOrNumber);
            ++end;
        }
        const QStringView component = QStringView(windowsPath).mid(start, end - start);
        if (component == u"..") {
            parsed.relative.truncate(
                std::max<qsizetype>(parsed.relative.lastIndexOf(QLatin1Char('/')), 0));
        } else if (!component.isEmpty() && component != u".") {
            if (!parsed.relative.isEmpty())
                parsed.relative.append(QLatin1Char('/'));
            parsed.relative.append(component);
        }
        start = end + 1;
    }
    return parsed;
}

// The names of the host folders listed last, as rememberListedNames() was
// told them.
class ListedNames {
public:
    void remember(const QString &hostFolder, QStringList sortedNames)
    {
        const std::lock_guard lock(m_mutex);
        Folder &slot = m_folders[m_next];
        m_next = (m_next + 1) % m_folders.size();
        slot = Folder{hostFolder, std::move(sortedNames), 0};
    }

    void forget()
    {
        const std::lock_guard lock(m_mutex);
        for (Folder &folder : m_folders)
            folder = Folder{};
    }

    [[nodiscard]] bool contains(QStringView hostFolder, QStringView name)
    {
        const std::lock_guard lock(m_mutex);
        for (Folder &folder : m_folders) {
            if (folder.hostFolder.isNull() || folder.hostFolder != hostFolder)
                continue;
            const QStringList &names = folder.names;
            // Callers mostly ask for the names in listing order.
            if (folder.next < names.size() && names[folder.next] == name) {
                ++folder.next;
                return true;
            }
            const auto found = std::lower_bound(
                names.begin(), names.end(), name,
                [](const QString &a, QStringView b) { return compareNames(a, b) < 0; });
            if (found == names.end() || *found != name)
                return false;
            folder.next = found - names.begin() + 1;
            return true;
        }
        return false;
    }

private:
    struct Folder {
        QString hostFolder;
        QStringList names;
        qsizetype next = 0;
    };
    std::mutex m_mutex;
    std::array<Folder, 4> m_folders;
    size_t m_next = 0;
};

[[nodiscard]] ListedNames &listedNames()
{
    static ListedNames names;
    return names;
}

[[nodiscard]] DriveRoots &driveRoots()
{
    static DriveRoots roots;
    return roots;
}

} // namespace

std::optional<QString> driveRoot(QChar letter)
{
    const QChar upper = letter.toUpper();
    if (upper < QLatin1Char('A') || upper > QLatin1Char('Z'))
        return std::nullopt;
    QString root = driveRoots().root(upper);
    if (root.isEmpty())
        return std::nullopt;
    return root;
}

bool isDriveReady(const QString &hostRoot)
{
    return QFileInfo(hostRoot).isDir();
}

QList<QChar> mappedDrives()
{
    QList<QChar> letters;
    for (char c = 'A'; c <= 'Z'; ++c) {
        if (driveRoot(QLatin1Char(c)))
            letters.append(QLatin1Char(c));
    }
    return letters;
}

QString toHostPath(const QString &windowsPath)
{
    const ParsedPath parsed = parseWindowsPath(windowsPath);
    const std::optional<QString> root = driveRoot(parsed.letter);
    if (!root)
        raise(err::DeviceUnavailable);
    if (parsed.relative.isEmpty())
        return *root;

    // The common case: the path exists exactly as written, often in a
    // folder that was just listed.
    const QString exact = joinHost(*root, parsed.relative);
    const qsizetype slash = exact.lastIndexOf(QLatin1Char('/'));
    const QStringView exactFolder = QStringView(exact).left(std::max<qsizetype>(slash, 1));
    if (listedNames().contains(exactFolder, QStringView(exact).mid(slash + 1)) ||
        hostEntryExists(exact))
        return exact;

    const QStringList components = parsed.relative.split(QLatin1Char('/'));
    QString current = *root;
    for (qsizetype i = 0; i < components.size(); ++i) {
        const QString &component = components.at(i);
        const QString candidate = joinHost(current, component);
        if (hostEntryExists(candidate)) {
            current = candidate;
            continue;
        }
        const QString match = findIgnoringCase(current, component);
        if (match.isEmpty()) {
            // Nothing further down can exist: the rest is kept as written.
            const QStringList rest = components.mid(i);
            return joinHost(current, rest.join(QLatin1Char('/')));
        }
        current = joinHost(current, match);
    }
    return current;
}

void rememberListedNames(const QString &hostFolder, QStringList sortedNames)
{
    listedNames().remember(hostFolder, std::move(sortedNames));
}

void forgetListedNames()
{
    listedNames().forget();
}

int compareNames(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    int exact = 0;
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x == y)
            continue;
        const char32_t foldedX = folded(x);
        const char32_t foldedY = folded(y);
        if (foldedX != foldedY)
            return foldedX < foldedY ? -1 : 1;
        if (exact == 0)
            exact = x < y ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return exact;
}

bool isRepresentableName(const QString &hostName)
{
    for (const QChar c : hostName) {
        if (c.unicode() < 0x20 || c == QLatin1Char('\\'))
            return false;
    }
    return true;
}

QString joinPath(const QString &folder, const QString &name)
{
    qsizetype skip = 0;
    while (skip < name.size() && isSeparator(name.at(skip)))
        ++skip;
    const QString bare = name.mid(skip);
    if (folder.isEmpty())
        return bare;
    if (isSeparator(folder.back()))
        return folder + bare;
    return folder + QLatin1Char('\\') + bare;
}

} // namespace platform
