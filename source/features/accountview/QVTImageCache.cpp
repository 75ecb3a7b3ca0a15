#include "QVTImageCache.h"

#include "QVTThumbnailMaker.h"

#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QThread>
#include <QUrl>

#include <sys/stat.h>

#include <algorithm>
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

bool isMainThread()
{
    return qGuiApp && QThread::currentThread() == qGuiApp->thread();
}

} // namespace

QVTImageCache &QVTImageCache::cacheForImageSize(const QSizeF &size)
{
    static std::mutex registryMutex;
    static std::map<std::pair<double, double>, std::unique_ptr<QVTImageCache>> registry;
    std::lock_guard lock(registryMutex);
    std::unique_ptr<QVTImageCache> &cache = registry[{size.width(), size.height()}];
    if (!cache) {
        cache = std::make_unique<QVTImageCache>(size);
        // Rows are painted on the main thread, whoever asked first.
        if (qGuiApp)
            cache->moveToThread(qGuiApp->thread());
    }
    return *cache;
}

QVTImageCache::QVTImageCache(const QSizeF &imageSize, QObject *parent)
    : QObject(parent)
    , m_imageSize(imageSize)
{
    m_images.reserve(100);
    // Decoding is all processor work; leave cores for painting and for
    // the document's own background work.
    m_workers.setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 1, 4));
    m_workers.setObjectName(QStringLiteral("QVTImageCache"));
}

QVTImageCache::~QVTImageCache()
{
    m_workers.waitForDone();
}

qsizetype QVTImageCache::count() const
{
    std::lock_guard lock(m_mutex);
    return m_images.size();
}

qsizetype QVTImageCache::pendingCount() const
{
    std::lock_guard lock(m_mutex);
    return m_pending.size();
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
    stamp->directory = S_ISDIR(info.st_mode);
    return true;
}

std::optional<QImage> QVTImageCache::answerWithoutReading(const QString &urlOrPath, const QString &path,
                                                          FileStamp *stamp)
{
    const auto found = m_images.constFind(urlOrPath);
    // A resource found once stays as it is; no need to look again.
    if (found != m_images.constEnd() && isResourcePath(path))
        return found->image;

    if (path.isEmpty() || !stampForPath(path, stamp)) {
        // Nothing of a missing file is kept: it may still arrive.
        m_images.remove(urlOrPath);
        return iconForPath(path);
    }
    if (found != m_images.constEnd() && found->stamp == *stamp)
        return found->image;
    if (stamp->directory) {
        const QImage icon = iconForPath(path);
        if (icon.isNull())
            m_images.remove(urlOrPath);
        else
            m_images.insert(urlOrPath, Entry{*stamp, icon});
        return icon;
    }
    return std::nullopt;
}

QImage QVTImageCache::imageForURL(const QString &urlOrPath)
{
    if (urlOrPath.isEmpty())
        return QImage();
    const QString path = pathForURL(urlOrPath);

    std::lock_guard lock(m_mutex);
    FileStamp stamp;
    if (std::optional<QImage> answer = answerWithoutReading(urlOrPath, path, &stamp))
        return *answer;

    QImage image = thumbnailForPath(path);
    if (image.isNull())
        image = iconForPath(path);
    if (image.isNull())
        m_images.remove(urlOrPath);
    else
        m_images.insert(urlOrPath, Entry{stamp, image});
    return image;
}

std::optional<QImage> QVTImageCache::readyImageForURL(const QString &urlOrPath)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (urlOrPath.isEmpty())
        return QImage();
    const QString path = pathForURL(urlOrPath);

    std::lock_guard lock(m_mutex);
    FileStamp stamp;
    if (std::optional<QImage> answer = answerWithoutReading(urlOrPath, path, &stamp))
        return answer;
    // Compiled in and small: read now, as the row's default picture
    // should not wait for a worker.
    if (isResourcePath(path)) {
        QImage image = thumbnailForPath(path);
        if (image.isNull())
            image = iconForPath(path);
        if (!image.isNull())
            m_images.insert(urlOrPath, Entry{stamp, image});
        return image;
    }
    // A thumbnail of an older state of the file is not shown meanwhile.
    m_images.remove(urlOrPath);
    if (!m_pending.contains(urlOrPath))
        startThumbnail(urlOrPath, path, stamp);
    return std::nullopt;
}

void QVTImageCache::startThumbnail(const QString &urlOrPath, const QString &path, const FileStamp &stamp)
{
    m_pending.insert(urlOrPath);
    // Read here: the application's ratio is the GUI's.
    const qreal ratio = devicePixelRatio();
    const QSizeF bounds = pixelBounds(ratio);
    m_workers.start([this, urlOrPath, path, stamp, ratio, bounds] {
        QImage image = QVTThumbnailMaker::thumbnailForFile(path, bounds);
        if (!image.isNull())
            image.setDevicePixelRatio(ratio);
        // What was read is the file of `stamp` only when it is still the
        // same file now; anything else is dropped when it arrives.
        FileStamp after;
        const bool unchanged = stampForPath(path, &after) && after == stamp;
        QMetaObject::invokeMethod(
            this,
            [this, urlOrPath, path, stamp = unchanged ? std::optional(stamp) : std::nullopt,
             image = std::move(image)]() mutable { finishThumbnail(urlOrPath, path, stamp, std::move(image)); },
            Qt::QueuedConnection);
    });
}

void QVTImageCache::finishThumbnail(const QString &urlOrPath, const QString &path,
                                    const std::optional<FileStamp> &stamp, QImage image)
{
    // A file the workers could not read shows its icon, which is made here.
    if (stamp && image.isNull())
        image = iconForPath(path);
    {
        std::lock_guard lock(m_mutex);
        m_pending.remove(urlOrPath);
        if (stamp && !image.isNull())
            m_images.insert(urlOrPath, Entry{*stamp, std::move(image)});
    }
    Q_EMIT imageArrived(urlOrPath);
}

QImage QVTImageCache::thumbnailForPath(const QString &path) const
{
    const qreal ratio = devicePixelRatio();
    QImage image = QVTThumbnailMaker::thumbnailForFile(path, pixelBounds(ratio));
    if (!image.isNull())
        image.setDevicePixelRatio(ratio);
    return image;
}

QImage QVTImageCache::iconForPath(const QString &path) const
{
    // The icon provider works with the style and the theme: main thread only.
    if (!isMainThread())
        return QImage();
    const QFileIconProvider provider;
    const QIcon icon = provider.icon(QFileInfo(path));
    if (icon.isNull())
        return QImage();
    const qreal ratio = devicePixelRatio();
    return icon.pixmap(m_imageSize.toSize(), ratio).toImage();
}
