#pragma once

#include "platform/runtime/int16.h"

#include <QLocale>
#include <QString>

namespace platform {

// The text read as a number and converted to a 16-bit integer, as the
// program converts the delay text: blanks before and after allowed, an
// optional sign, digits with the locale's group separators, a fraction after
// the locale's decimal separator and an exponent ("1e2"); "&H" and "&O"
// prefixes give hexadecimal and octal integers. A fraction is rounded to the
// nearest integer, an exact half to the even neighbour. Not a number
// (including the empty text) raises error 13; a value outside
// -32768..32767 after rounding raises error 6.
[[nodiscard]] Int16 toInt16(const QString &text, const QLocale &locale = QLocale());

} // namespace platform
