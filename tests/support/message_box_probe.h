#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWindow>
#include <optional>

namespace testing_support {

// What a message box showed while it was up, and how it went.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QPointer<QWidget> parent;          // the window that owns the box
    QPointer<QWindow> transientParent; // what the window system keeps it above
    bool active = false;               // the box had the keyboard
    bool answered = false;             // the key closed the box
};

// Once the next modal message box is up (inside its own event loop), notes
// what it shows into `seen`, waits until it has the keyboard and types the
// key to its window, as the user would. A box the key leaves open is closed
// all the same, so that the test goes on; `answered` then stays false.
void answerNextBoxWith(Qt::Key key, std::optional<SeenBox> &seen);

} // namespace testing_support
