#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

// Thumbnails of pictures and of a PDF's first page, read from a file and
// scaled down to fit a size in pixels. Safe on any thread: each call reads
// the file with readers of its own (PDF documents are never shared between
// threads) and touches nothing of the GUI.
namespace QVTThumbnailMaker {

// A null image when the file is neither a picture nor a PDF that renders,
// or cannot be read. Pictures smaller than the bounds keep their size.
QImage thumbnailForFile(const QString &path, const QSizeF &pixelBounds);

} // namespace QVTThumbnailMaker
