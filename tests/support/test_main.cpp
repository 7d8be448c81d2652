#include "support/runtime_spy.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" MARLENBY_OFFSCREEN_CONFIG);

    // Drive C of the tests is a fresh folder: no test ever touches the
    // user's own picture folder or scratch file.
    QTemporaryDir driveC;
    if (qEnvironmentVariableIsEmpty("MARLENBY_DRIVE_C"))
        qputenv("MARLENBY_DRIVE_C", driveC.path().toLocal8Bit());

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    testing_support::RuntimeSpy::install();
    return RUN_ALL_TESTS();
}
