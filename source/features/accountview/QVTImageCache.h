#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QThreadPool>

#include <mutex>
#include <optional>

// Thumbnails of the files that register rows show, held in memory per
// thumbnail size: rows are drawn again and again, and reading a picture or
// rendering a PDF page is slow.
//
// An entry stands for the file as it was when the thumbnail was made: its
// modification time and size are checked on every request, so a file
// rewritten at the same path (a category picture set again under its name)
// gets a new thumbnail, and a file that is missing keeps nothing, so the
// icon shown for it does not outlive its arrival. Keys are the path or URL
// text as given; application resources (":/...") cannot change and are
// not checked.
//
// Painting asks with `readyImageForURL`, which never waits: a file not yet
// held is read on the cache's worker threads, one job per key, and
// `imageArrived` tells the cache's thread when it is there. A thumbnail of
// a file that changed while it was made is dropped, never kept for the new
// file. `imageForURL` makes it on the spot instead.
//
// Icons of files without a thumbnail are only made on the main thread
// (elsewhere such a file gives a null image); `readyImageForURL` belongs to
// the thread the cache lives on, `imageForURL` may be called from any.
class QVTImageCache : public QObject
{
    Q_OBJECT

public:
    // The shared cache of that size, made on first request and kept for the
    // life of the process.
    static QVTImageCache &cacheForImageSize(const QSizeF &size);

    explicit QVTImageCache(const QSizeF &imageSize, QObject *parent = nullptr);
    // Waits for the thumbnails being made.
    ~QVTImageCache() override;

    // The largest thumbnail made; smaller pictures keep their size.
    QSizeF imageSize() const { return m_imageSize; }

    // The thumbnail of a picture or of a PDF's first page, else the file's
    // icon; a null image for an empty text, or when there is neither. A
    // local path, a file: URL or a resource path.
    QImage imageForURL(const QString &urlOrPath);

    // What imageForURL gives when that needs no reading of a file (held
    // thumbnails, resources, icons of missing files and folders); nothing
    // while the thumbnail is being made.
    std::optional<QImage> readyImageForURL(const QString &urlOrPath);

    // How many thumbnails are held.
    qsizetype count() const;
    // How many keys are being made on the workers.
    qsizetype pendingCount() const;

Q_SIGNALS:
    // A thumbnail that readyImageForURL did not have is there, or its file
    // changed while it was made; asking again gives it or starts anew.
    void imageArrived(const QString &urlOrPath);

private:
    // What identifies one state of a file.
    struct FileStamp
    {
        qint64 modifiedNanoseconds = 0;
        qint64 size = 0;
        bool directory = false;
        friend bool operator==(const FileStamp &, const FileStamp &) = default;
    };
    struct Entry
    {
        FileStamp stamp;
        QImage image;
    };

    // False when there is no such file.
    static bool stampForPath(const QString &path, FileStamp *stamp);
    QSizeF pixelBounds(qreal ratio) const { return m_imageSize * ratio; }
    QImage thumbnailForPath(const QString &path) const;
    QImage iconForPath(const QString &path) const;
    // A hit, or the answer for a file that needs no thumbnail; nothing when
    // one has to be made. Called with m_mutex held.
    std::optional<QImage> answerWithoutReading(const QString &urlOrPath, const QString &path, FileStamp *stamp);
    void startThumbnail(const QString &urlOrPath, const QString &path, const FileStamp &stamp);
    // `stamp` is the state of the file read; none when it changed meanwhile.
    void finishThumbnail(const QString &urlOrPath, const QString &path, const std::optional<FileStamp> &stamp,
                         QImage image);

    const QSizeF m_imageSize;
    mutable std::mutex m_mutex;
    QHash<QString, Entry> m_images;
    QSet<QString> m_pending;
    // Last: it goes first and waits for its jobs, which use the rest.
    QThreadPool m_workers;
};
