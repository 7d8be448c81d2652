// Which profiles the program takes, from pictures and for monitors, and
// the profiles it builds itself.

#include "platform/colour/icc_profiles.h"
#include "platform/colour/transform_cache.h"
#include "support/test_profiles.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

using platform::colour::ColourModel;
using platform::colour::isUsableDisplayProfile;
using platform::colour::isUsableSourceProfile;

// Each case names a profile source and the four answers expected from it: whether it is taken as
// an RGB, grey or CMYK picture profile, and whether it is taken for a monitor. The name also
// becomes the test's suffix through the instantiation's name generator, so it must hold only
// letters, digits and underscores, as gtest requires.
struct ProfileCase {
    std::string name;
    // A plain function pointer, so the captureless lambdas in the table convert to it, and each
    // test builds its profile afresh.
    QByteArray (*make)();
    bool rgbSource;
    bool greySource;
    bool cmykSource;
    bool display;
};

// Found by gtest through argument-dependent lookup, so a failing case is printed by its name
// instead of as raw bytes.
void PrintTo(const ProfileCase &c, std::ostream *os)
{
    *os << c.name;
}

// Builds a profile exactly one byte over the limit: the Display P3 bytes plus (kMaxProfileBytes -
// size + 1) zero bytes make kMaxProfileBytes + 1 in all, so the size limit alone must reject an
// otherwise valid profile.
QByteArray oversized()
{
    QByteArray icc = test_profiles::displayP3();
    return icc + QByteArray(platform::colour::kMaxProfileBytes - icc.size() + 1, '\0');
}

// Only RGB profiles are taken for a monitor. Grey and CMYK profiles are taken only for their own
// colour model, and device-link, abstract and named-colour classes, cut or oversized data and
// non-profile bytes are taken nowhere. HeaderOnly keeps 128 bytes, the size of an ICC header, so
// it has no tag table; Truncated keeps just the first 300 bytes.
const std::vector<ProfileCase> kProfiles = {
    {"Srgb", [] { return QByteArray(); }, true, false, false, true},
    {"BuiltInAdobeRgb", platform::colour::adobeRgbProfile, true, false, false, true},
    {"DisplayP3Version4", test_profiles::displayP3, true, false, false, true},
    {"ClutOnlyRgb", test_profiles::clutOnlyRgb, true, false, false, true},
    {"GreyLStar", test_profiles::greyLStar, false, true, false, false},
    {"CmykFormula", test_profiles::cmykFormula, false, false, true, false},
    {"DeviceLink", test_profiles::deviceLink, false, false, false, false},
    {"Abstract", test_profiles::abstractLab, false, false, false, false},
    {"NamedColourClass", test_profiles::namedColourClass, false, false, false, false},
    {"Truncated", [] { return test_profiles::displayP3().left(300); }, false, false, false, false},
    {"HeaderOnly", [] { return test_profiles::displayP3().left(128); }, false, false, false, false},
    {"LargerThanFourMebibytes", oversized, false, false, false, false},
    {"NotAProfile", [] { return QByteArray(4000, 'x'); }, false, false, false, false},
};

class ProfileUse : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileUse, IsTakenOnlyWhereItFits)
{
    const ProfileCase &c = GetParam();
    const QByteArray icc = c.make();
    EXPECT_EQ(isUsableSourceProfile(icc, ColourModel::Rgb), c.rgbSource);
    EXPECT_EQ(isUsableSourceProfile(icc, ColourModel::Grey), c.greySource);
    EXPECT_EQ(isUsableSourceProfile(icc, ColourModel::Cmyk), c.cmykSource);
    EXPECT_EQ(isUsableDisplayProfile(icc), c.display);
}

INSTANTIATE_TEST_SUITE_P(Profiles, ProfileUse, ::testing::ValuesIn(kProfiles),
                         [](const auto &info) { return info.param.name; });

// The built-in Adobe RGB converts as one made from the published figures.
TEST(BuiltInProfiles, AdobeRgbConvertsAsItsPublishedDefinition)
{
    // Each sample needs exact equality of the converted 8-bit values, not nearness: the three
    // primaries, a mid grey and one mixed colour.
    const QByteArray builtIn = platform::colour::adobeRgbProfile();
    const QByteArray reference = test_profiles::adobeRgb();
    for (QRgb colour : {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(128, 128, 128),
                        qRgb(200, 150, 40)}) {
        // Attaches the colour's QRgb value to any expectation that fails inside the loop.
        SCOPED_TRACE(colour);
        EXPECT_EQ(test_profiles::convertRgb(builtIn, {}, colour),
                  test_profiles::convertRgb(reference, {}, colour));
    }
    // Adobe RGB's green lies well outside sRGB: its red channel clips to 0.
    EXPECT_EQ(qRed(test_profiles::convertRgb(builtIn, {}, qRgb(0, 255, 0))), 0);
}

TEST(BuiltInProfiles, SrgbIsLittleCmsOwn)
{
    // The second profile is empty, which isSrgbEquivalent accepts as sRGB in the cases below, so
    // each colour must come back unchanged.
    const QByteArray srgb = platform::colour::srgbProfile();
    ASSERT_FALSE(srgb.isEmpty());
    for (QRgb colour : {qRgb(255, 0, 0), qRgb(30, 200, 90)})
        EXPECT_EQ(test_profiles::convertRgb(srgb, {}, colour), colour);
}

// The expectations accept sRGB written as a version 2 matrix profile, but reject one with sRGB's
// primaries and a plain 2.2 gamma, so a near curve is not enough.
struct SrgbCase {
    std::string name;
    QByteArray (*make)();
    bool srgb;
};

void PrintTo(const SrgbCase &c, std::ostream *os)
{
    *os << c.name;
}

class SrgbEquivalence : public ::testing::TestWithParam<SrgbCase> {};

TEST_P(SrgbEquivalence, IsTheWholeCubeComingBackAsItWas)
{
    EXPECT_EQ(platform::colour::isSrgbEquivalent(GetParam().make()), GetParam().srgb);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, SrgbEquivalence,
    ::testing::Values(SrgbCase{"Empty", [] { return QByteArray(); }, true},
                      SrgbCase{"BuiltInSrgb", platform::colour::srgbProfile, true},
                      SrgbCase{"SrgbAsVersion2Matrix", test_profiles::srgbVersion2, true},
                      SrgbCase{"Gamma22WithSrgbPrimaries", test_profiles::gamma22SrgbPrimaries,
                               false},
                      SrgbCase{"DisplayP3", test_profiles::displayP3, false},
                      SrgbCase{"Swapped", test_profiles::swappedPrimaries, false},
                      SrgbCase{"Garbage", [] { return QByteArray(900, 'g'); }, false}),
    [](const auto &info) { return info.param.name; });

// Inputs to profileFromGamma as a PNG picture would give them: colour model, gamma and
// chromaticities. The field made tells whether a profile should come back.
struct GammaCase {
    std::string name;
    ColourModel model;
    double gamma;
    platform::colour::Chromaticities chromaticities;
    bool made;
};

void PrintTo(const GammaCase &c, std::ostream *os)
{
    *os << c.name;
}

// sRGB's D65 white point followed by its red, green and blue primaries, each as an x, y pair.
const platform::colour::Chromaticities kSrgbChromaticities{
    {0.3127, 0.3290}, {0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};

class GammaProfiles : public ::testing::TestWithParam<GammaCase> {};

TEST_P(GammaProfiles, AreMadeFromPlausibleFiguresOnly)
{
    const GammaCase &c = GetParam();
    // An empty result means refusal; any profile that is made must also pass as a source profile
    // of the same model.
    const QByteArray icc = platform::colour::profileFromGamma(c.model, c.gamma, c.chromaticities);
    EXPECT_EQ(!icc.isEmpty(), c.made);
    if (c.made) {
        EXPECT_TRUE(isUsableSourceProfile(icc, c.model));
    }
}

// A gamma of 0.45455 is about 1/2.2. Zero and negative gammas are refused, and so is CMYK. A white
// point with y of 0 is refused too, because turning x, y into XYZ divides by y.
INSTANTIATE_TEST_SUITE_P(
    PngFigures, GammaProfiles,
    ::testing::Values(GammaCase{"Rgb", ColourModel::Rgb, 0.45455, kSrgbChromaticities, true},
                      GammaCase{"Grey", ColourModel::Grey, 1.0, kSrgbChromaticities, true},
                      GammaCase{"ZeroGamma", ColourModel::Rgb, 0, kSrgbChromaticities, false},
                      GammaCase{"NegativeGamma", ColourModel::Rgb, -1, kSrgbChromaticities, false},
                      GammaCase{"WhiteWithoutLuminance",
                                ColourModel::Rgb,
                                0.45455,
                                {{0.3127, 0}, {0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}},
                                false},
                      GammaCase{"Cmyk", ColourModel::Cmyk, 0.45455, kSrgbChromaticities, false}),
    [](const auto &info) { return info.param.name; });

// Pictures that say the same make the same profile, and so share a transform.
TEST(GammaProfilesConvert, AreTheSameForTheSameFigures)
{
    // Whole byte arrays are compared, so two calls with the same figures must agree on every byte,
    // while a gamma of 0.4 instead of 0.5 must change at least one.
    const QByteArray first =
        platform::colour::profileFromGamma(ColourModel::Rgb, 0.5, kSrgbChromaticities);
    EXPECT_EQ(platform::colour::profileFromGamma(ColourModel::Rgb, 0.5, kSrgbChromaticities),
              first);
    EXPECT_NE(platform::colour::profileFromGamma(ColourModel::Rgb, 0.4, kSrgbChromaticities),
              first);
}

// A gAMA of 1/2.2 with sRGB's chromaticities is near sRGB, but not sRGB.
TEST(GammaProfilesConvert, AsTheirCurveSays)
{
    const QByteArray icc =
        platform::colour::profileFromGamma(ColourModel::Rgb, 1 / 2.2, kSrgbChromaticities);
    // A dark grey of 20 must land within 8 of 20 but not on it: the pure power curve is close to
    // sRGB's curve but not the same.
    const QRgb dark = test_profiles::convertRgb(icc, {}, qRgb(20, 20, 20));
    EXPECT_NEAR(qGreen(dark), 20, 8);
    EXPECT_NE(qGreen(dark), 20);
    const QByteArray linear =
        platform::colour::profileFromGamma(ColourModel::Rgb, 1.0, kSrgbChromaticities);
    // Linear light of one half is sRGB 188.
    EXPECT_NEAR(qGreen(test_profiles::convertRgb(linear, {}, qRgb(128, 128, 128))), 188, 1);
}

} // namespace
