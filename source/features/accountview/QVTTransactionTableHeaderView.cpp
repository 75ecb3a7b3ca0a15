/*
 * Draws the last section of the register's header as a plan of small segments and turns mouse
 * presses on it into field clicks, while other sections stay with QHeaderView. Painting, tool tips
 * and hit tests all rest on the same header cell and its frame in viewport coordinates. A press
 * fixes that frame and hands the event to the click tracker; moves and the release go to the
 * tracker only while m_ownsPress is set, and a release that yields a field ends in fieldClicked.
 */
#include "QVTTransactionTableHeaderView.h"

#include "QVTRegisterImages.h"
#include "QVTTransactionTableViewCell.h"

#include <QIcon>
#include <QMouseEvent>
#include <QToolTip>
#include <QHelpEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionHeader>

// The tracker's callback looks up willClickField at the time of each call, so a function assigned
// after construction still takes effect.
QVTTransactionTableHeaderView::QVTTransactionTableHeaderView(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
    , m_tracker([this](int field) { return !willClickField || willClickField(field); })
{
    m_headerCell.setHeaderRowHeight(standardRowHeight());
    setFont(QVTTransactionTableViewCell::fontForRowText(QVTRegisterRowText::Plain));
    setSortIndicatorShown(false);
    setHighlightSections(false);
}

QSize QVTTransactionTableHeaderView::sizeHint() const
{
    // The two rows share one point, so a row height of 17 gives 2 * 17 - 1 = 33. The cast drops
    // any fraction.
    return QSize(QHeaderView::sizeHint().width(), int(2 * standardRowHeight() - 1));
}

QRectF QVTTransactionTableHeaderView::headerCellFrame() const
{
    const int section = headerCellSection();
    // With no sections count() - 1 is -1, and callers get a null rectangle.
    if (section < 0)
        return QRectF();
    return QRectF(sectionViewportPosition(section), 0, sectionSize(section), viewport()->height());
}

void QVTTransactionTableHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (logicalIndex != headerCellSection()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    painter->save();
    painter->fillRect(rect, Qt::white);
    // The plan is laid out in the rectangle being painted, and making it also sets the layout
    // helper's width that later hit tests read.
    for (const QVTTransactionTableHeaderSegment &segment : m_headerCell.drawPlan(QRectF(rect)))
        paintSegment(painter, segment, logicalIndex);
    painter->restore();
}

// Builds one style option per segment, so the platform style draws a segment as if it were a whole
// header section. The order matters for the text: the title goes in first, the model's column
// title may replace an empty one, and the shortened caption comes last.
void QVTTransactionTableHeaderView::paintSegment(QPainter *painter, const QVTTransactionTableHeaderSegment &segment,
                                                 int logicalIndex) const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = segment.rect.toRect();
    option.section = logicalIndex;
    option.position = QStyleOptionHeader::Middle;
    option.text = segment.title;
    // The plain header (no layout yet) shows the column's title in both rows.
    if (segment.field == 0 && option.text.isEmpty() && model())
        option.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    option.textAlignment = segment.alignment | Qt::AlignVCenter;
    option.state = QStyle::State_Enabled | QStyle::State_Horizontal;
    option.state |= segment.pressed ? QStyle::State_Sunken : QStyle::State_Raised;
    if (segment.highlighted) {
        option.state |= QStyle::State_On;
        // As QHeaderView draws its own indicator for each order.
        option.sortIndicator = segment.ascending ? QStyleOptionHeader::SortDown : QStyleOptionHeader::SortUp;
    } else {
        option.sortIndicator = QStyleOptionHeader::None;
    }
    if (!segment.imageName.isEmpty()) {
        option.icon = QIcon(QPixmap::fromImage(QVTRegisterImages::imageNamed(segment.imageName)));
        option.iconAlignment = Qt::AlignCenter;
    }
    // A segment with field 0 and no title is left out, since shownTitle would return its empty
    // title and wipe the column title taken from the model.
    if (segment.field != 0 || !segment.title.isEmpty())
        option.text = shownTitle(segment);
    painter->setFont(font());
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
}

QString QVTTransactionTableHeaderView::shownTitle(const QVTTransactionTableHeaderSegment &segment) const
{
    // The room the style leaves the label: the section's margins, and the
    // sort indicator's on the sorted field.
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = segment.rect.toRect();
    option.text = segment.title;
    // Either arrow direction serves here, because only the room that the indicator takes from the
    // label counts.
    option.sortIndicator = segment.highlighted ? QStyleOptionHeader::SortDown : QStyleOptionHeader::None;
    const int room = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this).width();
    // The style draws the sorted field's title bold.
    QFont shown = font();
    shown.setBold(segment.highlighted);
    const QFontMetrics metrics(shown);
    // Whole when its advance fits: elidedText's own rounding cuts a title
    // that fits to the pixel.
    if (metrics.horizontalAdvance(segment.title) <= room)
        return segment.title;
    // A very narrow segment can leave the label a negative width; it is raised to 0 before the
    // title is cut.
    return metrics.elidedText(segment.title, Qt::ElideRight, qMax(room, 0));
}

// Compares the title with what shownTitle returns for the same segment, so the tool tip follows
// the painted caption. The point must be in viewport coordinates, like the frame that the plan is
// built on. The first titled segment that contains the point decides the answer.
QString QVTTransactionTableHeaderView::cutTitleAt(const QPoint &point) const
{
    const int section = headerCellSection();
    if (section < 0 || logicalIndexAt(point) != section)
        return QString();
    const QRectF frame = headerCellFrame();
    for (const QVTTransactionTableHeaderSegment &segment : m_headerCell.drawPlan(frame)) {
        if (!segment.rect.contains(point) || segment.title.isEmpty())
            continue;
        return shownTitle(segment) != segment.title ? segment.title : QString();
    }
    return QString();
}

bool QVTTransactionTableHeaderView::viewportEvent(QEvent *event)
{
    // A caption shortened to fit its column shows whole in a tool tip.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString full = cutTitleAt(help->pos());
        if (full.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), full, viewport());
        // Tool tip events end here for every section, so the base class does not show a tip of its
        // own from the model.
        return true;
    }
    return QHeaderView::viewportEvent(event);
}

// Starts a press on the header cell and returns whether the tracker took it. Another button or
// another section returns false before m_ownsPress is touched, so a left press already held goes
// on.
bool QVTTransactionTableHeaderView::pressHeaderCell(QMouseEvent *event)
{
    const int section = headerCellSection();
    if (event->button() != Qt::LeftButton || section < 0 || logicalIndexAt(event->position().toPoint()) != section)
        return false;
    // Kept for the whole press: moves and the release are tested against the frame the press began
    // in, even if the columns are resized or scrolled meanwhile.
    m_trackingFrame = headerCellFrame();
    // Hit tests use the widths of the last draw; give them this frame's.
    if (const auto &helper = m_headerCell.layoutHelper())
        helper->setEditorWidth(m_trackingFrame.width());
    m_ownsPress = m_tracker.mousePressed(&m_headerCell, event->position(), m_trackingFrame);
    viewport()->update();
    return m_ownsPress;
}

void QVTTransactionTableHeaderView::mousePressEvent(QMouseEvent *event)
{
    if (pressHeaderCell(event))
        event->accept();
    else
        QHeaderView::mousePressEvent(event);
}

void QVTTransactionTableHeaderView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is another press on a field.
    if (pressHeaderCell(event))
        event->accept();
    else
        QHeaderView::mouseDoubleClickEvent(event);
}

void QVTTransactionTableHeaderView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_ownsPress) {
        QHeaderView::mouseMoveEvent(event);
        return;
    }
    // The tracker may change the highlighted field as the pointer moves, so the value from before
    // is kept and the viewport is repainted only when it differs.
    const int before = m_headerCell.highlightField();
    m_tracker.mouseDragged(m_headerCell, event->position(), m_trackingFrame);
    if (m_headerCell.highlightField() != before)
        viewport()->update();
    event->accept();
}

void QVTTransactionTableHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_ownsPress) {
        QHeaderView::mouseReleaseEvent(event);
        return;
    }
    // Another button let go while the left one is held changes nothing.
    if (event->button() != Qt::LeftButton)
        return;
    // The press is over before the tracker reports and the signal goes out, so a slot connected to
    // fieldClicked finds no press still held. A field of 0 means that there was no click.
    m_ownsPress = false;
    const int field = m_tracker.mouseReleased(m_headerCell, event->position(), m_trackingFrame);
    viewport()->update();
    event->accept();
    if (field != 0)
        Q_EMIT fieldClicked(field);
}
