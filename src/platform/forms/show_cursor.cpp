#include "show_cursor.h"

#include <QCursor>
#include <QGuiApplication>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace platform {
namespace {

int g_count = 0;
bool g_hidden = false;

void apply()
{
    const bool hide = g_count < 0;
    if (hide == g_hidden)
        return;
    g_hidden = hide;
    if (hide)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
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
