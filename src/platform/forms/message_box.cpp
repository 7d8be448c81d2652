#include "message_box.h"

#include "platform/runtime/runtime.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace platform {

void useMessageBoxes()
{
    Runtime::setMessageSink([](const QString &title, const QString &text) {
        // The box belongs to the window the user is at (the show, the chooser,
        // the launcher): the window system keeps a child above its parent and
        // gives it the keyboard, even over a full-screen window (a transient
        // window on X11, a child toplevel on Wayland). Without an owner, a
        // Wayland compositor may leave the box behind the show, where no key
        // reaches it.
        QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Critical, title, text,
                                                    QMessageBox::Ok, QApplication::activeWindow());
        box->exec();
        // The box goes with its owner, should the owner go while it is up.
        delete box.data();
    });
}

} // namespace platform
