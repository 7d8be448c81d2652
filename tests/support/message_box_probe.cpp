#include "support/message_box_probe.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

namespace testing_support {
namespace {

QMessageBox *visibleModalBox()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(window);
        if (box && box->isVisible() && box->isModal())
            return box;
    }
    return nullptr;
}

} // namespace

void answerNextBoxWith(Qt::Key key, std::optional<SeenBox> &seen)
{
    QTimer::singleShot(0, [key, &seen] {
        const QPointer<QMessageBox> box = visibleModalBox();
        if (!box)
            return;
        const bool active = QTest::qWaitForWindowActive(box);
        seen = SeenBox{box->windowTitle(),
                       box->text(),
                       box->icon(),
                       box->standardButtons(),
                       box->parentWidget(),
                       box->windowHandle()->transientParent(),
                       active,
                       false};
        QTest::keyClick(box->windowHandle(), key);
        seen->answered = !box || !box->isVisible();
        if (!seen->answered)
            box->done(QMessageBox::Ok);
    });
}

} // namespace testing_support
