// Times the folder tree scan against `find ROOT -maxdepth 4 -type f` on the
// same tree, alternating the two in one run, both on a warm cache.
//
//   scan_bench generate TREE   builds the tree in the (new) folder TREE
//   scan_bench run TREE [N]    N timed repetitions of each (default 7)

#include "engine/picture_tree_scan.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// 12 x 14 x 14 folders; 50 files in each third-level folder, 5 in every
// folder above; a mix of picture endings and other files.
constexpr int kFirstLevel = 12;
constexpr int kSecondLevel = 14;
constexpr int kThirdLevel = 14;
constexpr int kDeepFiles = 50;
constexpr int kUpperFiles = 5;
const char *const kEndings[] = {".jpg", ".JPG", ".jpeg", ".gif", ".txt",
                                ".bmp", ".png", ".TIFF", ".db",  ".tga"};

int g_created = 0;

bool writeFiles(const QString &folder, int count)
{
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 0; i < count; ++i) {
        const QString name =
            QStringLiteral("horse-%1%2")
                .arg(i, 3, 10, QLatin1Char('0'))
                .arg(QString::fromLatin1(kEndings[(i + g_created) % std::size(kEndings)]));
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        ++g_created;
    }
    return true;
}

int generate(const QString &tree)
{
    if (QFileInfo::exists(tree)) {
        std::fprintf(stderr, "%s exists already\n", qPrintable(tree));
        return 1;
    }
    bool ok = writeFiles(tree, kUpperFiles);
    for (int a = 0; a < kFirstLevel && ok; ++a) {
        const QString first = tree + QStringLiteral("/Stable %1").arg(a);
        ok = writeFiles(first, kUpperFiles);
        for (int b = 0; b < kSecondLevel && ok; ++b) {
            const QString second = first + QStringLiteral("/Year %1").arg(2000 + b);
            ok = writeFiles(second, kUpperFiles);
            for (int c = 0; c < kThirdLevel && ok; ++c)
                ok = writeFiles(second + QStringLiteral("/Horse %1").arg(c), kDeepFiles);
        }
    }
    if (!ok) {
        std::fprintf(stderr, "cannot write the tree\n");
        return 1;
    }
    std::printf("folders %d, files %d\n", 1 + kFirstLevel * (1 + kSecondLevel * (1 + kThirdLevel)),
                g_created);
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One run of find; the milliseconds it took, and the number of files it
// printed when count is given.
double timeFind(const QString &tree, int *count = nullptr)
{
    QProcess find;
    if (!count)
        find.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    find.start(QStringLiteral("find"), {tree, QStringLiteral("-maxdepth"), QStringLiteral("4"),
                                        QStringLiteral("-type"), QStringLiteral("f")});
    find.waitForFinished(-1);
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (count)
        *count = static_cast<int>(find.readAllStandardOutput().count('\n'));
    return ms;
}

double timeScan(int *pictures = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    const engine::ScanResult result = engine::scanPictureTree(QStringLiteral("D:\\tree"));
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (pictures)
        *pictures = int(result.pictures.size());
    return ms;
}

int run(const QString &tree, int repetitions)
{
    const QFileInfo info(tree);
    if (!info.isDir() || info.fileName() != QStringLiteral("tree")) {
        std::fprintf(stderr, "%s is not a generated tree (a folder named tree)\n",
                     qPrintable(tree));
        return 1;
    }
    // D: holds the tree; C: is a scratch drive for the folder list file.
    QTemporaryDir driveC;
    qputenv("MARLENBY_DRIVE_C", QFile::encodeName(driveC.path()));
    qputenv("MARLENBY_DRIVE_D", QFile::encodeName(info.absolutePath()));

    // Warm the cache, and check what each side sees.
    int found = 0;
    int pictures = 0;
    timeFind(info.absoluteFilePath(), &found);
    timeScan(&pictures);

    std::vector<double> findMs;
    std::vector<double> scanMs;
    for (int i = 0; i < repetitions; ++i) {
        findMs.push_back(timeFind(info.absoluteFilePath()));
        scanMs.push_back(timeScan());
    }
    const double findMedian = median(findMs);
    const double scanMedian = median(scanMs);
    std::printf("files found by find: %d\n", found);
    std::printf("pictures collected by the scan: %d\n", pictures);
    std::printf("repetitions: %d (alternating, after one warm-up run of each)\n", repetitions);
    std::printf("find median: %.1f ms (min %.1f, max %.1f)\n", findMedian,
                *std::min_element(findMs.begin(), findMs.end()),
                *std::max_element(findMs.begin(), findMs.end()));
    std::printf("scan median: %.1f ms (min %.1f, max %.1f)\n", scanMedian,
                *std::min_element(scanMs.begin(), scanMs.end()),
                *std::max_element(scanMs.begin(), scanMs.end()));
    std::printf("ratio scan/find: %.2f\n", scanMedian / findMedian);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args.at(1) == QStringLiteral("generate"))
        return generate(args.at(2));
    if ((args.size() == 3 || args.size() == 4) && args.at(1) == QStringLiteral("run"))
        return run(args.at(2), args.size() == 4 ? std::max(1, args.at(3).toInt()) : 7);
    std::fprintf(stderr, "usage: scan_bench generate TREE | scan_bench run TREE [N]\n");
    return 2;
}
