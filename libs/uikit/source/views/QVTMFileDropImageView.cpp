/*
 * Takes local files dropped on it and draws a picture in a rounded well. The decision made when a
 * drag enters is kept in m_dragAccepted, which answers the later moves and lights the well until
 * the drag leaves or drops. The drop reads the paths afresh and hands them to the delegate.
 */
#include "views/QVTMFileDropImageView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QUrl>

QVTMFileDropImageView::QVTMFileDropImageView(QWidget *parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
}

void QVTMFileDropImageView::setImage(const QImage &image)
{
    m_image = image;
    update();
}

QStringList QVTMFileDropImageView::filePaths(const QMimeData *data)
{
    // Null data, or data without URLs, gives an empty list; URLs that are not local files are
    // skipped one by one, so a mixed drag still yields its local paths.
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    }
    return paths;
}

QSize QVTMFileDropImageView::sizeHint() const
{
    return QSize(180, 140);
}

bool QVTMFileDropImageView::acceptsDrag(const QMimeData *data) const
{
    const QStringList paths = filePaths(data);
    if (paths.isEmpty())
        return false;
    // Without a delegate any local file is welcome. The cast is needed because the delegate takes
    // a non-const view.
    return !m_delegate || m_delegate->fileDropImageViewCanAcceptFiles(const_cast<QVTMFileDropImageView *>(this), paths);
}

void QVTMFileDropImageView::dragEnterEvent(QDragEnterEvent *event)
{
    // Asked once per entry, so the delegate is not called again for each move.
    m_dragAccepted = acceptsDrag(event->mimeData());
    if (!m_dragAccepted) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    update();
}

void QVTMFileDropImageView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!m_dragAccepted) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void QVTMFileDropImageView::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_dragAccepted = false;
    update();
    QWidget::dragLeaveEvent(event);
}

void QVTMFileDropImageView::dropEvent(QDropEvent *event)
{
    m_dragAccepted = false;
    update();
    const QStringList paths = filePaths(event->mimeData());
    if (!paths.isEmpty() && m_delegate)
        m_delegate->fileDropImageViewDidAcceptDraggedFiles(this, paths);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void QVTMFileDropImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A sunken well, lit while an accepted drag is over it.
    const QRectF well = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    // The 3 wide pen reaches 1.5 beyond the well's edge, just the inset the well was given.
    painter.setPen(QPen(m_dragAccepted ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid),
        m_dragAccepted ? 3.0 : 1.0));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(well, 6, 6);
    if (m_image.isNull())
        return;
    const QRectF inner = well.adjusted(6, 6, -6, -6);
    const QSizeF imageSize = QSizeF(m_image.size()) / m_image.devicePixelRatio();
    QSizeF drawn = imageSize;
    // Only shrinks: a 330 by 100 picture in a 165 by 125 space is drawn 165 by 50, while a smaller
    // one keeps its size.
    if (drawn.width() > inner.width() || drawn.height() > inner.height())
        drawn.scale(inner.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), drawn);
    target.moveCenter(inner.center());
    painter.drawImage(target, m_image);
}
