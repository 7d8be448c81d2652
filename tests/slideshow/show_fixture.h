#pragma once

#include "collection/mychoice.h"
#include "platform/forms/folder_lists.h"
#include "platform/runtime/errors.h"
#include "slideshow_fixture.h"
#include "support/temp_drive.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <optional>
#include <stdexcept>

namespace slideshow_testing {

// The colours of the tests' pictures.
inline const QColor kRed(Qt::red);
inline const QColor kGreen(Qt::green);
inline const QColor kBlue(Qt::blue);

// A show over a picture folder of its own: drive C is a fresh folder whose
// default picture folder the test fills, and ticks are delivered by hand.
class ShowTest : public SlideshowTest {
protected:
    static inline const QString kPictures = QStringLiteral("Program files\\marlenby\\horses");

    testing_support::TempDrive driveC{QLatin1Char('C')};

    // Thrown by startShow() when the show does not open: GoogleTest fails the
    // test that called it and goes on with the next one.
    struct ShowDidNotOpen : std::runtime_error {
        ShowDidNotOpen() : std::runtime_error("the show's window did not open") {}
    };

    // Starts the show with the delay text; the test fails and ends there if
    // its window does not open.
    static slideshow::FrmMain &startShow(const QString &delayText)
    {
        slideshow::FrmMain *show = start(delayText);
        if (!show)
            throw ShowDidNotOpen();
        return *show;
    }

    // A picture file of the given size and colour, relative to the picture
    // folder (PNG inside, whatever the name: the loader reads by content).
    void picture(const QString &name, QColor color = Qt::red, QSize size = {80, 60}) const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = driveC.host(kPictures + QLatin1Char('\\') + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
    }

    // A file that is no picture, under a picture's name.
    void damaged(const QString &name) const
    {
        driveC.write(kPictures + QLatin1Char('\\') + name, "not a picture at all");
    }

    // The full program path of a file of the picture folder.
    static QString full(const QString &name)
    {
        return QStringLiteral("C:\\") + kPictures + QLatin1Char('\\') + name;
    }

    // The colour of the picture on the screen, or no colour when the screen
    // is black (no picture, or the image hidden).
    static std::optional<QColor> shownColor(const slideshow::FrmMain &show)
    {
        const platform::Picture &picture = show.imgPictures->picture();
        if (!show.imgPictures->isVisibleTo(&show) || picture.isNull())
            return std::nullopt;
        return picture.image.pixelColor(0, 0);
    }
};

// A show whose fit fails at chosen entries of the list, as a size the image
// control refused would.
class FailingFit : public slideshow::FrmMain {
public:
    static inline QList<int> failAt;
    void fitAndCentre() override
    {
        if (files.listCount() > 0 && failAt.contains(slides->picIndex())) // not at the opening
            platform::raise(platform::err::InvalidPropertyValue);
        FrmMain::fitAndCentre();
    }
};

} // namespace slideshow_testing
