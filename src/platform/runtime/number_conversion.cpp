#include "number_conversion.h"

#include "platform/runtime/errors.h"

#include <cfenv>
#include <cmath>
#include <optional>

namespace platform {
namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0x00A0);
}

// "&H1F" / "&O17": an integer in base 16 or 8, as a 16-bit pattern (so
// "&HFFFF" is -1).
std::optional<double> parseRadixLiteral(QStringView body)
{
    if (body.size() < 3 || body[0] != QLatin1Char('&'))
        return std::nullopt;
    const QChar kind = body[1].toUpper();
    const int base = kind == QLatin1Char('H') ? 16 : kind == QLatin1Char('O') ? 8 : 0;
    if (base == 0)
        return std::nullopt;
    bool ok = false;
    const qulonglong value = body.mid(2).toULongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    if (value > 0xFFFF)
        raise(err::Overflow);
    return static_cast<double>(static_cast<std::int16_t>(static_cast<std::uint16_t>(value)));
}

// A decimal number in the locale's format: sign, digits (with group
// separators between digits), decimal separator, fraction, exponent.
std::optional<double> parseDecimal(QStringView body, const QLocale &locale)
{
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    QString plain; // the number rewritten in the C locale's format
    qsizetype i = 0;
    const qsizetype n = body.size();
    if (i < n && (body[i] == QLatin1Char('+') || body[i] == QLatin1Char('-')))
        plain += body[i++];
    int digits = 0;
    while (i < n) {
        if (body[i].isDigit() && body[i].unicode() < 128) {
            plain += body[i++];
            ++digits;
        } else if (!group.isEmpty() && digits > 0 && body.mid(i).startsWith(group) &&
                   i + group.size() < n && body[i + group.size()].isDigit() && group != decimal) {
            i += group.size();
        } else {
            break;
        }
    }
    if (i < n && body.mid(i).startsWith(decimal)) {
        i += decimal.size();
        plain += QLatin1Char('.');
        while (i < n && body[i].isDigit() && body[i].unicode() < 128) {
            plain += body[i++];
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (body[i].toUpper() == QLatin1Char('E') || body[i].toUpper() == QLatin1Char('D'))) {
        plain += QLatin1Char('e');
        ++i;
        if (i < n && (body[i] == QLatin1Char('+') || body[i] == QLatin1Char('-')))
            plain += body[i++];
        int expDigits = 0;
        while (i < n && body[i].isDigit() && body[i].unicode() < 128) {
            plain += body[i++];
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok) // out of double's range
        raise(err::Overflow);
    return value;
}

} // namespace

Int16 toInt16(const QString &text, const QLocale &locale)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    const QStringView body = QStringView(text).mid(first, last - first);
    if (body.isEmpty())
        raise(err::TypeMismatch);

    std::optional<double> value = parseRadixLiteral(body);
    if (!value)
        value = parseDecimal(body, locale);
    if (!value)
        raise(err::TypeMismatch);

    // Halves go to the even neighbour: the default rounding mode of
    // nearbyint.
    const int previousMode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(*value);
    std::fesetround(previousMode);
    if (!(rounded >= -32768.0 && rounded <= 32767.0))
        raise(err::Overflow);
    return static_cast<Int16>(rounded);
}

} // namespace platform
