#include "text_files.h"

#include "platform/files/drives.h"
#include "platform/runtime/errors.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <memory>

namespace platform {

namespace {

enum class Mode { Input, Output };

constexpr qint64 ChunkSize = 64 * 1024;

struct OpenFile {
    Mode mode;
    QString hostPath;
    QFile file;
    // Input only: bytes read from the file and not yet returned.
    QByteArray buffer;
    qsizetype position = 0;

    OpenFile(Mode m, const QString &path) : mode(m), hostPath(path), file(path) {}

    // Reads the next chunk onto the buffer; false at the end of the file.
    [[nodiscard]] bool fill()
    {
        if (position > 0) {
            buffer.remove(0, position);
            position = 0;
        }
        const qsizetype kept = buffer.size();
        if (buffer.capacity() < kept + ChunkSize)
            buffer.reserve(std::max(kept + ChunkSize, 2 * buffer.capacity()));
        buffer.resize(kept + ChunkSize);
        const qint64 got = file.read(buffer.data() + kept, ChunkSize);
        if (got < 0) {
            buffer.resize(kept);
            raise(err::DeviceIOError);
        }
        buffer.resize(kept + got);
        return got > 0;
    }

    [[nodiscard]] bool atEnd() { return position >= buffer.size() && !fill(); }
};

using FileTable = std::array<std::unique_ptr<OpenFile>, LastFileNumber + 1>;

[[nodiscard]] FileTable &files()
{
    static FileTable table;
    return table;
}

void checkNumber(int fileNumber)
{
    if (fileNumber < FirstFileNumber || fileNumber > LastFileNumber)
        raise(err::BadFileNameOrNumber);
}

// The open file under the number, in the mode the caller needs.
[[nodiscard]] OpenFile &openFile(int fileNumber, Mode needed)
{
    checkNumber(fileNumber);
    OpenFile *file = files()[static_cast<size_t>(fileNumber)].get();
    if (file == nullptr)
        raise(err::BadFileNameOrNumber);
    if (file->mode != needed)
        raise(err::BadFileMode);
    return *file;
}

// Why a file could not be opened, worked out from what is on disk.
[[nodiscard]] int openFailure(const QString &hostPath, Mode mode)
{
    const QFileInfo info(hostPath);
    if (info.isDir())
        return err::PathFileAccessError;
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        return err::PathNotFound;
    if (!info.exists()) {
        if (mode == Mode::Input)
            return err::FileNotFound;
        return folder.isWritable() ? err::PathFileAccessError : err::PermissionDenied;
    }
    const bool allowed = mode == Mode::Input ? info.isReadable() : info.isWritable();
    return allowed ? err::PathFileAccessError : err::PermissionDenied;
}

void open(int fileNumber, const QString &windowsPath, Mode mode)
{
    checkNumber(fileNumber);
    FileTable &table = files();
    if (table[static_cast<size_t>(fileNumber)])
        raise(err::FileAlreadyOpen);
    const QString hostPath = toHostPath(windowsPath);

    // A file being written is not opened a second time, and one that is
    // open is not emptied under the reader.
    for (const std::unique_ptr<OpenFile> &other : table) {
        if (other && other->hostPath == hostPath &&
            (mode == Mode::Output || other->mode == Mode::Output))
            raise(err::FileAlreadyOpen);
    }

    // A pipe or a device would make the open wait for the other end.
    const QFileInfo existing(hostPath);
    if (existing.exists() && !existing.isFile() && !existing.isDir())
        raise(err::PathFileAccessError);

    auto file = std::make_unique<OpenFile>(mode, hostPath);
    const QIODevice::OpenMode openMode =
        QIODevice::Unbuffered |
        (mode == Mode::Input ? QIODevice::ReadOnly : QIODevice::WriteOnly | QIODevice::Truncate);
    if (!file->file.open(openMode))
        raise(openFailure(hostPath, mode));

    if (mode == Mode::Input && file->fill() && file->buffer.startsWith("\xEF\xBB\xBF"))
        file->position = 3; // a byte order mark is not part of the first line
    table[static_cast<size_t>(fileNumber)] = std::move(file);
}

} // namespace

void openForOutput(int fileNumber, const QString &windowsPath)
{
    open(fileNumber, windowsPath, Mode::Output);
}

void openForInput(int fileNumber, const QString &windowsPath)
{
    open(fileNumber, windowsPath, Mode::Input);
}

void printLine(int fileNumber, const QString &text)
{
    OpenFile &file = openFile(fileNumber, Mode::Output);
    const QByteArray bytes = text.toUtf8() + "\r\n";
    if (file.file.write(bytes) != bytes.size())
        raise(err::DeviceIOError);
}

QString lineInput(int fileNumber)
{
    OpenFile &file = openFile(fileNumber, Mode::Input);
    if (file.atEnd())
        raise(err::InputPastEndOfFile);

    qsizetype scanned = file.position;
    for (;;) {
        const char *data = file.buffer.constData();
        const qsizetype size = file.buffer.size();
        qsizetype end = scanned;
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        if (end == size) {
            // No line end yet: read on, or take the rest as the last line.
            scanned = end - file.position;
            if (file.fill()) {
                scanned += file.position;
                continue;
            }
            const QString line = QString::fromUtf8(file.buffer.mid(file.position));
            file.position = file.buffer.size();
            return line;
        }

        const QString line = QString::fromUtf8(data + file.position, end - file.position);
        const bool carriageReturn = data[end] == '\r';
        file.position = end + 1;
        // CR LF is one line end, even when the LF is in the next chunk.
        if (carriageReturn && !file.atEnd() && file.buffer.at(file.position) == '\n')
            ++file.position;
        return line;
    }
}

bool eof(int fileNumber)
{
    return openFile(fileNumber, Mode::Input).atEnd();
}

void closeAllFiles()
{
    for (std::unique_ptr<OpenFile> &file : files())
        file.reset();
}

} // namespace platform
