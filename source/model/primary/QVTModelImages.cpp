/*
 * Finds the picture for a name, in the desktop's icon theme when it can and otherwise in the
 * application's resources, and keeps the result in a process-wide cache behind a mutex.
 */
#include "QVTModelImages.h"

#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QMutex>
#include <QMutexLocker>

namespace QVTModelImages {

QString resourcePath(const QString &imageName)
{
    return QStringLiteral(":/model/images/%1.png").arg(imageName);
}

QImage image(const QString &imageName, const QString &themeIconName)
{
    static QMutex mutex;
    static QHash<QString, QImage> cache;
    // Both names go into the key, because one picture name can give different images with and
    // without a theme icon.
    const QString key = imageName + QLatin1Char('|') + themeIconName;
    QMutexLocker lock(&mutex);
    if (const auto found = cache.constFind(key); found != cache.cend())
        return *found;
    QImage picture;
    // Theme icons need a GUI; a command-line run shows the application's own.
    if (!themeIconName.isEmpty() && qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        && QIcon::hasThemeIcon(themeIconName))
        picture = QIcon::fromTheme(themeIconName).pixmap(QSize(64, 64)).toImage();
    if (picture.isNull())
        picture = QImage(resourcePath(imageName));
    // A null image is kept too, so a name without a picture is not looked up again.
    cache.insert(key, picture);
    return picture;
}

} // namespace QVTModelImages
