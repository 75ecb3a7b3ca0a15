/*
 * Draws measurement rulers along the top and left of a zoomable page view and keeps them in step
 * with it. Each ruler turns points into pixels from an origin and a scale, and the scroll view
 * supplies both from the page view's position and zoom. Scrolling, resizing, zooming and moves of
 * the page view all end in updateRulers, which repaints a ruler only if its numbers changed. The
 * zoom itself is stored in the page view, so there is no second copy to keep equal.
 */
#include "QVTCheckRulerScrollView.h"

#include "QVTMultiplePageCheckView.h"

#include "defaults/UserDefaults.h"

#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include <cmath>

QVTCheckRuler::QVTCheckRuler(Qt::Orientation orientation, QWidget *parent) : QWidget(parent), m_orientation(orientation)
{
    setObjectName(orientation == Qt::Horizontal ? QStringLiteral("horizontalRuler") : QStringLiteral("verticalRuler"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

double QVTCheckRuler::pointsPerUnit()
{
    // Any value other than "Inches", a missing setting included, gives centimetres.
    const bool inches = mirvo::UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("AppleMeasurementUnits"))
        == QLatin1String("Inches");
    return inches ? 72.0 : 72.0 / 2.54;
}

double QVTCheckRuler::pixelForPoints(double points) const
{
    // With the corner at pixel 30 and a zoom of 2, one inch (72 points) stands at 30 + 144 = 174.
    return m_origin + points * m_scale;
}

void QVTCheckRuler::setOrigin(double origin, double scale)
{
    // Scrolling and page view events call this often, so equal values must not cost a repaint.
    if (origin == m_origin && scale == m_scale)
        return;
    m_origin = origin;
    m_scale = scale;
    update();
}

void QVTCheckRuler::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().window());
    const bool horizontal = m_orientation == Qt::Horizontal;
    const double length = horizontal ? width() : height();
    const double thickness = horizontal ? height() : width();
    painter.setPen(palette().color(QPalette::Mid));
    if (horizontal)
        painter.drawLine(QPointF(0, thickness - 0.5), QPointF(length, thickness - 0.5));
    else
        painter.drawLine(QPointF(thickness - 0.5, 0), QPointF(thickness - 0.5, length));

    // Eight divisions of an inch, ten of a centimetre; fewer when they
    // would crowd closer than four pixels.
    const double unit = pointsPerUnit();
    // At a zoom of 0.25 an inch is 18 pixels: 8 divisions would be 2.25 pixels apart, so 4 are
    // drawn at 4.5. Ten divisions halve as integers to 5, 2 and 1.
    int divisions = unit > 50 ? 8 : 10;
    while (divisions > 1 && unit * m_scale / divisions < 4)
        divisions /= 2;
    const double step = unit / divisions;
    // The first tick is the multiple of step at or before the ruler's start, and is negative when
    // the sheet's corner lies further in. With the origin at 100, a zoom of 1 and a step of 9 it
    // is -108.
    const double first = std::floor((0 - m_origin) / m_scale / step) * step;
    const double last = (length - m_origin) / m_scale;
    QFont font = this->font();
    font.setPixelSize(9);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    for (double points = first; points <= last + step / 2; points += step) {
        // The tick's position comes from a whole index, so rounding errors from adding step again
        // and again do not build up. The half step in the loop's limit keeps such errors from
        // dropping the last tick.
        const long index = std::lround(points / step);
        const double at = std::round(pixelForPoints(index * step)) + 0.5;
        const bool whole = index % divisions == 0;
        // An odd count has no middle tick. The evenness test also stops a count of 1 from reaching
        // the remainder by divisions / 2, which would be a division by zero.
        const bool half = !whole && divisions % 2 == 0 && index % (divisions / 2) == 0;
        const double tick = whole ? thickness * 0.6 : half ? thickness * 0.4 : thickness * 0.25;
        if (horizontal)
            painter.drawLine(QPointF(at, thickness - tick), QPointF(at, thickness));
        else
            painter.drawLine(QPointF(thickness - tick, at), QPointF(thickness, at));
        if (!whole)
            continue;
        const QString label = QString::number(index / divisions);
        if (horizontal) {
            painter.drawText(QPointF(at + 2, 10), label);
        } else {
            // The turned coordinates must be undone before the next tick is drawn.
            painter.save();
            painter.translate(10, at + 2);
            painter.rotate(90);
            painter.drawText(QPointF(0, 0), label);
            painter.restore();
        }
    }
}

QVTCheckRulerScrollView::QVTCheckRulerScrollView(QVTMultiplePageCheckView *pageView, QWidget *parent)
    : QScrollArea(parent),
      m_pageView(pageView),
      m_horizontal(new QVTCheckRuler(Qt::Horizontal, this)),
      m_vertical(new QVTCheckRuler(Qt::Vertical, this)),
      m_corner(new QWidget(this))
{
    m_corner->setAutoFillBackground(true);
    // The margins free a strip for the rulers, which are children of the scroll area and not of
    // the viewport, so they stay put while the page scrolls.
    setViewportMargins(kRulerThickness, kRulerThickness, 0, 0);
    setWidget(pageView);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pageView->installEventFilter(this);
    placeRulers();
}

double QVTCheckRulerScrollView::scaleFactor() const
{
    return m_pageView->scale();
}

void QVTCheckRulerScrollView::setScaleFactor(double scale)
{
    scale = std::clamp(scale, kMinimumScale, kMaximumScale);
    const double old = m_pageView->scale();
    // An unchanged zoom emits no signal, so a listener that sets the same value again cannot start
    // a loop.
    if (scale == old)
        return;
    // The middle is measured in the old zoom's pixels and so must be read before scaling. With a
    // bar at 200, a viewport 400 wide and a zoom going from 1 to 2, it is 400, and the bar moves
    // to 800 - 200 = 600.
    const QPointF middle(horizontalScrollBar()->value() + viewport()->width() / 2.0,
                         verticalScrollBar()->value() + viewport()->height() / 2.0);
    // The page has to grow before the bars are set, because setValue clamps to the range the
    // page's size allows.
    m_pageView->setScale(scale);
    horizontalScrollBar()->setValue(int(std::lround(middle.x() * scale / old - viewport()->width() / 2.0)));
    verticalScrollBar()->setValue(int(std::lround(middle.y() * scale / old - viewport()->height() / 2.0)));
    updateRulers();
    emit scaleFactorChanged(scale);
}

void QVTCheckRulerScrollView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    placeRulers();
}

void QVTCheckRulerScrollView::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    // The base class moves the page view first; updateRulers then reads its new position.
    updateRulers();
}

bool QVTCheckRulerScrollView::eventFilter(QObject *watched, QEvent *event)
{
    // The page view moves inside the viewport when it is scrolled or centred.
    if (watched == m_pageView && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        updateRulers();
    // QScrollArea needs these events too, as it adjusts its scroll bars when its widget is
    // resized.
    return QScrollArea::eventFilter(watched, event);
}

void QVTCheckRulerScrollView::placeRulers()
{
    const QRect area = viewport()->geometry();
    m_horizontal->setGeometry(area.left(), area.top() - kRulerThickness, area.width(), kRulerThickness);
    m_vertical->setGeometry(area.left() - kRulerThickness, area.top(), kRulerThickness, area.height());
    m_corner->setGeometry(area.left() - kRulerThickness, area.top() - kRulerThickness, kRulerThickness,
                          kRulerThickness);
    updateRulers();
}

void QVTCheckRulerScrollView::updateRulers()
{
    // The rulers start at the viewport's edges, so the page view's position in the viewport is the
    // origin as it stands. Scrolled by 150 pixels it is -150, and at a zoom of 1 the 3 inch mark
    // falls at 66.
    const QPoint corner = m_pageView->pos();
    m_horizontal->setOrigin(corner.x(), m_pageView->scale());
    m_vertical->setOrigin(corner.y(), m_pageView->scale());
}
