#include "support/process_state.h"

#include "platform/files/folder_enumeration.h"
#include "platform/files/text_files.h"
#include "platform/forms/screen.h"
#include "platform/forms/show_cursor.h"
#include "platform/forms/window.h"
#include "platform/runtime/runtime.h"
#include "support/cursor_count.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

namespace testing_support {
namespace {

// The pointer's display count back to 0, through the calls the program
// itself makes.
void resetCursorCount()
{
    for (int count = cursorCount(); count > 0; --count)
        platform::showCursor(false);
    for (int count = cursorCount(); count < 0; ++count)
        platform::showCursor(true);
}

} // namespace

void resetProcessState()
{
    platform::Forms::unloadAllForTesting();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::closeAllFiles();
    platform::resetFolderEnumerationForTesting();
    resetCursorCount();
    platform::Runtime::resetForTesting();
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        platform::useScreenAt(primary->geometry().center());
}

} // namespace testing_support
