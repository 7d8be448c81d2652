#pragma once

// Builds TGA files byte by byte for the picture and TGA reader tests.

#include <QByteArray>
#include <QRgb>
#include <initializer_list>

namespace tga_test {

// The fields of a TGA header.
struct TgaFields {
    int imageType = 2;
    int width = 0;
    int height = 0;
    int pixelBits = 24;
    int descriptor = 0; // alpha bits, right-to-left (0x10), top-down (0x20)
    int mapType = 0;
    int mapFirst = 0;
    int mapLength = 0;
    int mapEntryBits = 0;
    QByteArray id = {};
};

inline void appendLe16(QByteArray &bytes, int value)
{
    bytes.append(char(value & 0xff));
    bytes.append(char((value >> 8) & 0xff));
}

inline void appendLe32(QByteArray &bytes, quint32 value)
{
    appendLe16(bytes, int(value & 0xffff));
    appendLe16(bytes, int(value >> 16));
}

// The header followed by the identification field.
inline QByteArray tgaHeader(const TgaFields &f)
{
    QByteArray bytes;
    bytes.append(char(f.id.size()));
    bytes.append(char(f.mapType));
    bytes.append(char(f.imageType));
    appendLe16(bytes, f.mapFirst);
    appendLe16(bytes, f.mapLength);
    bytes.append(char(f.mapEntryBits));
    appendLe16(bytes, 0); // x origin
    appendLe16(bytes, 0); // y origin
    appendLe16(bytes, f.width);
    appendLe16(bytes, f.height);
    bytes.append(char(f.pixelBits));
    bytes.append(char(f.descriptor));
    return bytes + f.id;
}

// Stored pixels in the byte order of the format.
inline QByteArray bgr(std::initializer_list<QRgb> colours)
{
    QByteArray bytes;
    for (QRgb c : colours) {
        bytes.append(char(qBlue(c)));
        bytes.append(char(qGreen(c)));
        bytes.append(char(qRed(c)));
    }
    return bytes;
}

inline QByteArray bgra(std::initializer_list<QRgb> colours)
{
    QByteArray bytes;
    for (QRgb c : colours) {
        bytes.append(char(qBlue(c)));
        bytes.append(char(qGreen(c)));
        bytes.append(char(qRed(c)));
        bytes.append(char(qAlpha(c)));
    }
    return bytes;
}

// Five bits a channel; the top bit carries an alpha of 255.
inline QByteArray rgb555(std::initializer_list<QRgb> colours)
{
    QByteArray bytes;
    for (QRgb c : colours) {
        const int v = ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3) |
                      (qAlpha(c) == 255 ? 0x8000 : 0);
        appendLe16(bytes, v);
    }
    return bytes;
}

// An extension area (of the fixed size, otherwise zero) with the given
// attributes type.
inline QByteArray tgaExtension(int attributesType)
{
    QByteArray bytes(495, '\0');
    bytes[0] = char(495 & 0xff);
    bytes[1] = char(495 >> 8);
    bytes[494] = char(attributesType);
    return bytes;
}

// The closing footer, pointing at an extension area at `extensionOffset`
// (0 for none).
inline QByteArray tgaFooter(quint32 extensionOffset = 0)
{
    QByteArray bytes;
    appendLe32(bytes, extensionOffset);
    appendLe32(bytes, 0);
    bytes.append("TRUEVISION-XFILE.");
    bytes.append('\0');
    return bytes;
}

// `body` (header and pixels) with an extension area of the given attributes
// type and a footer pointing at it.
inline QByteArray withExtension(const QByteArray &body, int attributesType)
{
    return body + tgaExtension(attributesType) + tgaFooter(quint32(body.size()));
}

} // namespace tga_test
