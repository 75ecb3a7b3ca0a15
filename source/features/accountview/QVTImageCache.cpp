#include "QVTImageCache.h"

#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QThread>
#include <QUrl>

#include "base/QVTFLogging.h"

#include <poppler-qt6.h>

#include <sys/stat.h>

#include <map>
#include <memory>
#include <utility>

namespace {

bool isResourcePath(const QString &path)
{
    return path.startsWith(QLatin1Char(':'));
}

// The file a request names: file: and qrc: URLs are turned into paths,
// anything else is taken as a path.
QString pathForURL(const QString &urlOrPath)
{
    if (urlOrPath.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(urlOrPath).toLocalFile();
    if (urlOrPath.startsWith(QLatin1String("qrc:"), Qt::CaseInsensitive))
        return QLatin1Char(':') + QUrl(urlOrPath).path();
    return urlOrPath;
}

qreal devicePixelRatio()
{
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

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

QVTImageCache &QVTImageCache::cacheForImageSize(const QSizeF &size)
{
    static std::mutex registryMutex;
    static std::map<std::pair<double, double>, std::unique_ptr<QVTImageCache>> registry;
    std::lock_guard lock(registryMutex);
    std::unique_ptr<QVTImageCache> &cache = registry[{size.width(), size.height()}];
    if (!cache)
        cache = std::make_unique<QVTImageCache>(size);
    return *cache;
}

QVTImageCache::QVTImageCache(const QSizeF &imageSize)
    : m_imageSize(imageSize)
{
    m_images.reserve(100);
}

qsizetype QVTImageCache::count() const
{
    std::lock_guard lock(m_mutex);
    return m_images.size();
}

bool QVTImageCache::stampForPath(const QString &path, FileStamp *stamp)
{
    // Resources are compiled in and never change.
    if (isResourcePath(path)) {
        *stamp = FileStamp();
        return QFileInfo::exists(path);
    }
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    stamp->modifiedNanoseconds = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp->size = qint64(info.st_size);
    return true;
}

QImage QVTImageCache::imageForURL(const QString &urlOrPath)
{
    if (urlOrPath.isEmpty())
        return QImage();
    const QString path = pathForURL(urlOrPath);

    std::lock_guard lock(m_mutex);
    const auto found = m_images.constFind(urlOrPath);
    // A resource found once stays as it is; no need to look again.
    if (found != m_images.constEnd() && isResourcePath(path))
        return found->image;

    FileStamp stamp;
    if (path.isEmpty() || !stampForPath(path, &stamp)) {
        // Nothing of a missing file is kept: it may still arrive.
        m_images.remove(urlOrPath);
        return iconForPath(path);
    }
    if (found != m_images.constEnd() && found->stamp == stamp)
        return found->image;

    QImage image = thumbnailForPath(path);
    if (image.isNull())
        image = iconForPath(path);
    if (image.isNull())
        m_images.remove(urlOrPath);
    else
        m_images.insert(urlOrPath, Entry{stamp, image});
    return image;
}

QImage QVTImageCache::thumbnailForPath(const QString &path) const
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return QImage();
    const qreal ratio = devicePixelRatio();
    const QSizeF bounds = m_imageSize * ratio;
    QImage image = looksLikePdf(&file) ? pdfThumbnail(&file, bounds) : pictureThumbnail(&file, bounds);
    if (!image.isNull())
        image.setDevicePixelRatio(ratio);
    return image;
}

QImage QVTImageCache::iconForPath(const QString &path) const
{
    // The icon provider works with the style and the theme: main thread only.
    if (!qGuiApp || QThread::currentThread() != qGuiApp->thread())
        return QImage();
    const QFileIconProvider provider;
    const QIcon icon = provider.icon(QFileInfo(path));
    if (icon.isNull())
        return QImage();
    const qreal ratio = devicePixelRatio();
    return icon.pixmap(m_imageSize.toSize(), ratio).toImage();
}
