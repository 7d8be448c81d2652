// Times platform::loadPictureFile against a plain full decode followed by a
// smooth scale to the same bound, side by side in one run, on pictures
// generated at start-up in a temporary folder: camera-sized baseline and
// progressive JPEGs, a very large JPEG, a PNG and a JPEG that already fits.
//
//   picture_bench [Google Benchmark flags]
//
// After the Google Benchmark report it prints, for each picture, the wall
// and processor time per load of both (the medians when repetitions are
// asked for), the ratios reference/loader, the extra resident memory one load of each takes at its
// peak, and how far the loader's pixels are from the reference's (PSNR).

#include "bench_pictures.h"
#include "platform/pictures/picture.h"
#include "platform/runtime/errors.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <map>
#include <numbers>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The area a slide is shown in.
constexpr QSize kBound(1024, 768);

struct PictureCase {
    std::string name; // also the benchmark name after "loader/" or "reference/"
    QString path;
    QSize size;
    const char *format;
    bool progressive;
};

// What was measured outside the timed loops, per benchmark name.
struct Extra {
    double peakMiB = -1; // extra resident memory at the peak of one load; -1 when unknown
    QImage image;        // the picture as the first load gave it
};

std::map<std::string, Extra> g_extras;

bool writePicture(const PictureCase &c, std::uint64_t seed)
{
    const QImage image = bench::makePicture(c.size, seed);
    if (image.isNull())
        return false;
    QImageWriter writer(c.path, c.format);
    if (qstrcmp(c.format, "jpeg") == 0) {
        writer.setQuality(90);
        writer.setProgressiveScanWrite(c.progressive);
    }
    if (!writer.write(image)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(c.path),
                     qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

QImage loadWithLoader(const QString &path)
{
    return platform::loadPictureFile(path, kBound).image;
}

// What a viewer without a bound-aware loader does: decode every pixel, then
// scale smoothly to fit.
QImage loadReference(const QString &path)
{
    QImageReader::setAllocationLimit(0);
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage img = reader.read();
    return img.scaled(kBound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM"); nothing off Linux.
std::optional<long> statusKiB(const std::string &key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ':', 0) == 0)
            return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    }
    return std::nullopt;
}

// The rise of the resident set over its level before one call of `load`, at
// its highest: freed heap is handed back first, then the kernel's high-water
// mark is reset to the current resident set (Linux 4.0 and later).
double peakMiB(const std::function<QImage()> &load, QImage *image)
{
    malloc_trim(0);
    const std::optional<long> before = statusKiB("VmRSS");
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5" << std::flush;
    const bool reset = clear.good();
    *image = load();
    const std::optional<long> peak = statusKiB("VmHWM");
    if (!reset || !before || !peak)
        return -1;
    return double(*peak - *before) / 1024;
}

// The scale M/8 at which libjpeg's scaled IDCT makes the smallest picture
// that still covers the fit of `size` within the bound, as the loader asks
// for it.
int eighthsFor(QSize size)
{
    const QSize fit = size.scaled(kBound, Qt::KeepAspectRatio);
    if (fit.width() >= size.width())
        return 8;
    const double factor =
        std::min(double(size.width()) / fit.width(), double(size.height()) / fit.height());
    return std::clamp(int(std::ceil(8 / factor)), 1, 8);
}

// Runs `djpeg -scale M/8 -outfile /dev/null FILE` to its end; false when it
// cannot be started or fails.
bool runDjpeg(const std::string &djpeg, const std::string &scale, const std::string &file)
{
    std::vector<std::string> args = {djpeg, "-scale", scale, "-outfile", "/dev/null", file};
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, djpeg.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// libjpeg-turbo's own command-line decoder at the scale the loader decodes
// at, as a process a run (its start included).
void registerDjpeg(const PictureCase &c, const std::string &djpeg)
{
    const std::string scale = std::to_string(eighthsFor(c.size)) + "/8";
    const std::string file = QFile::encodeName(c.path).toStdString();
    benchmark::RegisterBenchmark(("djpeg/" + c.name).c_str(),
                                 [djpeg, scale, file](benchmark::State &state) {
                                     for (auto _ : state) {
                                         if (!runDjpeg(djpeg, scale, file)) {
                                             state.SkipWithError("djpeg failed");
                                             break;
                                         }
                                     }
                                     state.SetLabel("-scale " + scale);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

void registerCase(const PictureCase &c, const char *kind, QImage (*load)(const QString &))
{
    const std::string name = std::string(kind) + '/' + c.name;
    const QString path = c.path;
    Extra &extra = g_extras[name];
    load(path); // plugins and caches warm before the memory is measured
    extra.peakMiB = peakMiB([&] { return load(path); }, &extra.image);
    benchmark::RegisterBenchmark(
        name.c_str(),
        [path, load, name](benchmark::State &state) {
            QImage image;
            for (auto _ : state) {
                try {
                    image = load(path);
                } catch (const platform::RuntimeError &error) {
                    state.SkipWithError(qPrintable(error.text()));
                    break;
                }
                benchmark::DoNotOptimize(image.constBits());
                benchmark::ClobberMemory();
            }
            state.SetLabel(
                QStringLiteral("%1x%2").arg(image.width()).arg(image.height()).toStdString());
            const double peak = g_extras[name].peakMiB;
            if (peak >= 0)
                state.counters["peak_MiB"] = peak;
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime(); // Qt's smooth scaling shares large pictures among threads
}

// Peak signal-to-noise ratio of `a` against `b` over the red, green and blue
// channels; infinity when they are equal, nothing when the sizes differ.
std::optional<double> psnr(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return std::nullopt;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const double dr = qRed(p[col]) - qRed(q[col]);
            const double dg = qGreen(p[col]) - qGreen(q[col]);
            const double db = qBlue(p[col]) - qBlue(q[col]);
            sum += dr * dr + dg * dg + db * db;
        }
    }
    const double mse = sum / (3.0 * x.width() * x.height());
    if (mse == 0)
        return INFINITY;
    return 10 * std::log10(255.0 * 255.0 / mse);
}

// Wall-clock and processor time per load, in milliseconds; the processor
// time counts every thread of the process.
struct Times {
    double real = 0;
    double cpu = 0;
};

// The console report, keeping the times per load of each benchmark: the
// median of the repetitions when there are some, the single run otherwise.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run> &reports) override
    {
        for (const Run &run : reports) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.function_name;
            const Times times{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median")
                    m_median[name] = times;
            } else {
                m_single[name] = times;
            }
        }
        ConsoleReporter::ReportRuns(reports);
    }

    [[nodiscard]] std::optional<Times> times(const std::string &name) const
    {
        if (const auto it = m_median.find(name); it != m_median.end())
            return it->second;
        if (const auto it = m_single.find(name); it != m_single.end())
            return it->second;
        return std::nullopt;
    }

private:
    std::map<std::string, Times> m_median;
    std::map<std::string, Times> m_single;
};

void printSummary(const std::vector<PictureCase> &cases, const CollectingReporter &reporter)
{
    std::printf("\nPer load to fit %dx%d (medians when repeated; ms; CPU counts all threads):\n\n",
                kBound.width(), kBound.height());
    std::printf("%-27s %6s %9s %9s %7s %9s %9s %7s %7s %7s %7s\n", "", "file", "loader",
                "reference", "ratio", "loader", "reference", "ratio", "loader", "ref.", "");
    std::printf("%-27s %6s %9s %9s %7s %9s %9s %7s %7s %7s %7s\n", "picture", "MiB", "wall", "wall",
                "wall", "CPU", "CPU", "CPU", "peakMiB", "peakMiB", "PSNR dB");
    for (const PictureCase &c : cases) {
        const std::string loaderName = "loader/" + c.name;
        const std::string referenceName = "reference/" + c.name;
        const std::optional<Times> loader = reporter.times(loaderName);
        const std::optional<Times> reference = reporter.times(referenceName);
        if (!loader || !reference)
            continue; // filtered out, or failed
        const Extra &l = g_extras[loaderName];
        const Extra &r = g_extras[referenceName];
        const std::optional<double> quality = psnr(l.image, r.image);
        std::printf("%-27s %6.1f %9.1f %9.1f %7.2f %9.1f %9.1f %7.2f %7.0f %7.0f %7s\n",
                    c.name.c_str(), double(QFileInfo(c.path).size()) / (1024 * 1024), loader->real,
                    reference->real, reference->real / loader->real, loader->cpu, reference->cpu,
                    reference->cpu / loader->cpu, l.peakMiB, r.peakMiB,
                    !quality               ? "sizes!"
                    : std::isinf(*quality) ? "equal"
                                           : QByteArray::number(*quality, 'f', 1).constData());
    }
    std::printf("\nratio = reference / loader (above 1: the loader is faster). peakMiB: rise of\n"
                "the resident set during one load. PSNR: the loader's pixels against the\n"
                "reference's.\n");
}

void printDjpegSummary(const std::vector<PictureCase> &cases, const CollectingReporter &reporter)
{
    bool header = false;
    for (const PictureCase &c : cases) {
        const std::optional<Times> loader = reporter.times("loader/" + c.name);
        const std::optional<Times> djpeg = reporter.times("djpeg/" + c.name);
        if (!loader || !djpeg)
            continue;
        if (!header) {
            std::printf(
                "\nThe loader against djpeg -scale M/8 -outfile /dev/null (wall ms, medians "
                "when repeated):\n\n%-27s %7s %9s %9s %13s\n",
                "picture", "scale", "loader", "djpeg", "loader/djpeg");
            header = true;
        }
        std::printf("%-27s %5d/8 %9.1f %9.1f %13.2f\n", c.name.c_str(), eighthsFor(c.size),
                    loader->real, djpeg->real, loader->real / djpeg->real);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    platform::initPictureLoading(); // as the program does at start-up
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const auto at = [&](const char *file) { return folder.filePath(QString::fromLatin1(file)); };
    const std::vector<PictureCase> cases = {
        {"jpeg_6000x4000", at("camera.jpg"), {6000, 4000}, "jpeg", false},
        {"jpeg_progressive_6000x4000", at("camera-progressive.jpg"), {6000, 4000}, "jpeg", true},
        {"jpeg_12000x8000", at("panorama.jpg"), {12000, 8000}, "jpeg", false},
        {"png_3000x2000", at("drawing.png"), {3000, 2000}, "png", false},
        {"jpeg_1024x768", at("screen.jpg"), {1024, 768}, "jpeg", false},
    };
    std::fprintf(stderr, "writing the pictures in %s\n", qPrintable(folder.path()));
    for (const PictureCase &c : cases) {
        // The two camera pictures share their pixels; only the encoding differs.
        if (!writePicture(c, c.size == QSize(6000, 4000) ? 1 : std::uint64_t(c.size.width())))
            return 1;
    }
    const std::string djpeg =
        QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("djpeg"))).toStdString();
    if (djpeg.empty())
        std::fprintf(
            stderr,
            "djpeg is not installed (Debian: libjpeg-turbo-progs): no comparison with it\n");
    for (const PictureCase &c : cases) {
        try {
            registerCase(c, "loader", loadWithLoader);
        } catch (const platform::RuntimeError &error) {
            std::fprintf(stderr, "the loader refuses %s: %s\n", c.name.c_str(),
                         qPrintable(error.text()));
            return 1;
        }
        registerCase(c, "reference", loadReference);
        if (qstrcmp(c.format, "jpeg") == 0 && !djpeg.empty())
            registerDjpeg(c, djpeg);
    }

    CollectingReporter reporter(isatty(STDOUT_FILENO) ? CollectingReporter::OO_ColorTabular
                                                      : CollectingReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(cases, reporter);
    printDjpegSummary(cases, reporter);
    benchmark::Shutdown();
    return 0;
}
