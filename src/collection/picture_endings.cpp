#include "picture_endings.h"

#include <QStringView>
#include <array>

namespace collection {
namespace {

constexpr std::array<QStringView, 9> kEndings = {
    u"jpeg", u".jpg", u".gif", u".bmp", u".tif", u".jpe", u".pic", u".tga", u"tiff",
};

} // namespace

bool hasPictureEnding(const QString &fileName)
{
    if (fileName.size() < 4)
        return false; // compared whole, it cannot equal a four-character ending
    const QString ending = fileName.right(4).toLower();
    for (const QStringView candidate : kEndings) {
        if (ending == candidate)
            return true;
    }
    return false;
}

} // namespace collection
