#include "support/unprivileged.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <QDirIterator>
#include <QFile>
#include <cstdio>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace testing_support {

#ifndef Q_OS_UNIX
// Elsewhere the tests never run with more rights than a user has.
void runUnprivileged(const QStringList &, const std::function<void()> &body)
{
    body();
}
#else
namespace {

// A user id that no account of this machine has.
[[nodiscard]] uid_t unusedUid()
{
    for (uid_t uid = 60000; uid < 65000; ++uid) {
        if (::getpwuid(uid) == nullptr && ::getgrgid(static_cast<gid_t>(uid)) == nullptr)
            return uid;
    }
    return 65534;
}

[[nodiscard]] bool handOver(const QString &folder, uid_t uid)
{
    const auto chown = [uid](const QString &path) {
        return ::lchown(QFile::encodeName(path).constData(), uid, static_cast<gid_t>(uid)) == 0;
    };
    bool ok = chown(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ok = chown(it.next()) && ok;
    return ok;
}

// In the child: gives up root for good. Returns false when it could not.
[[nodiscard]] bool dropPrivileges(const QStringList &hostFolders)
{
    const uid_t uid = unusedUid();
    for (const QString &folder : hostFolders) {
        if (!handOver(folder, uid))
            return false;
    }
    return ::setgroups(0, nullptr) == 0 && ::setgid(static_cast<gid_t>(uid)) == 0 &&
           ::setuid(uid) == 0 && ::geteuid() == uid;
}

} // namespace

void runUnprivileged(const QStringList &hostFolders, const std::function<void()> &body)
{
    if (::geteuid() != 0) {
        body();
        return;
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << "fork failed";
    if (child == 0) {
        int status = 3;
        if (!dropPrivileges(hostFolders)) {
            ADD_FAILURE() << "the child could not give up root";
        } else {
            try {
                body();
            } catch (...) {
                ADD_FAILURE() << "an exception left the test's body";
            }
            status = ::testing::Test::HasFailure() ? 1 : 0;
        }
        std::fflush(nullptr);
        ::_exit(status);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged child did not exit";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the test failed in its unprivileged child (above)";
}

#endif

} // namespace testing_support
