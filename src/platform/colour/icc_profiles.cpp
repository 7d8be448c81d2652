#include "icc_profiles.h"

#include "platform/colour/colour_context.h"
#include "platform/colour/transform_cache.h"

#include <QRgb>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace platform::colour {

namespace {

struct CurveFreer {
    void operator()(cmsToneCurve *curve) const { cmsFreeToneCurve(curve); }
};
using Curve = std::unique_ptr<cmsToneCurve, CurveFreer>;

void describe(cmsHPROFILE profile, const char *description)
{
    cmsMLU *text = cmsMLUalloc(colourContext(), 1);
    if (!text)
        return;
    cmsMLUsetASCII(text, "en", "US", description);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
}

QByteArray bytesOf(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile, nullptr, &size) || size == 0)
        return {};
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
        return {};
    // The header's creation time (12 bytes at 24) is cleared, so that a
    // profile made twice from the same figures has the same bytes, and
    // finds its transform in the cache.
    if (bytes.size() >= 128)
        std::fill(bytes.begin() + 24, bytes.begin() + 36, '\0');
    return bytes;
}

cmsCIExyY xyY(QPointF xy)
{
    return {xy.x(), xy.y(), 1.0};
}

// An RGB matrix profile of the given chromaticities with one tone curve
// for the three channels.
QByteArray rgbProfile(const Chromaticities &c, const Curve &curve, const char *description)
{
    const cmsCIExyY white = xyY(c.white);
    const cmsCIExyYTRIPLE primaries = {xyY(c.red), xyY(c.green), xyY(c.blue)};
    cmsToneCurve *curves[3] = {curve.get(), curve.get(), curve.get()};
    const Profile profile(cmsCreateRGBProfileTHR(colourContext(), &white, &primaries, curves));
    if (!profile)
        return {};
    describe(profile.get(), description);
    return bytesOf(profile.get());
}

} // namespace

bool isUsableSourceProfile(const QByteArray &icc, ColourModel model)
{
    if (icc.isEmpty())
        return model == ColourModel::Rgb;
    const cmsUInt32Number format = model == ColourModel::Grey   ? kGrey32
                                   : model == ColourModel::Cmyk ? kInk32
                                                                : kRgb32;
    return cachedTransform(icc, format, {}, kRgb32) != nullptr;
}

bool isUsableDisplayProfile(const QByteArray &icc)
{
    return icc.isEmpty() || cachedTransform({}, kRgb32, icc, kRgb32) != nullptr;
}

bool isSrgbEquivalent(const QByteArray &icc)
{
    if (icc.isEmpty())
        return true;
    const std::shared_ptr<void> transform = cachedTransform(icc, kRgb32, {}, kRgb32);
    if (!transform)
        return false;
    constexpr int kSteps = 6; // 0, 51, 102, 153, 204, 255 on each channel
    std::vector<QRgb> grid;
    for (int r = 0; r < kSteps; ++r)
        for (int g = 0; g < kSteps; ++g)
            for (int b = 0; b < kSteps; ++b)
                grid.push_back(qRgb(r * 51, g * 51, b * 51));
    std::vector<QRgb> converted(grid.size());
    cmsDoTransform(transform.get(), grid.data(), converted.data(), cmsUInt32Number(grid.size()));
    for (std::size_t i = 0; i < grid.size(); ++i) {
        if (std::abs(qRed(grid[i]) - qRed(converted[i])) > 1 ||
            std::abs(qGreen(grid[i]) - qGreen(converted[i])) > 1 ||
            std::abs(qBlue(grid[i]) - qBlue(converted[i])) > 1)
            return false;
    }
    return true;
}

QByteArray srgbProfile()
{
    static const QByteArray bytes = [] {
        const Profile profile(cmsCreate_sRGBProfileTHR(colourContext()));
        return bytesOf(profile.get());
    }();
    return bytes;
}

QByteArray adobeRgbProfile()
{
    static const QByteArray bytes = [] {
        const Curve gamma(cmsBuildGamma(colourContext(), 563.0 / 256.0));
        if (!gamma)
            return QByteArray();
        return rgbProfile({{0.3127, 0.3290}, {0.64, 0.33}, {0.21, 0.71}, {0.15, 0.06}}, gamma,
                          "Adobe RGB (1998)");
    }();
    return bytes;
}

QByteArray profileFromGamma(ColourModel model, double encodingGamma,
                            const Chromaticities &chromaticities)
{
    const auto plausible = [](QPointF xy) {
        return xy.x() > 0 && xy.x() <= 1 && xy.y() > 0 && xy.y() <= 1;
    };
    const Chromaticities &c = chromaticities;
    if (!(encodingGamma > 0.01 && encodingGamma < 100) || model == ColourModel::Cmyk ||
        !plausible(c.white) ||
        (model == ColourModel::Rgb &&
         (!plausible(c.red) || !plausible(c.green) || !plausible(c.blue))))
        return {};
    const Curve curve(cmsBuildGamma(colourContext(), 1.0 / encodingGamma));
    if (!curve)
        return {};
    if (model == ColourModel::Rgb)
        return rgbProfile(chromaticities, curve, "RGB from gamma and chromaticities");
    const cmsCIExyY white = xyY(chromaticities.white);
    const Profile profile(cmsCreateGrayProfileTHR(colourContext(), &white, curve.get()));
    if (!profile)
        return {};
    describe(profile.get(), "Grey from gamma");
    return bytesOf(profile.get());
}

} // namespace platform::colour
