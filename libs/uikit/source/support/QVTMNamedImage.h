#pragma once

#include <QPixmap>
#include <QString>

// The kit's named pictures (stripes, knobs, header strips, check marks,
// tab buttons), looked up by the name the interface files use, with or
// without ".png". Loaded once and shared; a null pixmap for an unknown name.
QPixmap qvtmNamedImage(const QString &name);
