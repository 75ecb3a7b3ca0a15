#include "QVTGenerateQLPreviewOperation.h"

#include "runloop/OperationQueue.h"
#include "runloop/ThreadCalls.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

QVTGenerateQLPreviewOperation::QVTGenerateQLPreviewOperation()
    : QVTGenerateQLPreviewOperation(&QVTGenerateQLPreviewOperation::pictureThumbnail)
{
}

QVTGenerateQLPreviewOperation::QVTGenerateQLPreviewOperation(ThumbnailMaker thumbnailMaker)
    : m_thumbnailMaker(thumbnailMaker ? std::move(thumbnailMaker) : ThumbnailMaker(&pictureThumbnail))
{
}

QUrl QVTGenerateQLPreviewOperation::fileURL() const
{
    std::lock_guard lock(m_mutex);
    return m_fileURL;
}

void QVTGenerateQLPreviewOperation::setFileURL(const QUrl &url)
{
    std::lock_guard lock(m_mutex);
    m_fileURL = url;
}

QVTGenerateQLPreviewOperationDelegate *QVTGenerateQLPreviewOperation::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate;
}

void QVTGenerateQLPreviewOperation::setDelegate(QVTGenerateQLPreviewOperationDelegate *delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = delegate;
}

QImage QVTGenerateQLPreviewOperation::image() const
{
    std::lock_guard lock(m_mutex);
    return m_image;
}

void QVTGenerateQLPreviewOperation::setImage(const QImage &image)
{
    std::lock_guard lock(m_mutex);
    m_image = image;
}

QImage QVTGenerateQLPreviewOperation::pictureThumbnail(const QString &path, const QSizeF &bounds)
{
    if (QFileInfo(path).isDir())
        return QImage();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return QImage();
    const QSize original = reader.size();
    if (original.isValid() && (original.width() > bounds.width() || original.height() > bounds.height()))
        reader.setScaledSize(QSizeF(original).scaled(bounds, Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    // Formats that cannot scale while reading are scaled here.
    if (!image.isNull() && (image.width() > bounds.width() || image.height() > bounds.height()))
        image = image.scaled(bounds.toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage QVTGenerateQLPreviewOperation::fileIcon(const QString &path)
{
    const QIcon icon = QFileIconProvider().icon(QFileInfo(path));
    return icon.pixmap(kPreviewSize).toImage();
}

void QVTGenerateQLPreviewOperation::main()
{
    if (isCancelled())
        return;
    const QUrl url = fileURL();
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    const QImage thumbnail = path.isEmpty() ? QImage() : m_thumbnailMaker(path, QSizeF(kPreviewSize));
    if (isCancelled())
        return;
    // Waiting keeps this operation alive for the delivery.
    mirvo::performOnMainThread([this, path, thumbnail] { deliver(path, thumbnail); }, true);
}

void QVTGenerateQLPreviewOperation::deliver(const QString &path, const QImage &thumbnail)
{
    // Delegates cancel on the main thread, so this check cannot race them.
    if (isCancelled())
        return;
    setImage(thumbnail.isNull() ? fileIcon(path) : thumbnail);
    if (QVTGenerateQLPreviewOperationDelegate *receiver = delegate())
        receiver->qlGeneratePreviewOperationDidFinish(*this);
}

void QVTGenerateQLPreviewOperation::requestPreview(std::unique_ptr<mirvo::OperationQueue> &queue, const QString &path,
                                                   QVTGenerateQLPreviewOperationDelegate *delegate)
{
    if (!queue) {
        queue = std::make_unique<mirvo::OperationQueue>();
        queue->setMaxConcurrentOperationCount(1);
    }
    queue->cancelAllOperations();
    auto preview = std::make_shared<QVTGenerateQLPreviewOperation>();
    preview->setFileURL(QUrl::fromLocalFile(path));
    preview->setDelegate(delegate);
    queue->addOperation(preview);
}
