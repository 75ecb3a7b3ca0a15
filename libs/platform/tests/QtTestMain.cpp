// Test entry point for tests that need a QCoreApplication: the main thread's
// event loop, a main thread to hand work to, application names for settings.

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Mirvo Tests"));
    QCoreApplication::setApplicationName(QStringLiteral("mirvo-tests"));
    return RUN_ALL_TESTS();
}
