#pragma once

// Encodes pictures and PNG chunks in memory for the loader tests, and
// writes them to files of their own.

#include "platform/pictures/picture.h"
#include "platform/runtime/errors.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace picture_test {

inline QByteArray encode(const QImage &image, const char *format, int quality = -1,
                         bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image))
        ADD_FAILURE() << "cannot write " << format << ": " << writer.errorString().toStdString();
    return bytes;
}

inline quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void appendBe32(QByteArray &bytes, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += char((value >> shift) & 0xff);
}

// A PNG chunk of `type` holding `data`, with its checksum.
inline QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk;
    appendBe32(chunk, quint32(data.size()));
    const QByteArray typed = QByteArray(type) + data;
    chunk += typed;
    appendBe32(chunk, crc32(typed));
    return chunk;
}

// A folder of its own for each test's files.
class PictureFiles : public ::testing::Test {
protected:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_dir;
};

// The error number loadPictureFile() raises, or 0 when it loads.
inline int errorOf(const QString &path, QSize bound = QSize(1024, 768))
{
    try {
        (void)platform::loadPictureFile(path, bound);
    } catch (const platform::RuntimeError &e) {
        return e.number();
    }
    return 0;
}

} // namespace picture_test
