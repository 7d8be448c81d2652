#include "help_text.h"

#include <QStringList>

namespace launcher {

QString helpText()
{
    const QStringList lines = {
        QString(48, QLatin1Char(' ')) + QStringLiteral("Marlenby Help "),
        QString(),
        QString(5, QLatin1Char(' ')) +
            QStringLiteral("Thank you for trying this program for adding beautiful scenes "),
        QStringLiteral("of horses to your computer desktop  To setup this program it must be "
                       "installed at "),
        QStringLiteral("C:\\Program files\\ Marlenby to function properly because  it looks for "
                       "the photos "),
        QStringLiteral("stored at C:Marlenby\\Horses. To slow or increase the rate the photos "
                       "pass you "),
        QStringLiteral("can just press the up or down arrow key. You can add any number of "
                       "additional "),
        QStringLiteral("photos youself if you wish to the horses folder at anytime or delete any "
                       "photos you "),
        QStringLiteral("like and the player will work the same. "),
        QStringLiteral("This program can be used as a screensaver but it designed as a "),
        QStringLiteral("slideshow so it isn't connected to the windows system and must be started "
                       "manually. "),
        QStringLiteral("Just press escape when you want to end this program"),
    };
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace launcher
