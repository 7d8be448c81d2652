#pragma once

#include <QStringList>
#include <functional>

namespace testing_support {

// Runs body as a user without privileges, so that file permissions hold for
// it. When the tests run as an ordinary user, body runs here and now. When
// they run as root, body runs in a forked child that first hands the given
// host folders (and everything in them) to a user id no account uses, then
// takes that id; a failure in the child fails the calling test.
void runUnprivileged(const QStringList &hostFolders, const std::function<void()> &body);

} // namespace testing_support
