#include "message_box.h"

#include "platform/runtime/runtime.h"

#include <QMessageBox>

namespace platform {

void useMessageBoxes()
{
    Runtime::setMessageSink([](const QString &title, const QString &text) {
        QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
        box.exec();
    });
}

} // namespace platform
