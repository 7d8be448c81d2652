// Writes the pictures of the show benchmark: camera-sized JPEGs of
// 6000 x 4000 pixels, the first half baseline and the rest progressive,
// each with pixels of its own; with display-p3, each tagged with the Display
// P3 profile (the same numbers, in another colour space).
//
//   show_pictures FOLDER [COUNT [display-p3]]      (default 6, untagged)

#include "bench_pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: show_pictures FOLDER [COUNT [display-p3]]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const int count = argc > 2 ? std::atoi(argv[2]) : 6;
    const QColorSpace colourSpace = argc > 3 && qstrcmp(argv[3], "display-p3") == 0
                                        ? QColorSpace(QColorSpace::DisplayP3)
                                        : QColorSpace();
    if (!folder.mkpath(QStringLiteral(".")) || count < 1) {
        std::fprintf(stderr, "cannot write %d pictures in %s\n", count, argv[1]);
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        const bool progressive = i >= count / 2;
        const QString name =
            QStringLiteral("camera-%1-%2.jpg")
                .arg(i + 1)
                .arg(progressive ? QStringLiteral("progressive") : QStringLiteral("baseline"));
        if (!bench::writeJpeg(folder.filePath(name), {6000, 4000}, std::uint64_t(i + 1),
                              progressive, colourSpace))
            return 1;
    }
    return 0;
}
