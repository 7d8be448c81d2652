#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testing_support {

// The environment every test process runs in, whatever it inherited: drive C
// and drive Z are fresh folders, no other drive is mapped, and HOME and
// XDG_DATA_HOME are fresh folders too, so that nothing a test does can reach
// the user's own pictures, scratch file or settings. Set up once, first thing
// in main(); everything goes when the process ends.
class IsolatedEnvironment {
public:
    IsolatedEnvironment();
    IsolatedEnvironment(const IsolatedEnvironment &) = delete;
    IsolatedEnvironment &operator=(const IsolatedEnvironment &) = delete;

    // The folder that holds every folder named above.
    [[nodiscard]] static QString root();

private:
    QTemporaryDir m_root;
};

} // namespace testing_support
