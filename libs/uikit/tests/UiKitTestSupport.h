#pragma once

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

// The folder the tests' pictures go to: the environment's MIRVO_SCREENSHOT_DIR,
// else the build's screenshots folder; empty when neither names one.
inline QString screenshotDirectory()
{
    QString dir = qEnvironmentVariable("MIRVO_SCREENSHOT_DIR");
#ifdef MIRVO_SCREENSHOT_DIR
    if (dir.isEmpty())
        dir = QStringLiteral(MIRVO_SCREENSHOT_DIR);
#endif
    return dir;
}

// Saves what a widget shows, so a person can look at the test's windows.
inline void saveScreenshot(QWidget *widget, const QString &name)
{
    const QString dir = screenshotDirectory();
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

inline void saveScreenshot(const QImage &image, const QString &name)
{
    const QString dir = screenshotDirectory();
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}
