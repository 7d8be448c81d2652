#pragma once

#include "platform/forms/window.h"
#include "support/temp_drive.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace collection_testing {

// Stands in for the slideshow window, which this layer does not link: a
// window named "frmMain" that counts its loads and can run a hook inside
// its load.
class ShowWindowStandIn : public platform::Window {
public:
    static constexpr const char kName[] = "frmMain";
    ShowWindowStandIn() : platform::Window(QString::fromLatin1(kName)) {}

protected:
    void load() override;
};

// Defines "frmMain" as the stand-in, with a fresh load count and no hook.
void defineShowWindow();
[[nodiscard]] int showWindowLoads();
// Runs inside the next loads of the stand-in (until defineShowWindow()).
void onShowWindowLoad(std::function<void()> hook);

// Creates the chooser's default folder "C:\Program files\marlenby\horses"
// on the test's own drive C, with the given (empty) files in it, or removes
// the folder that created.
void createDefaultFolder(const testing_support::TempDrive &driveC, const QStringList &files = {});
void removeDefaultFolder(const testing_support::TempDrive &driveC);

} // namespace collection_testing
