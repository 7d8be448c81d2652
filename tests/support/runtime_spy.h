#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace testing_support {

// Records what the run time would have shown and how the process would have
// ended, in place of the message box and the real end. The test main
// installs it; it is cleared before every test, together with every loaded
// window, the pointer count and the end of an earlier test.
class RuntimeSpy {
public:
    static void install();
    static void clear();
    // Puts the recorders back after a test installed a message sink of its
    // own.
    static void recordAgain();

    // The texts of the message boxes shown so far, and their titles.
    [[nodiscard]] static QStringList messages();
    [[nodiscard]] static QStringList titles();
    // The status the process ended with, if it ended.
    [[nodiscard]] static std::optional<int> endStatus();
};

} // namespace testing_support
