#include "support/test_environment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcessEnvironment>

namespace testing_support {
namespace {

QString g_root;

void setFolder(const char *variable, const QString &folder)
{
    QDir().mkpath(folder);
    qputenv(variable, QFile::encodeName(folder));
}

} // namespace

IsolatedEnvironment::IsolatedEnvironment()
{
    g_root = m_root.path();
    const QStringList names = QProcessEnvironment::systemEnvironment().keys();
    for (const QString &name : names) {
        if (name.startsWith(QStringLiteral("MARLENBY_DRIVE_")))
            qunsetenv(name.toLocal8Bit().constData());
    }
    setFolder("MARLENBY_DRIVE_C", g_root + QStringLiteral("/drive_c"));
    setFolder("MARLENBY_DRIVE_Z", g_root + QStringLiteral("/drive_z"));
    setFolder("HOME", g_root + QStringLiteral("/home"));
    setFolder("XDG_DATA_HOME", g_root + QStringLiteral("/home/.local/share"));
}

QString IsolatedEnvironment::root()
{
    return g_root;
}

} // namespace testing_support
