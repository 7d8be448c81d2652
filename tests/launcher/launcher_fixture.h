#pragma once

#include "launcher/form1.h"
#include "launcher/qhelp.h"
#include "platform/forms/window.h"
#include "platform/runtime/errors.h"

#include <gtest/gtest.h>
#include <memory>

namespace launcher_testing {

// Stands in for the slideshow window: counts its loads and can fail its load
// with a run-time error, as a bad delay text makes the real one fail.
class SlideshowStandIn : public platform::Window {
public:
    static constexpr const char kName[] = "frmMain";
    static inline int loads = 0;
    static inline int failWith = 0;
    SlideshowStandIn() : platform::Window(QString::fromLatin1(kName)) {}

protected:
    void load() override
    {
        ++loads;
        if (failWith)
            platform::raise(failWith);
    }
};

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SlideshowStandIn::loads = 0;
        SlideshowStandIn::failWith = 0;
        platform::defineForm<launcher::Form1>();
        platform::defineForm<launcher::Qhelp>();
        platform::defineForm<SlideshowStandIn>();
    }

    static launcher::Form1 &showLauncher()
    {
        platform::Forms::show(QStringLiteral("Form1"));
        return platform::form<launcher::Form1>();
    }
};

} // namespace launcher_testing
