#include "testing.h"

#include "folder_enumeration.h"
#include "runtime.h"
#include "screen.h"
#include "show_cursor.h"
#include "text_files.h"
#include "window.h"

#include <QCoreApplication>
#include <QEvent>

namespace platform {

void resetProcessStateForTesting()
{
    Forms::unloadAllForTesting();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    closeAllFiles();
    resetFolderEnumerationForTesting();
    resetShowCursorForTesting();
    Runtime::resetForTesting();
    usePrimaryScreen();
}

} // namespace platform
