#include "QVTThumbnailMaker.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "base/QVTFLogging.h"

#include <poppler-qt6.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace QVTThumbnailMaker {

namespace {

// The pixel size a picture of `size` is drawn at within `bounds`: scaled
// down to fit, never up.
QSize fittedSize(const QSizeF &size, const QSizeF &bounds)
{
    if (size.isEmpty())
        return QSize();
    if (size.width() <= bounds.width() && size.height() <= bounds.height())
        return size.toSize();
    return size.scaled(bounds, Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
}

QImage pictureThumbnail(QIODevice *device, const QSizeF &bounds)
{
    QImageReader reader(device);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return QImage();
    const QSize original = reader.size();
    if (original.isValid()) {
        const QSize fitted = fittedSize(original, bounds);
        if (fitted != original)
            reader.setScaledSize(fitted);
    }
    QImage image = reader.read();
    if (image.isNull())
        return image;
    // Formats that cannot scale while reading are scaled here.
    const QSize fitted = fittedSize(image.size(), bounds);
    if (fitted != image.size())
        image = image.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

// Poppler reports damaged files on the standard error; they are only files
// without a thumbnail here.
void routePopplerMessagesToTheLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Poppler::setDebugErrorFunction(
            [](const QString &message, const QVariant &) { qCDebug(qvtfLogCategory) << "PDF thumbnail:" << message; },
            QVariant());
    });
}

QImage pdfThumbnail(QIODevice *device, const QSizeF &bounds)
{
    routePopplerMessagesToTheLog();
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(device);
    if (!document || document->isLocked() || document->numPages() < 1)
        return QImage();
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    if (!page)
        return QImage();
    const QSizeF points = page->pageSizeF();
    if (points.isEmpty())
        return QImage();
    // Points are 1/72 inch: the resolution at which the page fits the bounds.
    const double scale = std::min(bounds.width() / points.width(), bounds.height() / points.height());
    const double dpi = 72.0 * scale;
    return page->renderToImage(dpi, dpi);
}

bool looksLikePdf(QIODevice *device)
{
    return device->peek(5) == QByteArrayLiteral("%PDF-");
}

} // namespace

QImage thumbnailForFile(const QString &path, const QSizeF &pixelBounds)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return QImage();
    return looksLikePdf(&file) ? pdfThumbnail(&file, pixelBounds) : pictureThumbnail(&file, pixelBounds);
}

} // namespace QVTThumbnailMaker
