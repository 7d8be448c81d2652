#include "support/temp_drive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testing_support {

TempDrive::TempDrive(QChar letter)
    : m_letter(letter.toUpper()),
      m_variable("MARLENBY_DRIVE_" + QByteArray(1, static_cast<char>(m_letter.toLatin1())))
{
    m_hadPrevious = qEnvironmentVariableIsSet(m_variable.constData());
    m_previous = qgetenv(m_variable.constData());
    qputenv(m_variable.constData(), m_dir.path().toLocal8Bit());
}

TempDrive::~TempDrive()
{
    if (m_hadPrevious)
        qputenv(m_variable.constData(), m_previous);
    else
        qunsetenv(m_variable.constData());
}

QString TempDrive::root() const
{
    return QString(m_letter) + QStringLiteral(":\\");
}

QString TempDrive::hostRoot() const
{
    return m_dir.path();
}

QString TempDrive::host(const QString &relative) const
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return m_dir.path() + QLatin1Char('/') + rel;
}

void TempDrive::mkdir(const QString &relative) const
{
    QDir().mkpath(host(relative));
}

void TempDrive::write(const QString &relative, const QByteArray &contents) const
{
    const QString path = host(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(contents);
}

} // namespace testing_support
