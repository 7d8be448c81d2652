#include "gif_writer.h"

#include <QHash>
#include <QList>

namespace testing_support {
namespace {

void appendLe16(QByteArray &bytes, int value)
{
    bytes += char(value & 0xff);
    bytes += char((value >> 8) & 0xff);
}

// Codes of eight bits (a minimum code size of 7), a clear code before every
// 126 pixels, so that the code size never grows: the table never needs a
// code above 255.
constexpr int kCodeSize = 7;
constexpr int kClear = 1 << kCodeSize;
constexpr int kEnd = kClear + 1;
constexpr int kTransparent = kClear - 1;
constexpr int kRun = kClear - 2;

QByteArray imageData(const QList<int> &indices)
{
    QByteArray codes;
    for (qsizetype i = 0; i < indices.size(); ++i) {
        if (i % kRun == 0)
            codes += char(kClear);
        codes += char(indices[i]);
    }
    codes += char(kEnd);
    QByteArray data;
    data += char(kCodeSize);
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        data += char(block.size());
        data += block;
    }
    data += char(0);
    return data;
}

// The rows of a frame `height` rows tall in the order an interlaced frame
// stores them.
QList<int> interlacedRows(int height)
{
    QList<int> rows;
    for (const auto &[first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
        for (int y = first; y < height; y += step)
            rows << y;
    }
    return rows;
}

} // namespace

QByteArray gifFile(QSize canvas, const std::vector<GifFrame> &frames, std::optional<int> loopCount,
                   std::optional<QRgb> background)
{
    QByteArray gif("GIF89a");
    appendLe16(gif, canvas.width());
    appendLe16(gif, canvas.height());
    if (background) {
        gif += char(0x80); // a global colour table of two colours
        gif += char(0);    // the background: its first
        gif += char(0);    // pixel aspect ratio
        gif += char(qRed(*background));
        gif += char(qGreen(*background));
        gif += char(qBlue(*background));
        gif += QByteArray(3, '\0');
    } else {
        gif += char(0); // no global colour table
        gif += char(0); // background colour
        gif += char(0); // pixel aspect ratio
    }
    if (loopCount) {
        gif += QByteArray::fromHex("21ff0b") + "NETSCAPE2.0";
        gif += char(3);
        gif += char(1);
        appendLe16(gif, *loopCount);
        gif += char(0);
    }
    for (const GifFrame &frame : frames) {
        const QImage image = frame.image.convertToFormat(QImage::Format_ARGB32);
        QHash<QRgb, int> palette;
        QList<int> indices;
        bool transparent = false;
        QList<int> rows;
        for (int y = 0; y < image.height(); ++y)
            rows << y;
        if (frame.interlaced)
            rows = interlacedRows(image.height());
        for (const int y : rows) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) == 0) {
                    transparent = true;
                    indices << kTransparent;
                    continue;
                }
                auto it = palette.constFind(pixel | 0xff000000u);
                if (it == palette.cend())
                    it = palette.insert(pixel | 0xff000000u, int(palette.size()));
                indices << *it;
            }
        }
        // Graphic control: disposal, transparency, delay.
        gif += QByteArray::fromHex("21f904");
        gif += char(((frame.disposal & 7) << 2) | (transparent ? 1 : 0));
        appendLe16(gif, frame.delay);
        gif += char(transparent ? kTransparent : 0);
        gif += char(0);
        // The frame's place and its local colour table of 128 entries.
        gif += char(0x2c);
        appendLe16(gif, frame.at.x());
        appendLe16(gif, frame.at.y());
        appendLe16(gif, image.width());
        appendLe16(gif, image.height());
        gif += char(0x80 | (frame.interlaced ? 0x40 : 0) | (kCodeSize - 1));
        QByteArray table(3 * kClear, '\0');
        for (auto it = palette.cbegin(); it != palette.cend(); ++it) {
            table[3 * it.value()] = char(qRed(it.key()));
            table[3 * it.value() + 1] = char(qGreen(it.key()));
            table[3 * it.value() + 2] = char(qBlue(it.key()));
        }
        gif += table;
        gif += imageData(indices);
    }
    return gif + char(0x3b);
}

GifFrame solidFrame(QSize size, QRgb colour, int delay)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return {image, {0, 0}, delay, 1, false};
}

} // namespace testing_support
