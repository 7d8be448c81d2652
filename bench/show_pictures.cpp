// Writes the pictures of the show benchmark: camera-sized JPEGs of
// 6000 x 4000 pixels, the first half baseline and the rest progressive,
// each with pixels of its own.
//
//   show_pictures FOLDER [COUNT]      (default 6)

#include "bench_pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: show_pictures FOLDER [COUNT]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const int count = argc > 2 ? std::atoi(argv[2]) : 6;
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
                              progressive))
            return 1;
    }
    return 0;
}
