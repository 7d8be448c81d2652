#include "errors.h"

namespace platform {

QString errorText(int number)
{
    switch (number) {
    case err::InvalidProcedureCall:
        return QStringLiteral("Invalid procedure call or argument");
    case err::Overflow:
        return QStringLiteral("Overflow");
    case err::OutOfMemory:
        return QStringLiteral("Out of memory");
    case err::SubscriptOutOfRange:
        return QStringLiteral("Subscript out of range");
    case err::TypeMismatch:
        return QStringLiteral("Type mismatch");
    case err::InternalError:
        return QStringLiteral("Internal error");
    case err::BadFileNameOrNumber:
        return QStringLiteral("Bad file name or number");
    case err::FileNotFound:
        return QStringLiteral("File not found");
    case err::BadFileMode:
        return QStringLiteral("Bad file mode");
    case err::FileAlreadyOpen:
        return QStringLiteral("File already open");
    case err::DeviceIOError:
        return QStringLiteral("Device I/O error");
    case err::InputPastEndOfFile:
        return QStringLiteral("Input past end of file");
    case err::DeviceUnavailable:
        return QStringLiteral("Device unavailable");
    case err::PermissionDenied:
        return QStringLiteral("Permission denied");
    case err::PathFileAccessError:
        return QStringLiteral("Path/File access error");
    case err::PathNotFound:
        return QStringLiteral("Path not found");
    case err::InvalidPropertyValue:
        return QStringLiteral("Invalid property value");
    case err::InvalidPicture:
        return QStringLiteral("Invalid picture");
    default:
        return QStringLiteral("Application-defined or object-defined error");
    }
}

RuntimeError::RuntimeError(int number)
    : std::runtime_error("run-time error " + std::to_string(number)), m_number(number)
{}

RuntimeError::RuntimeError(int number, QString text)
    : std::runtime_error("run-time error " + std::to_string(number)), m_number(number),
      m_text(std::move(text))
{}

void raise(int number)
{
    throw RuntimeError(number);
}

} // namespace platform
