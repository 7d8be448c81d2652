#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

namespace platform {

// A colour as the program writes it: &H00BBGGRR& for a literal colour, or
// &H800000nn& for a system colour role that follows the user's scheme
// (05 window background, 07 menu text, 08 window text, 0E highlight text).
[[nodiscard]] QColor colorFromCode(quint32 code);

inline constexpr quint32 kWindowBackground = 0x80000005;
inline constexpr quint32 kMenuText = 0x80000007;
inline constexpr quint32 kWindowText = 0x80000008;
inline constexpr quint32 kHighlightText = 0x8000000E;

// A font by its classic name and point size; families this machine lacks
// ("MS Sans Serif", "Times New Roman") fall back to the closest it has.
[[nodiscard]] QFont classicFont(const QString &family, double pointSize, bool bold = false);
// The font of a control without one of its own: MS Sans Serif 8.25 pt.
[[nodiscard]] QFont defaultFont();

// Places a control in its window's client area; positions and sizes in
// twips.
void placeTwips(QWidget *widget, double left, double top, double width, double height);

// Gives a widget a solid background and text colour.
void setColors(QWidget *widget, const QColor &background, const QColor &text);

} // namespace platform
