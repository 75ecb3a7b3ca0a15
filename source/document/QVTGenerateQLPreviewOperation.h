#pragma once

#include "runloop/Operation.h"

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>

class QVTGenerateQLPreviewOperation;

namespace mirvo {
class OperationQueue;
}

// Hears the preview of one file, on the main thread.
class QVTGenerateQLPreviewOperationDelegate
{
public:
    virtual ~QVTGenerateQLPreviewOperationDelegate() = default;
    virtual void qlGeneratePreviewOperationDidFinish(QVTGenerateQLPreviewOperation &operation) = 0;
};

// The preview of a file the user picked, made in the background: a
// thumbnail of at most 256 × 256 pixels, or the file's icon when the file
// has none (or cannot be read). The thumbnail is made on the queue's
// thread; the icon, which needs the GUI, on the main thread, where the
// result is handed to the delegate while the worker waits.
//
// A cancelled operation hands nothing over, so a delegate that goes away
// cancels its operations first. The delegate is not owned.
class QVTGenerateQLPreviewOperation : public mirvo::Operation
{
public:
    // Makes the thumbnail of the file at `path` within `bounds` pixels, or a
    // null image when it cannot. Runs on worker threads.
    using ThumbnailMaker = std::function<QImage(const QString &path, const QSizeF &bounds)>;

    static constexpr QSize kPreviewSize { 256, 256 };

    // Thumbnails of the pictures QImageReader reads.
    QVTGenerateQLPreviewOperation();
    explicit QVTGenerateQLPreviewOperation(ThumbnailMaker thumbnailMaker);

    QUrl fileURL() const;
    void setFileURL(const QUrl &url);
    QVTGenerateQLPreviewOperationDelegate *delegate() const;
    void setDelegate(QVTGenerateQLPreviewOperationDelegate *delegate);
    QImage image() const;
    void setImage(const QImage &image);

    // A picture's thumbnail within `bounds`, scaled down to fit, never up;
    // a null image for files that are no picture.
    static QImage pictureThumbnail(const QString &path, const QSizeF &bounds);
    // The icon the desktop shows for the file. Main thread only.
    static QImage fileIcon(const QString &path);
    // Asks for the preview of one file on a step's own serial queue (made
    // on first use), in place of any preview still pending there.
    static void requestPreview(std::unique_ptr<mirvo::OperationQueue> &queue, const QString &path,
                               QVTGenerateQLPreviewOperationDelegate *delegate);

protected:
    void main() override;

private:
    void deliver(const QString &path, const QImage &thumbnail);

    const ThumbnailMaker m_thumbnailMaker;
    mutable std::mutex m_mutex;
    QUrl m_fileURL;
    QVTGenerateQLPreviewOperationDelegate *m_delegate = nullptr;
    QImage m_image;
};
