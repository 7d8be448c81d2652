#include "appearance.h"

#include "platform/forms/screen.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace platform {
namespace {

QColor systemColor(quint32 index)
{
    const QPalette palette = QApplication::palette();
    // The classic scheme's values where the desktop's palette has no
    // equivalent role.
    switch (index) {
    case 0x05:
        return palette.color(QPalette::Active, QPalette::Base);
    case 0x07:
        return QColor(Qt::black); // menu text
    case 0x08:
        return palette.color(QPalette::Active, QPalette::Text);
    case 0x0E:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    default:
        return QColor(Qt::black);
    }
}

void registerSubstitutes()
{
    static const bool done = [] {
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   {QStringLiteral("Microsoft Sans Serif"),
                                    QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                    QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                                   {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"),
                                    QStringLiteral("DejaVu Serif")});
        return true;
    }();
    (void)done;
}

} // namespace

QColor colorFromCode(quint32 code)
{
    if (code & 0x80000000u)
        return systemColor(code & 0xFFu);
    return QColor(static_cast<int>(code & 0xFF), static_cast<int>((code >> 8) & 0xFF),
                  static_cast<int>((code >> 16) & 0xFF));
}

QFont classicFont(const QString &family, double pointSize, bool bold)
{
    registerSubstitutes();
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setStyleHint(family.contains(QStringLiteral("Times")) ? QFont::Serif : QFont::SansSerif);
    return font;
}

QFont defaultFont()
{
    return classicFont(QStringLiteral("MS Sans Serif"), 8.25);
}

void placeTwips(QWidget *widget, double left, double top, double width, double height)
{
    const int x = twipsToPixels(left);
    const int y = twipsToPixels(top);
    widget->setGeometry(x, y, twipsToPixels(left + width) - x, twipsToPixels(top + height) - y);
}

void setColors(QWidget *widget, const QColor &background, const QColor &text)
{
    QPalette palette = widget->palette();
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, background);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, text);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace platform
