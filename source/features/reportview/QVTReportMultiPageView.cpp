/*
 * Shows a report as a column of pages built from nested child views, and prints the same layout. A
 * change of report, page setup or zoom marks the layout stale, removes the old views and starts a
 * timer; the layout pass then waits while data is loading, paginates, sizes the widget and makes
 * new views. Painting here covers what the piece views do not: margins, gaps, headers, footers and
 * the loading badge. Screen and print share one geometry, whose scale converts between layout
 * units and pixels or paper.
 */
#include "QVTReportMultiPageView.h"

#include "QVTReportChartViews.h"
#include "QVTReportCoordinator.h"
#include "QVTReportLayout.h"
#include "QVTReportLineChart.h"
#include "QVTReportLineChartView.h"
#include "QVTReportPagePainter.h"
#include "QVTReportPieceView.h"
#include "QVTReportStyle.h"
#include "QVTReportTable.h"
#include "QVTReportTableLayoutInfo.h"
#include "QVTReportTableView.h"

#include "notifications/NotificationCenter.h"
#include "primary/QVTAccountModelErrors.h"

#include <QApplication>
#include <QPagedPaintDevice>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <cmath>
#include <utility>

namespace {

constexpr int kLoadingRetryMilliseconds = 100;

} // namespace

QVTReportMultiPageView::QVTReportMultiPageView(QWidget *parent)
    : QWidget(parent), m_chosenPrintInfo(m_geometry.printInfo())
{
    m_layoutTimer.setSingleShot(true);
    connect(&m_layoutTimer, &QTimer::timeout, this, &QVTReportMultiPageView::relayout);
    // The paint event fills the whole dirty area itself, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    updateFrame();
}

QVTReportMultiPageView::~QVTReportMultiPageView()
{
    m_layoutTimer.stop();
    m_reportChanged = {};
}

void QVTReportMultiPageView::setReportCoordinator(QVTReportCoordinator *coordinator)
{
    if (coordinator == m_coordinator)
        return;
    // This has to run before the coordinator is swapped, since it also invalidates the layout of
    // the one being left.
    invalidateLayout();
    m_reportChanged = {};
    m_coordinator = coordinator;
    if (coordinator) {
        m_reportChanged = mirvo::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(QVTReportCoordinator::kReportChangedNotification), coordinator, this,
            [this](const mirvo::Notification &) { reportChanged(); });
    }
    // With a layout already pending, setNeedsLayout would return at once and the new coordinator's
    // layout would not be invalidated. Clearing the flag forces the full path.
    m_needsLayout = false;
    setNeedsLayout();
}

namespace {

// A layout drawn for landscape pages gets them whatever the page setup
// says; any other keeps the orientation chosen there.
QPageLayout pageLayoutFor(const QVTReportCoordinator *coordinator, const QPageLayout &chosen)
{
    QPageLayout taken = chosen;
    if (coordinator && coordinator->orientation() == 1)
        taken.setOrientation(QPageLayout::Landscape);
    return taken;
}

} // namespace

void QVTReportMultiPageView::reportChanged()
{
    applyPageLayout();
    setNeedsLayout();
}

void QVTReportMultiPageView::applyPageLayout()
{
    // The chosen setup is kept apart from the one in use, so that an ordinary report shown after a
    // landscape one goes back to the chosen orientation.
    const QPageLayout taken = pageLayoutFor(m_coordinator, m_chosenPrintInfo);
    if (taken == m_geometry.printInfo())
        return;
    m_geometry.setPrintInfo(taken);
    updateFrame();
    update();
    setNeedsLayout();
}

void QVTReportMultiPageView::setPrintInfo(const QPageLayout &printInfo)
{
    if (!printInfo.isValid())
        return;
    m_chosenPrintInfo = printInfo;
    applyPageLayout();
}

void QVTReportMultiPageView::setScale(QSizeF scale)
{
    if (scale == m_geometry.scale() || !m_geometry.setScale(scale))
        return;
    updateFrame();
    update();
    setNeedsLayout();
}

void QVTReportMultiPageView::setMarginColor(const QColor &color)
{
    m_marginColor = color;
    update();
}

QSize QVTReportMultiPageView::sizeHint() const
{
    return size();
}

// The scale is layout units per pixel, so a smaller scale shows the report larger: at 0.5, a
// rectangle 100 wide becomes 200 pixels. Rounding goes outwards, so a fractional edge is kept
// rather than cut.
QRect QVTReportMultiPageView::widgetRect(const QRectF &viewRect) const
{
    const QSizeF s = m_geometry.scale();
    return QRectF(viewRect.x() / s.width(), viewRect.y() / s.height(), viewRect.width() / s.width(),
                  viewRect.height() / s.height())
        .toAlignedRect();
}

void QVTReportMultiPageView::updateFrame()
{
    // At least one page is measured, so a report without pages still takes up one sheet.
    const QSizeF frame = m_geometry.frameSizeForPageCount(std::max<qsizetype>(m_numberOfPages, 1));
    setFixedSize(widgetRect(QRectF(QPointF(0, 0), frame)).size());
}

// The nearest ancestor that Tab can reach stands in for the pages: the tab order starts from it,
// and it takes the focus when the pieces go. Without one, both steps are skipped.
QWidget *QVTReportMultiPageView::keyViewOfThePages() const
{
    for (QWidget *each = parentWidget(); each; each = each->parentWidget())
        if (each->focusPolicy() & Qt::TabFocus)
            return each;
    return nullptr;
}

QList<QWidget *> QVTReportMultiPageView::keyViews() const
{
    QList<QWidget *> views;
    const auto add = [&views](QWidget *view) {
        // isHidden asks about the view's own state, so pieces still count when the window itself
        // is not on screen yet.
        if ((view->focusPolicy() & Qt::TabFocus) && !view->isHidden())
            views.append(view);
    };
    for (QWidget *piece : m_pieceViews) {
        add(piece);
        for (QWidget *inner : piece->findChildren<QWidget *>())
            add(inner);
    }
    return views;
}

void QVTReportMultiPageView::placeKeyViewsInTheTabOrder()
{
    QWidget *previous = keyViewOfThePages();
    if (!previous)
        return;
    // Each view is chained after the one before it, so views A and B give the order pages, A, B.
    for (QWidget *view : keyViews()) {
        QWidget::setTabOrder(previous, view);
        previous = view;
    }
}

void QVTReportMultiPageView::invalidateLayout()
{
    // The keys stay with the pages while their pieces go (a drill-down
    // opened by Return, a reload), rather than jumping to another control.
    if (QWidget *focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        if (QWidget *pages = keyViewOfThePages())
            pages->setFocus(Qt::OtherFocusReason);
    // A click on a piece may push a drill-down that lands here while the
    // piece's view is still in its mouse handler: the views go once the
    // event is done, hidden until then.
    for (QWidget *view : std::exchange(m_pieceViews, {})) {
        view->hide();
        view->deleteLater();
    }
    m_pages = {};
    if (m_coordinator)
        m_coordinator->invalidateLayout();
}

void QVTReportMultiPageView::setNeedsLayout()
{
    // Several changes in a row end in one layout: the first starts the timer and the others return
    // here.
    if (m_needsLayout)
        return;
    m_needsLayout = true;
    invalidateLayout();
    m_layoutTimer.start(0);
}

// Gives a caller such as printing its layout now instead of at the next turn of the event loop.
// While data is loading, the pass only restarts the retry timer, so the layout can still be
// pending on return.
void QVTReportMultiPageView::layoutIfNeeded()
{
    if (!m_needsLayout)
        return;
    m_layoutTimer.stop();
    relayout();
}

void QVTReportMultiPageView::relayout()
{
    // The first pass needs a sheet to show the loading badge on before the real page count is
    // known.
    if (m_numberOfPages == 0) {
        m_numberOfPages = 1;
        updateFrame();
    }
    if (m_coordinator && m_coordinator->loadingData()) {
        // The needs-layout flag stays set during the wait, so layoutIfNeeded can still try again.
        // Each retry also repaints, which picks a new dark square at random and keeps the badge
        // moving.
        m_layoutTimer.start(kLoadingRetryMilliseconds);
        update();
        return;
    }
    // Cleared before the work starts, so a change reported while the pages are being laid out
    // schedules another pass instead of being swallowed.
    m_needsLayout = false;
    m_layoutTimer.stop();
    invalidateLayout();
    if (m_coordinator)
        m_pages = QVTReportPaginator::layoutReport(*m_coordinator, m_geometry);
    m_numberOfPages = m_pages.pageCount;
    updateFrame();
    makeViews();
    // The tab order is built from the new views, so it follows makeViews. The signal goes out
    // last, when size, views and page count agree.
    placeKeyViewsInTheTabOrder();
    update();
    Q_EMIT layoutDidFinish(m_numberOfPages);
}

QWidget *QVTReportMultiPageView::viewForPiece(const QVTReportObjectRegion &region,
                                              const std::shared_ptr<QVTReportLayoutInfo> &piece, QWidget *parent)
{
    const QSizeF scale = m_geometry.scale();
    if (region.isGroupRegion()) {
        auto *group = new QVTReportGroupView(scale, parent);
        group->setDrawGroupBackground(region.drawBackground());
        return group;
    }
    QVTReportObject *object = piece->reportObject();
    if (!object)
        return nullptr;
    if (auto *table = dynamic_cast<QVTReportTable *>(object)) {
        // A table whose piece is of another kind drops through to the general views below.
        if (auto tablePiece = std::dynamic_pointer_cast<QVTReportTableLayoutInfo>(piece))
            return new QVTReportTableView(*table, std::move(tablePiece), scale, parent);
    }
    // The charts' own views react to the pointer at their natural size; at
    // another zoom a chart is drawn scaled, without them.
    if (scale == QSizeF(1, 1)) {
        if (auto *lineChart = dynamic_cast<QVTReportLineChart *>(object))
            return new QVTReportLineChartView(*lineChart, piece, parent);
        if (QWidget *chartView = newReportChartViewForLayoutInfo(*object, piece, parent))
            return chartView;
    }
    return new QVTReportPieceView(*object, piece, scale, parent);
}

void QVTReportMultiPageView::makeViews()
{
    for (const QVTReportPlacedPiece &placed : m_pages.pieces) {
        // Views nest as the regions do; each sits in its parent's frame.
        struct Parent
        {
            int depth;
            QWidget *view;
            QPointF origin;
        };
        std::vector<Parent> parents{{-1, this, QPointF(0, 0)}};
        QVTReportPaginator::visitPiece(
            *placed.region, placed.piece, placed.frame.topLeft(),
            [&](const QVTReportObjectRegion &region, const std::shared_ptr<QVTReportLayoutInfo> &piece,
                const QRectF &frame, int depth) {
                // Goes back to the nearest enclosing region. For depths 0, 1, 1 the second 1
                // removes the first and lands in the 0. The entry at depth -1 stays at the bottom
                // for depths from 0 up, so there is still a parent to take.
                while (parents.back().depth >= depth)
                    parents.pop_back();
                const Parent parent = parents.back();
                QWidget *view = viewForPiece(region, piece, parent.view);
                // Nothing is pushed for a region without a view, so regions nested in it attach to
                // the next view outwards.
                if (!view)
                    return;
                // Frames share one coordinate system, while a child widget is placed within its
                // parent: a frame at 120 inside a parent at 100 goes to 20 before scaling.
                view->setGeometry(widgetRect(QRectF(frame.topLeft() - parent.origin, frame.size())));
                view->show();
                // Just the outermost views are kept in the list, because hiding or deleting one
                // takes its children along.
                if (parent.view == this)
                    m_pieceViews.append(view);
                parents.push_back({depth, view, frame.topLeft()});
            });
    }
}

void QVTReportMultiPageView::drawLoadingBadge(QPainter &painter, const QRectF &content, int darkSquare) const
{
    QPainterPath badge;
    badge.addRoundedRect(content, 20, 20);
    painter.fillPath(badge, QColor::fromRgbF(0.9, 0.9, 0.9));
    painter.setPen(QPen(Qt::lightGray, 8));
    painter.drawPath(badge);
    // Three squares of 40 with two gaps of 10 make 140, so stepping back 70 from the centre puts
    // the grid in the middle.
    const QRectF grid(content.center() - QPointF(70, 70), QSizeF(140, 140));
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            QPainterPath square;
            square.addRoundedRect(QRectF(grid.left() + column * 50, grid.top() + row * 50, 40, 40), 5, 5);
            // Squares are numbered row by row from 0 to 8, so 5 is the last one in the middle row.
            painter.fillPath(square, row * 3 + column == darkSquare ? Qt::darkGray : Qt::lightGray);
        }
    }
    const QVTReportStyle style;
    QFont font = style.reportMainTitleFontForSize(40);
    painter.setFont(font);
    painter.setPen(Qt::lightGray);
    const QString text = qvtLocalizedString(QStringLiteral("Calculating Report"));
    const qreal height = QFontMetricsF(font).height();
    painter.drawText(QRectF(content.left(), grid.top() - height - 50, content.width(), height), Qt::AlignHCenter,
                     text);
}

void QVTReportMultiPageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), m_marginColor);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF s = m_geometry.scale();
    painter.scale(1 / s.width(), 1 / s.height());
    // The painter now works in layout units, so the dirty rectangle is multiplied by the scale to
    // be compared with page rectangles in the same units.
    const QRectF dirty(event->rect().x() * s.width(), event->rect().y() * s.height(),
                       event->rect().width() * s.width(), event->rect().height() * s.height());
    // One sheet is painted even when nothing is laid out; the page count test below then leaves
    // out its header and footer.
    const qsizetype pages = std::max<qsizetype>(m_numberOfPages, 1);
    // The gaps between pages in the window's background.
    for (qsizetype page = 0; page + 1 < pages; ++page) {
        const QRectF paper = m_geometry.pageRectForPageNumber(page);
        const QRectF gap(paper.left(), paper.bottom(), paper.width(), m_geometry.pageSeparatorHeight());
        if (gap.intersects(dirty))
            painter.fillRect(gap, palette().window());
    }
    const bool loading = m_coordinator && m_coordinator->loadingData();
    const int darkSquare = int(QRandomGenerator::global()->bounded(9));
    const QVTReportPagePainter pagePainter(m_geometry, m_pages, m_coordinator);
    for (qsizetype page = 0; page < pages; ++page) {
        if (loading) {
            const QRectF content = m_geometry.documentRectForPageNumber(page);
            if (content.intersects(dirty))
                drawLoadingBadge(painter, content, darkSquare);
        } else if (m_geometry.imageableRectForPageNumber(page).intersects(dirty) && page < m_pages.pageCount) {
            pagePainter.drawHeaderAndFooter(painter, page);
        }
    }
}

bool QVTReportMultiPageView::printToDevice(QPagedPaintDevice &device, mirvo::Error *error)
{
    layoutIfNeeded();
    QPageLayout layout = m_geometry.printInfo();
    layout.setMinimumMargins(QMarginsF());
    device.setPageLayout(layout);
    QPainter painter;
    if (!painter.begin(&device)) {
        mirvo::setError(error, mirvo::Error(QStringLiteral("QVTPrintErrorDomain"), 1,
                                            qvtLocalizedString(QStringLiteral("The content could not be printed."))));
        return false;
    }
    printPages(painter, device);
    painter.end();
    return true;
}

int QVTReportMultiPageView::printPages(QPainter &painter, QPagedPaintDevice &device)
{
    layoutIfNeeded();
    painter.save();
    // Device units to points, with the origin at the paper's corner rather
    // than inside the margins; pages laid out at a zoom print at paper size.
    painter.scale(device.logicalDpiX() / 72.0, device.logicalDpiY() / 72.0);
    // The margins are in points, so the shift belongs after the dpi scale and before the zoom. At
    // 144 dpi a margin of 36 points moves the origin by 72 device units.
    const QMarginsF margins = device.pageLayout().marginsPoints();
    painter.translate(-margins.left(), -margins.top());
    painter.scale(1 / m_geometry.scale().width(), 1 / m_geometry.scale().height());
    const QVTReportPagePainter pagePainter(m_geometry, m_pages, m_coordinator);
    for (qsizetype page = 0; page < m_pages.pageCount; ++page) {
        // The painter begins on a first page, so a new one is asked for only between pages: three
        // pages take two calls, and no blank sheet leads or follows.
        if (page > 0)
            device.newPage();
        pagePainter.drawPrintedPage(painter, page);
    }
    painter.restore();
    return int(m_pages.pageCount);
}
