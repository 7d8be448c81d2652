#include "picture_endings.h"

#include <QStringView>
#include <algorithm>
#include <array>

namespace collection {
namespace {

constexpr std::array<QStringView, 9> kEndings = {
    u"jpeg", u".jpg", u".gif", u".bmp", u".tif", u".jpe", u".pic", u".tga", u"tiff",
};

[[nodiscard]] bool matchesEnding(QStringView lowered)
{
    return std::any_of(kEndings.begin(), kEndings.end(), [lowered](QStringView ending) {
        return std::equal(ending.begin(), ending.end(), lowered.begin(), lowered.end());
    });
}

} // namespace

bool hasPictureEnding(const QString &fileName)
{
    if (fileName.size() < 4)
        return false; // compared whole, it cannot equal a four-character ending
    const QStringView last = QStringView(fileName).right(4);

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

} // namespace collection
