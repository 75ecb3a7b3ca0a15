/*
 * Tries the resource path as given, then with ".png" added, and keeps the outcome in a static
 * hash, null pixmaps included, so a failed name is not tried again.
 */
#include "support/QVTMNamedImage.h"

#include <QHash>

QPixmap qvtmNamedImage(const QString &name)
{
    static QHash<QString, QPixmap> loaded;
    const auto found = loaded.constFind(name);
    if (found != loaded.constEnd())
        return *found;
    const QString base = QStringLiteral(":/uikit/images/") + name;
    QPixmap image(base);
    if (image.isNull() && !name.endsWith(QLatin1String(".png")))
        image = QPixmap(base + QStringLiteral(".png"));
    loaded.insert(name, image);
    return image;
}
