#include "show_cursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace platform {
namespace {

int g_count = 0;
bool g_hidden = false;

// The hidden pointer: an image with nothing in it. Qt::BlankCursor is not
// enough on Wayland, where Qt hides only a pointer image it has set itself:
// over a window the pointer entered without one (a show started from the
// keyboard while the pointer rested off the program's windows) the
// compositor went on drawing its own. A transparent image is set as any
// other, everywhere.
QCursor hiddenPointer()
{
    QPixmap nothing(16, 16);
    nothing.fill(Qt::transparent);
    return QCursor(nothing, 0, 0);
}

void apply()
{
    const bool hide = g_count < 0;
    if (hide == g_hidden)
        return;
    g_hidden = hide;
    if (hide)
        QGuiApplication::setOverrideCursor(hiddenPointer());
    else
        QGuiApplication::restoreOverrideCursor();
}

} // namespace

int showCursor(bool show)
{
#ifdef Q_OS_WIN
    // The system keeps the count and draws the pointer by it.
    g_count = ::ShowCursor(show ? TRUE : FALSE);
#else
    g_count += show ? 1 : -1;
    apply();
#endif
    return g_count;
}

} // namespace platform
