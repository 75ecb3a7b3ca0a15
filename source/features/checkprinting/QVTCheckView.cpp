/*
 * Puts one check layout on screen and turns widget events into calls on it. Pixels are divided by
 * the page view's zoom on the way in, and the painter is scaled by it on the way out, so the
 * layout works in points throughout. The layout asks for repaints through a callback that the view
 * sets and clears. The view's geometry follows the layout's frame only when syncGeometry is
 * called.
 */
#include "QVTCheckView.h"

#include "QVTMultiplePageCheckView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

QVTCheckView::QVTCheckView(std::shared_ptr<CheckLayout> layout, QWidget *parent)
    : QWidget(parent), m_layout(std::move(layout))
{
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Each arrow key restarts this timer, so a run of key presses hides the read-outs once, after
    // the last.
    m_hideReadOuts.setSingleShot(true);
    m_hideReadOuts.setInterval(600);
    connect(&m_hideReadOuts, &QTimer::timeout, this, [this] { m_layout->hideAllInfoShownForMovingGraphics(); });
    m_layout->needsDisplay = [this] { update(); };
    syncGeometry();
}

QVTCheckView::~QVTCheckView()
{
    // The layout is shared and may outlive this view, and the callback holds a bare pointer to it.
    m_layout->needsDisplay = nullptr;
}

double QVTCheckView::scale() const
{
    // Without a page view as parent, one point is one pixel.
    auto *page = qobject_cast<const QVTMultiplePageCheckView *>(parentWidget());
    return page ? page->scale() : 1.0;
}

void QVTCheckView::syncGeometry()
{
    const double s = scale();
    const QRectF frame = m_layout->frame();
    // Rounds outwards so that no part of the check is cut off: a width of 100.5 pixels starting at
    // 0 becomes 101.
    setGeometry(QRectF(frame.topLeft() * s, frame.size() * s).toAlignedRect());
}

void QVTCheckView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Filled before scaling, since rect() is in pixels; the opaque paint attribute obliges the
    // view to cover its whole area.
    painter.fillRect(rect(), Qt::white);
    painter.scale(scale(), scale());
    m_layout->paint(painter, m_layout->bounds(), true);
}

void QVTCheckView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    m_layout->mouseDown(event->position() / scale(), event->modifiers() & Qt::ShiftModifier);
}

void QVTCheckView::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        m_layout->mouseDragged(event->position() / scale());
}

void QVTCheckView::mouseReleaseEvent(QMouseEvent *)
{
    m_layout->mouseUp();
}

void QVTCheckView::keyPressEvent(QKeyEvent *event)
{
    // Handled keys return without reaching QWidget, which would pass them on to the parent.
    const auto moved = [this] { m_hideReadOuts.start(); };
    switch (event->key()) {
    case Qt::Key_Up: m_layout->moveUp(); moved(); return;
    case Qt::Key_Down: m_layout->moveDown(); moved(); return;
    case Qt::Key_Left: m_layout->moveLeft(); moved(); return;
    case Qt::Key_Right: m_layout->moveRight(); moved(); return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace: m_layout->tryDeleteOfSelectedGraphics(); return;
    default: QWidget::keyPressEvent(event);
    }
}

void QVTCheckView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls() || event->mimeData()->hasColor())
        event->acceptProposedAction();
}

void QVTCheckView::dropEvent(QDropEvent *event)
{
    if (!m_layout->selectable()) {
        QApplication::beep();
        event->ignore();
        return;
    }
    if (event->mimeData()->hasColor()) {
        event->acceptProposedAction();
        return;
    }
    QList<QImage> images;
    for (const QUrl &url : event->mimeData()->urls()) {
        // A URL that is not a local file gives an empty path, and so an empty picture as well.
        QImageReader reader(url.toLocalFile());
        images.append(reader.read()); // an unreadable file gives an empty picture
    }
    m_layout->dropImages(images, event->position() / scale());
    event->acceptProposedAction();
}
