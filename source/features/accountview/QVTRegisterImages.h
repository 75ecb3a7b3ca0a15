#pragma once

#include <QImage>
#include <QString>

// The register's small pictures among the application's resources, by the
// names rows, tick cells and the header ask for ("line_item_cleared.png",
// "paperclip", ...). Each is read once and kept; main thread only.
namespace QVTRegisterImages {

// ":/accountview/register/<name>", with ".png" added to a bare name.
QString resourcePath(const QString &name);
// A null image for a name that is not among them.
QImage imageNamed(const QString &name);
// The same picture darkened, as a button pushed in shows it.
QImage pressedImageNamed(const QString &name);

} // namespace QVTRegisterImages
