#pragma once

#include "inline_worker.h"
#include "launcher/form1.h"
#include "platform/forms/window.h"
#include "slideshow/frm_main.h"
#include "slideshow/program_windows.h"

#include <gtest/gtest.h>

namespace slideshow_testing {

// The whole program's windows, with the show started from the launcher the
// way the user starts it.
class SlideshowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        slideshow::defineWindows();
        engine::setShowWorker(&worker);
    }
    void TearDown() override { engine::setShowWorker(nullptr); }

    // Decodes and scans run at once, on the UI thread, unless held.
    InlineWorker worker;

    // Types the delay text into the launcher and presses Start; the show's
    // window, if it opened.
    static slideshow::FrmMain *start(const QString &delayText)
    {
        platform::Forms::show(QStringLiteral("Form1"));
        auto &launcher = platform::form<launcher::Form1>();
        launcher.Text1->setText(delayText);
        launcher.Command1->click();
        return static_cast<slideshow::FrmMain *>(platform::Forms::find(QStringLiteral("frmMain")));
    }
};

} // namespace slideshow_testing
