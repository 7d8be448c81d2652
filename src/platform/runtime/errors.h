#pragma once

#include <QString>
#include <stdexcept>

namespace platform {

// Run-time error numbers the program can raise.
namespace err {
inline constexpr int InvalidProcedureCall = 5;
inline constexpr int Overflow = 6;
inline constexpr int OutOfMemory = 7;
inline constexpr int SubscriptOutOfRange = 9;
inline constexpr int InternalError = 51;
inline constexpr int TypeMismatch = 13;
inline constexpr int BadFileNameOrNumber = 52;
inline constexpr int FileNotFound = 53;
inline constexpr int BadFileMode = 54;
inline constexpr int FileAlreadyOpen = 55;
inline constexpr int DeviceIOError = 57;
inline constexpr int InputPastEndOfFile = 62;
inline constexpr int DeviceUnavailable = 68;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathFileAccessError = 75;
inline constexpr int PathNotFound = 76;
inline constexpr int InvalidPropertyValue = 380;
inline constexpr int InvalidPicture = 481;
} // namespace err

// The standard text of a run-time error number ("Application-defined or
// object-defined error" for numbers the program does not know).
[[nodiscard]] QString errorText(int number);

// A run-time error: a number and its standard text. Raised with raise(),
// trapped with an ordinary try/catch where a handler arms one, otherwise
// reported by the event guard (runtime.h), which ends the program.
class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(int number);
    // An error whose text says more than the number's standard text.
    RuntimeError(int number, QString text);
    [[nodiscard]] int number() const noexcept { return m_number; }
    [[nodiscard]] QString text() const { return m_text.isEmpty() ? errorText(m_number) : m_text; }

private:
    int m_number;
    QString m_text;
};

[[noreturn]] void raise(int number);

} // namespace platform
