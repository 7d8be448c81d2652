#include "message_box.h"

#include "platform/runtime/runtime.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace platform {
namespace {

// Asks the window system for the keyboard for a window once the window is
// on the screen. A Wayland compositor takes the request only for a window it
// shows already, and may otherwise leave the keyboard with the window below,
// above all a full-screen one.
class ActivateWhenExposed : public QObject {
public:
    explicit ActivateWhenExposed(QWindow *window) : QObject(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWindow *>(watched);
        if (event->type() == QEvent::Expose && window->isExposed()) {
            window->removeEventFilter(this);
            // After the window's first frame, which follows this event.
            QTimer::singleShot(0, window, [window] { window->requestActivate(); });
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void useMessageBoxes()
{
    Runtime::setMessageSink([](const QString &title, const QString &text) {
        // The box belongs to the window the user is at (the show, the chooser,
        // the launcher): the window system keeps a child above its parent,
        // even a full-screen one (a transient window on X11, a child toplevel
        // on Wayland). Without an owner, a Wayland compositor may leave the
        // box behind the show, where no key reaches it.
        QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Critical, title, text,
                                                    QMessageBox::Ok, QApplication::activeWindow());
        box->winId(); // its window, to watch it come on the screen
        new ActivateWhenExposed(box->windowHandle());
        box->exec();
        // The box goes with its owner, should the owner go while it is up.
        delete box.data();
    });
}

} // namespace platform
