#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QTemporaryDir>

namespace testing_support {

// A drive letter mapped to a fresh temporary folder for the life of the
// object (through MARLENBY_DRIVE_<letter>); the earlier mapping comes back
// afterwards.
class TempDrive {
public:
    explicit TempDrive(QChar letter = QLatin1Char('D'));
    ~TempDrive();
    TempDrive(const TempDrive &) = delete;
    TempDrive &operator=(const TempDrive &) = delete;

    // "D:\"
    [[nodiscard]] QString root() const;
    // The host folder behind the drive.
    [[nodiscard]] QString hostRoot() const;
    // The host path of a path relative to the drive, written with "\" or "/".
    [[nodiscard]] QString host(const QString &relative) const;

    // Creates the folder (and its parents) relative to the drive.
    void mkdir(const QString &relative) const;
    // Creates a file relative to the drive (and its folder), with contents.
    void write(const QString &relative, const QByteArray &contents = {}) const;

private:
    QChar m_letter;
    QTemporaryDir m_dir;
    QByteArray m_variable;
    QByteArray m_previous;
    bool m_hadPrevious;
};

} // namespace testing_support
