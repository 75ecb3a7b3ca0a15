#pragma once

#include <QHash>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <mutex>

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
// Thread-safe; icons of files without a thumbnail are only made on the
// main thread (elsewhere such a file gives a null image).
class QVTImageCache
{
public:
    // The shared cache of that size, made on first request and kept for the
    // life of the process.
    static QVTImageCache &cacheForImageSize(const QSizeF &size);

    explicit QVTImageCache(const QSizeF &imageSize);
    QVTImageCache(const QVTImageCache &) = delete;
    QVTImageCache &operator=(const QVTImageCache &) = delete;

    // The largest thumbnail made; smaller pictures keep their size.
    QSizeF imageSize() const { return m_imageSize; }

    // The thumbnail of a picture or of a PDF's first page, else the file's
    // icon; a null image for an empty text, or when there is neither. A
    // local path, a file: URL or a resource path.
    QImage imageForURL(const QString &urlOrPath);

    // How many thumbnails are held.
    qsizetype count() const;

private:
    // What identifies one state of a file.
    struct FileStamp
    {
        qint64 modifiedNanoseconds = 0;
        qint64 size = 0;
        friend bool operator==(const FileStamp &, const FileStamp &) = default;
    };
    struct Entry
    {
        FileStamp stamp;
        QImage image;
    };

    // False when there is no such file.
    static bool stampForPath(const QString &path, FileStamp *stamp);
    QImage thumbnailForPath(const QString &path) const;
    QImage iconForPath(const QString &path) const;

    const QSizeF m_imageSize;
    mutable std::mutex m_mutex;
    QHash<QString, Entry> m_images;
};
