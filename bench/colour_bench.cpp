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
// Each pair alternates, one of each a round; prints the medians of the
// wall-clock and the processor time (every thread of the process) as
// Markdown. On a busy machine the processor time is the steadier figure.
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
#include <ctime>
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

// Wall-clock and processor time of one run, in milliseconds.
struct Times {
    double wall = 0;
    double cpu = 0;
};

double processCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

Times timed(const std::function<void()> &work)
{
    const double cpuStart = processCpuMilliseconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    return {
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
        processCpuMilliseconds() - cpuStart};
}

// The medians of the wall-clock and of the processor times.
Times median(const std::vector<Times> &runs)
{
    const auto middle = [&](double Times::*field) {
        std::vector<double> values;
        for (const Times &run : runs)
            values.push_back(run.*field);
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    };
    return {middle(&Times::wall), middle(&Times::cpu)};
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
    std::vector<Times> converted;
    std::vector<Times> plain;
    for (int round = 0; round < rounds; ++round) {
        converted.push_back(timed([&] {
            const platform::Picture picture = engine::prepareForScreen(
                platform::loadPictureFile(path, screen.decodeBound), screen);
            (void)picture.image.constBits();
        }));
        plain.push_back(timed([&] {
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
    std::vector<Times> first;
    std::vector<Times> following;
    const int madeBefore = platform::colour::transformsMade();
    for (int round = 0; round < rounds; ++round) {
        platform::Picture fresh = shown;
        fresh.iccProfile = shiftedDisplayP3(0.0002 * (round + 1));
        first.push_back(timed([&] { (void)engine::prepareForScreen(fresh, screen); }));
        following.push_back(timed([&] { (void)engine::prepareForScreen(shown, screen); }));
    }
    const int made = platform::colour::transformsMade() - madeBefore;

    const Times with = median(converted);
    const Times without = median(plain);
    const Times made1 = median(first);
    const Times cached = median(following);
    std::printf("| 6000 x 4000 Display P3 JPEG loaded for a 1024 x 768 sRGB screen | wall ms | "
                "CPU ms |\n"
                "|---|---|---|\n"
                "| without conversion (profile dropped) | %.1f | %.1f |\n"
                "| with conversion | %.1f | %.1f |\n"
                "| what the conversion adds | %+.1f %% | %+.1f %% |\n\n",
                without.wall, without.cpu, with.wall, with.cpu,
                100 * (with.wall - without.wall) / without.wall,
                100 * (with.cpu - without.cpu) / without.cpu);
    std::printf("| 1024 x 683 picture converted from Display P3 to sRGB | wall ms | CPU ms |\n"
                "|---|---|---|\n"
                "| first picture of its profile (transform made) | %.2f | %.2f |\n"
                "| following pictures of that profile (transform from the cache) | %.2f | %.2f "
                "|\n\n"
                "Transforms made over the %d rounds of both: %d.\n",
                made1.wall, made1.cpu, cached.wall, cached.cpu, rounds, made);
    return 0;
}
