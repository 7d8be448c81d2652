#include "picture_endings.h"

#include <QString>
#include <QStringView>
#include <algorithm>
#include <array>
#include <cstdint>

namespace engine {
namespace {

// Four UTF-16 code units in one number, the first in the high bits.
constexpr std::uint64_t packed(QStringView four)
{
    std::uint64_t value = 0;
    for (qsizetype i = 0; i < four.size(); ++i)
        value = (value << 16) | four.at(i).unicode();
    return value;
}

constexpr std::array<std::uint64_t, 9> kEndings = {
    packed(u"jpeg"), packed(u".jpg"), packed(u".gif"), packed(u".bmp"), packed(u".tif"),
    packed(u".jpe"), packed(u".pic"), packed(u".tga"), packed(u"tiff"),
};

[[nodiscard]] bool matchesEnding(QStringView lowered)
{
    const std::uint64_t value = packed(lowered);
    return std::find(kEndings.begin(), kEndings.end(), value) != kEndings.end();
}

} // namespace

bool hasPictureEnding(QStringView fileName)
{
    if (fileName.size() < 4)
        return false; // compared whole, it cannot equal a four-character ending
    const QStringView last = fileName.right(4);

    // Nearly every name ends in ASCII: lower-case it in place, without the
    // cost of a new string for every file of the tree.
    std::array<char16_t, 4> lowered{};
    for (qsizetype i = 0; i < 4; ++i) {
        const char16_t c = last[i].unicode();
        if (c >= 0x80)
            return matchesEnding(last.toString().toLower());
        lowered[static_cast<size_t>(i)] =
            c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    }
    return matchesEnding(QStringView(lowered.data(), 4));
}

} // namespace engine
