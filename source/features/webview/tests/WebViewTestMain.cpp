// Test entry point for the bank browser: the web engine wants its
// environment and shared GL contexts before the application exists.
#include "QVTBankWebsitePage.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // No GPU and running as root here: software drawing, no sandbox.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Mirvo Tests"));
    QCoreApplication::setApplicationName(QStringLiteral("mirvo-webview-tests"));
    const int result = RUN_ALL_TESTS();
    // As at the application's end: the pages go before their profile.
    QVTBankWebsitePage::releaseAllPages();
    return result;
}
