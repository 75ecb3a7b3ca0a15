/*
 * Paints a price chart and passes mouse and key input to a model that holds the prices, the
 * selection and the layout. The model works in coordinates whose y grows upwards; the nested Host
 * flips them and offers the model repainting, scrolling, focus and sound on the real widget. On a
 * repaint, paintEvent() hands the model the dirty area and gets back a plan of bands, titles,
 * selection bar and price bars, which it draws in that order so that later layers cover earlier
 * ones. The ruler is a separate widget that reads the same model.
 */
#include "QVTHiLoCloseGraph.h"

#include "QVTHiLoCloseGraphHost.h"
#include "QVTHiLoCloseGraphModel.h"
#include "QVTHiLoCloseGraphRulerView.h"
#include "QVTHiLoCloseGraphScrollArea.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cmath>

namespace {

const QColor kGraphBandFill(242, 246, 247);
const QColor kGraphBandOutline(183, 203, 219);
const QColor kGraphBarColor(93, 135, 183);
const QColor kGraphTitleGray(128, 128, 128);

} // namespace

// The widget's side of the graph's rules: the y-up coordinates of the rules
// become Qt's y-down ones (y = height - y'), scrolling goes through the
// enclosing scroll area.
class QVTHiLoCloseGraph::Host final : public QVTHiLoCloseGraphHost
{
public:
    explicit Host(QVTHiLoCloseGraph &graph)
        : m_graph(graph)
    {
    }

    // A scroll area's widget is a child of the viewport, whose parent is the area, hence the two
    // steps up. The result is null when the graph stands alone or in another kind of container.
    QScrollArea *scrollArea() const
    {
        QWidget *viewport = m_graph.parentWidget();
        return viewport ? qobject_cast<QScrollArea *>(viewport->parentWidget()) : nullptr;
    }

    QRectF frame() const override { return QRectF(m_graph.geometry()); }

    // Rounds up so that a fraction does not cut off the right edge: 120.2 becomes 121 pixels.
    void setFrameWidth(double width) override { m_graph.resize(int(std::ceil(width)), m_graph.height()); }

    QRectF visibleRect() const override
    {
        // A graph scrolled by 150 sits at x -150, so the negated position is the viewport's corner
        // in graph coordinates. The intersection keeps a viewport wider than the graph from
        // counting as graph.
        QRect shown = m_graph.rect();
        if (QScrollArea *area = scrollArea())
            shown &= QRect(-m_graph.pos(), area->viewport()->size());
        // The y-up origin is the lower edge: in a graph 300 high, a shown part at y 20 with height
        // 100 gets y 300 - 120 = 180.
        return QRectF(shown.x(), m_graph.height() - (shown.y() + shown.height()), shown.width(), shown.height());
    }

    void scrollToPoint(QPointF origin) override
    {
        QScrollArea *area = scrollArea();
        if (!area)
            return;
        const QRectF visible = visibleRect();
        area->horizontalScrollBar()->setValue(int(std::lround(origin.x())));
        // The origin is the lower left corner of the wanted view, but the scroll bar counts from
        // the top. With height 300, a visible height of 100 and origin y 180, the value is 300 -
        // 280 = 20. The scroll bar itself clamps values outside its range.
        area->verticalScrollBar()->setValue(int(std::lround(m_graph.height() - (origin.y() + visible.height()))));
    }

    void autoscroll(QPointF pointer) override
    {
        // Zero margins scroll just far enough to reveal the pointer, where Qt's default would keep
        // 50 pixels around it.
        if (QScrollArea *area = scrollArea())
            area->ensureVisible(int(pointer.x()), int(m_graph.height() - pointer.y()), 0, 0);
    }

    void setNeedsDisplay() override { m_graph.update(); }
    void setRulerNeedsDisplay() override
    {
        // The ruler paints itself from this graph's model, so it needs its own repaint; the
        // pointer is null until installRuler() has succeeded.
        if (m_graph.m_rulerView)
            m_graph.m_rulerView->update();
    }
    void makeFirstResponder() override { m_graph.setFocus(Qt::MouseFocusReason); }
    void beep() override { QApplication::beep(); }

private:
    QVTHiLoCloseGraph &m_graph;
};

// The host is declared before the model because the model's constructor is handed it; the same
// member order destroys the model first.
QVTHiLoCloseGraph::QVTHiLoCloseGraph(QWidget *parent)
    : QWidget(parent)
    , m_host(std::make_unique<Host>(*this))
    , m_model(std::make_unique<QVTHiLoCloseGraphModel>(*m_host, this))
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer erases the background, so paintEvent() has to cover the whole dirty area
    // itself, which its white fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QVTHiLoCloseGraph::~QVTHiLoCloseGraph()
{
    // This runs before any member is destroyed, so whatever the model does in answer still finds a
    // working host.
    m_model->setDataSource(nullptr);
    m_model->setDelegate(nullptr);
}

QVTHiLoCloseGraphDataSource *QVTHiLoCloseGraph::dataSource() const
{
    return m_model->dataSource();
}

void QVTHiLoCloseGraph::setDataSource(QVTHiLoCloseGraphDataSource *dataSource)
{
    m_model->setDataSource(dataSource);
}

QVTHiLoCloseGraphDelegate *QVTHiLoCloseGraph::delegate() const
{
    return m_model->delegate();
}

void QVTHiLoCloseGraph::setDelegate(QVTHiLoCloseGraphDelegate *delegate)
{
    m_model->setDelegate(delegate);
}

void QVTHiLoCloseGraph::reloadData()
{
    m_model->reloadData();
}

qint64 QVTHiLoCloseGraph::selectedIndex() const
{
    return m_model->selectedIndex();
}

void QVTHiLoCloseGraph::setSelectedIndex(qint64 index)
{
    m_model->setSelectedIndex(index);
}

const QList<QVTHiLoCloseDataPoint> &QVTHiLoCloseGraph::dataPoints() const
{
    return m_model->dataPoints();
}

const QList<QVTHiLoCloseGraphSectionInfo> &QVTHiLoCloseGraph::sectionInfos() const
{
    return m_model->sectionInfos();
}

const QVTFMathematicalAxis &QVTHiLoCloseGraph::verticalAxis() const
{
    return m_model->verticalAxis();
}

double QVTHiLoCloseGraph::dynamicDataPointWidth() const
{
    return m_model->dynamicDataPointWidth();
}

QPointF QVTHiLoCloseGraph::selectionBarOrigin() const
{
    return m_model->selectionBarOrigin();
}

const QVTHiLoCloseGraphModel &QVTHiLoCloseGraph::model() const
{
    return *m_model;
}

bool QVTHiLoCloseGraph::installRuler()
{
    // The area is found through the parent chain, so setWidget() must come first; before that this
    // returns false and changes nothing.
    auto *area = qobject_cast<QVTHiLoCloseGraphScrollArea *>(m_host->scrollArea());
    if (!area)
        return false;
    // Made once, without a parent, and reused by later calls; the area becomes its parent, and so
    // its owner, below.
    if (!m_rulerView)
        m_rulerView = new QVTHiLoCloseGraphRulerView;
    m_rulerView->setGraphView(this);
    // Each of these setters updates the layout by itself, so their order is free; the margin opens
    // once a ruler is set, both flags are true and the thickness is above 0.
    area->setVerticalRulerView(m_rulerView);
    area->setHasVerticalRuler(true);
    area->setRulersVisible(true);
    area->setRuleThickness(QVTHiLoCloseGraphRulerView::kRuleThickness);
    return true;
}

QVTHiLoCloseGraphRulerView *QVTHiLoCloseGraph::rulerView() const
{
    return m_rulerView;
}

void QVTHiLoCloseGraph::moveLeft()
{
    m_model->moveLeft();
}

void QVTHiLoCloseGraph::moveRight()
{
    m_model->moveRight();
}

void QVTHiLoCloseGraph::moveUp()
{
    m_model->moveUp();
}

void QVTHiLoCloseGraph::moveDown()
{
    m_model->moveDown();
}

void QVTHiLoCloseGraph::paintEvent(QPaintEvent *event)
{
    const QRect dirty = event->rect();
    const double h = height();
    // The dirty rectangle with y growing upwards: in a graph 300 high, a strip at y 0 with height
    // 50 becomes y 250 to 300.
    const QRectF area(dirty.x(), h - (dirty.y() + dirty.height()), dirty.width(), dirty.height());

    // Titles are measured and painted with this one font; with two different ones the model's
    // widths would not fit the drawn text.
    QFont titleFont = font();
    titleFont.setPointSizeF(10);
    const QFontMetricsF titleMetrics(titleFont);
    // Twice the font's widest character bounds a character of a fallback
    // font too.
    const QVTHiLoCloseGraphPaint plan = m_model->paint(
        area, [&titleMetrics](const QString &title) { return titleMetrics.horizontalAdvance(title); },
        2 * titleMetrics.maxWidth());

    // Pixel (column, row) holds the y-up point (x, y) when column = floor(x)
    // and row = floor(height - y). A data source's infinite or missing
    // numbers land far outside instead of overflowing.
    const auto pixel = [](double value) {
        // The limit, 16777216, leaves an int ample room for the sums below. NaN needs its own test
        // because clamping does not catch it, and converting it to int is undefined.
        constexpr double kFarOutside = 1 << 24;
        return std::isnan(value) ? -int(kFarOutside) : int(std::floor(std::clamp(value, -kFarOutside, kFarOutside)));
    };
    const auto column = [&pixel](double x) { return pixel(x); };
    const auto row = [h, &pixel](double y) { return pixel(h - y); };

    QPainter painter(this);
    painter.fillRect(dirty, Qt::white);

    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const QVTHiLoCloseGraphBand &band : plan.bands) {
        if (!band.shaded)
            continue;
        // Bands stand on y 0, so the height alone gives the top row: 280 in a graph 300 high
        // starts at row 20.
        const QRect rect(column(band.x), row(band.height), int(std::lround(band.width)), int(std::lround(band.height)));
        painter.fillRect(rect, kGraphBandFill);
        painter.setPen(kGraphBandOutline);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom lines just outside the rectangle it is given,
        // so shrinking by one keeps the outline on the band's own edge.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(titleFont);
    for (const QVTHiLoCloseGraphBand &band : plan.bands) {
        if (!band.drawsTitle || band.title.isEmpty())
            continue;
        // The title is drawn twice, white first and then gray one point higher, which leaves a
        // light edge under the letters; the gray must come last to stay on top.
        painter.setPen(Qt::white);
        painter.drawText(QPointF(band.titleOrigin.x(), h - band.titleOrigin.y()), band.title);
        painter.setPen(kGraphTitleGray);
        painter.drawText(QPointF(band.titleOrigin.x(), h - (band.titleOrigin.y() + 1)), band.title);
    }

    painter.setRenderHint(QPainter::Antialiasing, false);
    if (plan.selectionBarOrigin) {
        // Two points wide, centred on the bar.
        const int left = column(plan.selectionBarOrigin->x() - 0.5);
        const int top = row(plan.selectionBarTop);
        // The bar ends on the row above its origin. With height 300, top y 290 and origin y 20 it
        // fills rows 10 to 279; a top that is not above the origin gives an empty span and draws
        // nothing.
        const int bottom = row(plan.selectionBarOrigin->y()) - 1;
        if (bottom >= top)
            painter.fillRect(QRect(left, top, 2, bottom - top + 1), kGraphBarColor);
    }
    // Drawn after the selection bar so that the selected price shows in black on top of it.
    for (const QVTHiLoCloseGraphBar &bar : plan.bars) {
        const QColor color = bar.selected ? QColor(Qt::black) : kGraphBarColor;
        const int x = column(bar.x);
        const int closeRow = row(bar.close);
        const int openRow = row(bar.open);
        const int highRow = row(bar.high);
        const int lowRow = row(bar.low);
        // Both ticks include the stem's column: for x 50 the closing tick covers columns 50 to 52
        // and the opening tick 48 to 50.
        painter.fillRect(QRect(x, closeRow, 3, 1), color);
        painter.fillRect(QRect(x - 2, openRow, 3, 1), color);
        // Taking the smaller row and the absolute distance also copes with a high below its low.
        // The added 1 counts both end rows: rows 40 and 60 give 21 pixels, and equal prices still
        // give one.
        painter.fillRect(QRect(x, std::min(highRow, lowRow), 1, std::abs(lowRow - highRow) + 1), color);
    }

    if (hasFocus()) {
        // The frame follows the visible part, since the graph can be far wider than the viewport;
        // the y flip of visibleRect() is undone here.
        const QRectF visible = m_host->visibleRect();
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = QRect(int(visible.x()), int(h - (visible.y() + visible.height())), int(visible.width()),
                            int(visible.height()))
                          .adjusted(2, 2, -2, -2);
        option.backgroundColor = Qt::white;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void QVTHiLoCloseGraph::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        moveLeft();
        break;
    case Qt::Key_Right:
        moveRight();
        break;
    case Qt::Key_Up:
        moveUp();
        break;
    case Qt::Key_Down:
        moveDown();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // An accepted arrow key ends here; otherwise it would go on to the scroll area, which scrolls
    // on arrow keys too.
    event->accept();
}

void QVTHiLoCloseGraph::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF position = event->position();
    // The model expects y from the bottom: a click 40 pixels below the top of a graph 300 high
    // arrives as y 260.
    m_model->mouseDown(QPointF(position.x(), height() - position.y()));
}

void QVTHiLoCloseGraph::mouseMoveEvent(QMouseEvent *event)
{
    // A move event carries no button of its own, so the set of held buttons is tested. Qt keeps
    // sending moves here while the button is down, so the point may lie outside the graph.
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF position = event->position();
    m_model->mouseDragged(QPointF(position.x(), height() - position.y()));
}

void QVTHiLoCloseGraph::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_model->mouseUp();
    QWidget::mouseReleaseEvent(event);
}

void QVTHiLoCloseGraph::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // paintEvent() draws the focus frame from hasFocus(), so a change of focus asks for a repaint.
    update();
}

void QVTHiLoCloseGraph::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}
