#pragma once

#include "platform/runtime/errors.h"

#include <QStringList>
#include <string>
#include <vector>

namespace testing_support {

// The run-time error number a call raises, or 0 when it raises none.
template <typename Call> int errorNumber(Call &&call)
{
    try {
        call();
    } catch (const platform::RuntimeError &error) {
        return error.number();
    }
    return 0;
}

// Texts as UTF-8 strings, so that a failed comparison prints them readably.
[[nodiscard]] inline std::vector<std::string> utf8(const QStringList &texts)
{
    std::vector<std::string> strings;
    strings.reserve(static_cast<std::size_t>(texts.size()));
    for (const QString &text : texts)
        strings.push_back(text.toStdString());
    return strings;
}

} // namespace testing_support
