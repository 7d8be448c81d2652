#include "platform/picture.h"
#include "support/runtime_spy.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QtMessageHandler g_defaultHandler = nullptr;

// The offscreen platform cannot raise windows and says so at every show.
void quietMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QStringLiteral("does not support raise()")) ||
        message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    if (g_defaultHandler)
        g_defaultHandler(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" MARLENBY_OFFSCREEN_CONFIG);

    // Drive C of the tests is a fresh folder: no test ever touches the
    // user's own picture folder or scratch file.
    QTemporaryDir driveC;
    if (qEnvironmentVariableIsEmpty("MARLENBY_DRIVE_C"))
        qputenv("MARLENBY_DRIVE_C", driveC.path().toLocal8Bit());

    g_defaultHandler = qInstallMessageHandler(quietMessages);
    QApplication app(argc, argv);
    platform::initPictureLoading();
    ::testing::InitGoogleTest(&argc, argv);
    testing_support::RuntimeSpy::install();
    return RUN_ALL_TESTS();
}
