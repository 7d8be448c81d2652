// What converting a picture's colours to the monitor's costs, side by side
// in one run, on pictures generated at start-up in a temporary folder:
//
//   - the load of a 6000 x 4000 JPEG tagged Display P3 for a 1024 x 768
//     sRGB screen (platform::loadPictureFile, then engine::prepareForScreen),
//     with its conversion and without it (the profile dropped before the
//     preparation, so that sRGB meets sRGB and nothing is converted);
//   - the conversion of a 1024 x 683 picture in a profile the program has
//     not met before (the transform is made) against one in the profile of
//     the picture before (the transform is taken from the cache).
//
// Each pair alternates, one of each a round; prints the medians as Markdown.
//
//   colour_bench [ROUNDS]      (default 15)

#include "bench_pictures.h"
#include "engine/next_picture.h"
#include "platform/colour/icc_profiles.h"
#include "platform/colour/transform_cache.h"
#include "platform/pictures/picture.h"

#include <QColorSpace>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// The screen of the show: 1024 x 768 at 15 twips a pixel, no profile (sRGB).
engine::ScreenMetrics srgbScreen()
{
    engine::ScreenMetrics screen;
    screen.widthTwips = 1024 * 15;
    screen.heightTwips = 768 * 15;
    screen.decodeBound = {1024, 768};
    return screen;
}

double milliseconds(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Display P3 with its red primary moved by `shift` in x: a profile of its
// own for each shift, as a new camera's would be.
QByteArray shiftedDisplayP3(double shift)
{
    using platform::colour::Chromaticities;
    const Chromaticities p3{
        {0.3127, 0.3290}, {0.680 + shift, 0.320}, {0.265, 0.690}, {0.150, 0.060}};
    return platform::colour::profileFromGamma(platform::colour::ColourModel::Rgb, 1 / 2.2, p3);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    platform::initPictureLoading();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("display-p3.jpg"));
    if (!folder.isValid() ||
        !bench::writeJpeg(path, {6000, 4000}, 1, false, QColorSpace(QColorSpace::DisplayP3)))
        return 1;
    const engine::ScreenMetrics screen = srgbScreen();
    if (platform::loadPictureFile(path, screen.decodeBound).iccProfile.isEmpty()) {
        std::fprintf(stderr, "the loader found no profile in %s\n", qPrintable(path));
        return 1;
    }

    // The load, with and without the conversion.
    std::vector<double> converted;
    std::vector<double> plain;
    for (int round = 0; round < rounds; ++round) {
        converted.push_back(milliseconds([&] {
            const platform::Picture picture = engine::prepareForScreen(
                platform::loadPictureFile(path, screen.decodeBound), screen);
            (void)picture.image.constBits();
        }));
        plain.push_back(milliseconds([&] {
            platform::Picture picture = platform::loadPictureFile(path, screen.decodeBound);
            picture.iccProfile.clear();
            picture = engine::prepareForScreen(std::move(picture), screen);
            (void)picture.image.constBits();
        }));
    }

    // The conversion of a screen-sized picture: the first of its profile,
    // and one that follows a picture of the same profile.
    platform::Picture shown;
    shown.image = bench::makePicture({1024, 683}, 2).convertToFormat(QImage::Format_RGB32);
    shown.naturalSize = shown.image.size();
    shown.iccProfile = shiftedDisplayP3(0);
    (void)engine::prepareForScreen(shown, screen); // the same profile's transform made
    std::vector<double> first;
    std::vector<double> following;
    const int madeBefore = platform::colour::transformsMade();
    for (int round = 0; round < rounds; ++round) {
        platform::Picture fresh = shown;
        fresh.iccProfile = shiftedDisplayP3(0.0002 * (round + 1));
        first.push_back(milliseconds([&] { (void)engine::prepareForScreen(fresh, screen); }));
        following.push_back(milliseconds([&] { (void)engine::prepareForScreen(shown, screen); }));
    }
    const int made = platform::colour::transformsMade() - madeBefore;

    const double withConversion = median(converted);
    const double without = median(plain);
    std::printf("| 6000 x 4000 Display P3 JPEG loaded for a 1024 x 768 sRGB screen | median ms |\n"
                "|---|---|\n"
                "| without conversion (profile dropped) | %.1f |\n"
                "| with conversion | %.1f |\n"
                "| conversion's share of the load | %+.1f %% |\n\n",
                without, withConversion, 100 * (withConversion - without) / without);
    std::printf("| 1024 x 683 picture converted from Display P3 to sRGB | median ms |\n"
                "|---|---|\n"
                "| first picture of its profile (transform made) | %.2f |\n"
                "| following pictures of that profile (transform from the cache) | %.2f |\n"
                "| transforms made over the %d rounds of both | %d |\n",
                median(first), median(following), rounds, made);
    return 0;
}
