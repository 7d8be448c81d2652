#pragma once

// Encodes pictures in memory for the loader tests.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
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

} // namespace picture_test
