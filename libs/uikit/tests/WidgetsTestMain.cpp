// Test entry point for tests that make widgets: they need a QApplication.

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Widget tests draw off screen unless told otherwise, also when ctest
    // lists them without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Mirvo Tests"));
    QCoreApplication::setApplicationName(QStringLiteral("mirvo-tests"));
    return RUN_ALL_TESTS();
}
