// The reference of the animation benchmark: every frame of an animation
// decoded once, in a loop, by Qt's reader (what playing it must do at the
// least), a few passes over the file. Prints, for the median pass:
//
//   frames N cpu_s C wall_s W play_s P cpu_per_play_s R
//
// with P the time the frames take to play (the sum of their delays, short
// ones as a tenth of a second) and R = C / P, the processor seconds one
// second of play costs.
//
//   animation_decode FILE [PASSES]      (default 3)

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

double seconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Pass {
    int frames = 0;
    double cpu = 0;
    double wall = 0;
    double play = 0;
};

Pass decodeOnce(const QString &path)
{
    Pass pass;
    const double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID);
    const double wall = seconds(CLOCK_MONOTONIC);
    QImageReader reader(path);
    for (;;) {
        const QImage frame = reader.read();
        if (frame.isNull())
            break;
        ++pass.frames;
        const int delay = reader.nextImageDelay();
        pass.play += (delay <= 10 ? 100 : delay) / 1000.0;
    }
    pass.cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu;
    pass.wall = seconds(CLOCK_MONOTONIC) - wall;
    return pass;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: animation_decode FILE [PASSES]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QImageReader::setAllocationLimit(0);
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    decodeOnce(path); // the file in the page cache, the plugin loaded
    std::vector<Pass> passes;
    for (int i = 0; i < count; ++i)
        passes.push_back(decodeOnce(path));
    std::sort(passes.begin(), passes.end(),
              [](const Pass &a, const Pass &b) { return a.cpu < b.cpu; });
    const Pass &median = passes[passes.size() / 2];
    if (median.frames == 0 || median.play <= 0) {
        std::fprintf(stderr, "no frames in %s\n", argv[1]);
        return 1;
    }
    std::printf("frames %d cpu_s %.3f wall_s %.3f play_s %.2f cpu_per_play_s %.4f\n", median.frames,
                median.cpu, median.wall, median.play, median.cpu / median.play);
    return 0;
}
