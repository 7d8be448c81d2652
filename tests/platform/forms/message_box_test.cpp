#include "platform/forms/message_box.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/runtime.h"
#include "support/runtime_spy.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

using testing_support::RuntimeSpy;

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

class MessageBoxTest : public ::testing::Test {
protected:
    void TearDown() override { RuntimeSpy::recordAgain(); }
};

// The program's run-time errors appear as a modal critical message box with
// one Ok button, and the program waits until the user closes it.
TEST_F(MessageBoxTest, AnErrorMessageIsAModalCriticalBox)
{
    platform::useMessageBoxes();
    std::optional<SeenBox> seen;
    // Runs inside the box's own event loop, once it is up.
    QTimer::singleShot(0, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(window);
            if (box && box->isVisible() && box->isModal()) {
                seen =
                    SeenBox{box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
                box->accept();
            }
        }
    });
    platform::showErrorMessage(platform::RuntimeError(platform::err::PathNotFound));

    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->title, QStringLiteral("marlenby"));
    EXPECT_EQ(seen->text, QStringLiteral("Run-time error '76':\n\nPath not found"));
    EXPECT_EQ(seen->icon, QMessageBox::Critical);
    EXPECT_EQ(seen->buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_TRUE(RuntimeSpy::messages().isEmpty());
}

} // namespace
