#include "screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace platform {
namespace {

double logicalDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    return dpi > 0 ? dpi : 96.0;
}

} // namespace

QRect screenGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

double twipsPerPixel()
{
    return kTwipsPerInch / logicalDpi();
}

float screenWidthTwips()
{
    return static_cast<float>(screenGeometry().width() * twipsPerPixel());
}

float screenHeightTwips()
{
    return static_cast<float>(screenGeometry().height() * twipsPerPixel());
}

int twipsToPixels(double twips)
{
    return static_cast<int>(std::lround(twips / twipsPerPixel()));
}

double pixelsToTwips(int pixels)
{
    return pixels * twipsPerPixel();
}

} // namespace platform
