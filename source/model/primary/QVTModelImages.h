#pragma once

#include <QImage>
#include <QString>

// The pictures the model names for its types: the application's own, from
// its resources, or the desktop icon theme's where a standard icon name fits.
namespace QVTModelImages {

// The resource path of the application's picture of that name.
QString resourcePath(const QString &imageName);
// The theme's icon of the standard name when the desktop theme has it (and
// a GUI runs), else the application's picture; read once per name.
QImage image(const QString &imageName, const QString &themeIconName = QString());

} // namespace QVTModelImages
