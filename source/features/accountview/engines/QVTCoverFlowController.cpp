/*
 * Paints a row of cards around a selected index and lets mouse, keys and wheel move that index.
 * reloadData takes the count from the delegate and empties m_cards, which cardAtIndex fills again
 * card by card as painting asks. Painting and hit testing both take their positions from
 * placements, worked out anew from the selection and the widget's size, so no stored layout can go
 * stale. Input ends in moveSelection, which clamps, schedules a repaint and tells the delegate.
 * setDelegate only stores its pointer, so reloadData has to follow before new cards show.
 */
#include "QVTCoverFlowController.h"

#include "QVTCoverFlowControllerDelegate.h"
#include "QVTImageCache.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The pictures of the cards, shared by every strip.
QVTImageCache &cardImages()
{
    return QVTImageCache::cacheForImageSize(QSizeF(256, 256));
}

constexpr qreal kSideScale = 0.72;
// How far apart the side cards sit, as a part of a side card's width.
constexpr qreal kSideStep = 0.42;
// The room below the row for the selected card's texts.
constexpr qreal kCaptionHeight = 54;

// An invalid or null answer becomes an empty string, so a delegate may leave out any of a card's
// values.
QString textValue(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

} // namespace

QVTCoverFlowController::QVTCoverFlowController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("coverFlowController"));
    // Takes focus by click as well as by Tab, without which keyPressEvent would not be reached.
    setFocusPolicy(Qt::StrongFocus);
    // At this height 160 - 54 - 16 = 90 pixels are left for the cards.
    setMinimumHeight(160);
    // Every pixel is painted: nothing behind needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A picture read on the cache's workers shows when it arrives.
    connect(&cardImages(), &QVTImageCache::imageArrived, this, [this] { update(); });
}

QVTCoverFlowController::~QVTCoverFlowController() = default;

void QVTCoverFlowController::setDelegate(QVTCoverFlowControllerDelegate *delegate)
{
    // Not owned: the delegate has to outlive the widget or be replaced by null first.
    m_delegate = delegate;
}

void QVTCoverFlowController::reloadData()
{
    // Emptied before the selection is reported, so a delegate that asks for a card during the
    // report gets new values.
    m_cards.clear();
    m_count = m_delegate ? std::max<qsizetype>(0, m_delegate->numberOfCoverItemsForView(*this)) : 0;
    // With no cards the selection returns to 0 without a report. Otherwise an index past the end
    // is clamped: 9 with five cards left becomes 4.
    if (m_count == 0) {
        m_selectedIndex = 0;
    } else if (m_selectedIndex >= m_count) {
        // Reported, so that whoever steps the selection by differences
        // counts from where it really is.
        moveSelection(0);
    }
    update();
}

void QVTCoverFlowController::moveSelection(qsizetype delta)
{
    // Also guards the clamp below, whose upper bound would be -1, under its lower one, without
    // cards.
    if (m_count == 0)
        return;
    m_selectedIndex = std::clamp<qsizetype>(m_selectedIndex + delta, 0, m_count - 1);
    update();
    if (m_delegate)
        m_delegate->coverFlowViewDidSelectItemAtIndex(*this, m_selectedIndex);
}

// The reference points into m_cards, so use it before the next call that may insert a card or
// reload.
const QVTCoverFlowController::Card &QVTCoverFlowController::cardAtIndex(qsizetype index)
{
    auto found = m_cards.find(index);
    if (found != m_cards.end())
        return *found;
    Card card;
    // An index outside the row gets an empty card, and the delegate isn't asked.
    if (m_delegate && index >= 0 && index < m_count) {
        card.title = textValue(m_delegate->objectValueForKey(*this, QStringLiteral("title"), index));
        card.subtitle = textValue(m_delegate->objectValueForKey(*this, QStringLiteral("subtitle"), index));
        card.subtitle2 = textValue(m_delegate->objectValueForKey(*this, QStringLiteral("subtitle2"), index));
        card.imageURL = textValue(m_delegate->objectValueForKey(*this, QStringLiteral("imageURL"), index));
    }
    return *m_cards.insert(index, card);
}

void QVTCoverFlowController::setNeedsLayout()
{
    // The cards are placed from the selection whenever they are painted.
    update();
}

// --- geometry ------------------------------------------------------------------

QRectF QVTCoverFlowController::selectedCardFrame() const
{
    // The 16 is a margin of 8 above and 8 below the cards. Never negative, however low the widget.
    const qreal rowHeight = std::max<qreal>(0, height() - kCaptionHeight - 16);
    // At 640 by 260 the row is 190 high and 640 * 0.42 = 268.8, so the card is 190 high and 161.5
    // wide. At a width of 300 the second limit wins with 126, and the card is centred in the row.
    const qreal cardHeight = std::min(rowHeight, width() * 0.42);
    const qreal cardWidth = cardHeight * 0.85;
    return QRectF((width() - cardWidth) / 2, 8 + (rowHeight - cardHeight) / 2, cardWidth, cardHeight);
}

QList<QVTCoverFlowController::Placement> QVTCoverFlowController::placements() const
{
    QList<Placement> placed;
    if (m_count == 0)
        return placed;
    const QRectF selected = selectedCardFrame();
    const QSizeF sideSize = selected.size() * kSideScale;
    // Tucks the first side card under the selected one: at 640 by 260 its centre lies about 121
    // from the middle and its half width is 58, so it begins at 63, inside the selected card's
    // edge at 81.
    const qreal firstOffset = selected.width() / 2 + sideSize.width() * 0.35;
    const qreal step = sideSize.width() * kSideStep;
    const qreal top = selected.center().y() - sideSize.height() / 2;
    // Only the cards that reach into the widget: a register of thousands
    // asks for a handful.
    const qsizetype reach = qsizetype(std::max<qreal>(0, (width() / 2 - firstOffset) / std::max<qreal>(1, step))) + 2;
    // At 640 by 260 the reach is (320 - 121.4) / 48.8, cut to 4, plus 2, so at most six cards a
    // side. The floor of 1 on the step avoids dividing by zero when the cards have no height.
    for (qsizetype distance = reach; distance >= 1; --distance) {
        const qreal centreOffset = firstOffset + (distance - 1) * step;
        for (int side : {-1, 1}) {
            const qsizetype index = m_selectedIndex + side * distance;
            if (index < 0 || index >= m_count)
                continue;
            const qreal centreX = selected.center().x() + side * centreOffset;
            placed.append({index, QRectF(QPointF(centreX - sideSize.width() / 2, top), sideSize), side});
        }
    }
    placed.append({m_selectedIndex, selected, 0});
    return placed;
}

QRectF QVTCoverFlowController::frameOfCardAtIndex(qsizetype index) const
{
    for (const Placement &placement : placements())
        if (placement.index == index)
            return placement.frame;
    return QRectF();
}

qsizetype QVTCoverFlowController::indexOfCardAtPoint(const QPointF &point) const
{
    // The nearest card is painted last and lies on top.
    const QList<Placement> placed = placements();
    for (auto it = placed.crbegin(); it != placed.crend(); ++it)
        if (it->frame.contains(point))
            return it->index;
    return -1;
}

// --- painting ------------------------------------------------------------------

void QVTCoverFlowController::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QLinearGradient background(0, 0, 0, height());
    background.setColorAt(0, QColor(10, 10, 12));
    background.setColorAt(1, QColor(52, 54, 60));
    // Has to cover the whole widget, as Qt erases nothing beforehand for an opaque widget.
    painter.fillRect(rect(), background);
    for (const Placement &placement : placements())
        paintCard(painter, placement);
    paintCaption(painter);
}

void QVTCoverFlowController::paintCard(QPainter &painter, const Placement &placement)
{
    const Card &card = cardAtIndex(placement.index);
    const QRectF frame = placement.frame;
    // Transform, font and render hints are changed for each card; the restore at the end keeps
    // them from the next card and the caption.
    painter.save();
    if (placement.side != 0) {
        // The side cards turn away from the middle: narrower, and sheared so
        // that their inner edge drops back. Affine, so that their pictures
        // draw on the fast path.
        const QPointF centre = frame.center();
        // The calls apply to points from last to first: centre to the origin, narrow, shear, move
        // back. For a side card 116 wide the narrowed half width is 50, so the inner edge rises by
        // 50 * 0.12 = 6 on either side.
        QTransform transform;
        transform.translate(centre.x(), centre.y());
        transform.shear(0, placement.side * 0.12);
        transform.scale(0.86, 1);
        transform.translate(-centre.x(), -centre.y());
        painter.setTransform(transform, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
    QPainterPath outline;
    outline.addRoundedRect(frame, 6, 6);
    QLinearGradient face(frame.topLeft(), frame.bottomLeft());
    face.setColorAt(0, QColor(250, 250, 252));
    face.setColorAt(1, QColor(214, 218, 226));
    painter.fillPath(outline, face);

    const QRectF titleBand(frame.left() + 6, frame.bottom() - 28, frame.width() - 12, 22);
    // The 34 left free below holds the title band, which starts 28 above the card's bottom, and a
    // gap of 6.
    const QRectF pictureArea = frame.adjusted(10, 10, -10, -34);
    const QString url = card.imageURL;
    const std::optional<QImage> image =
        url.isEmpty() ? std::optional<QImage>(QImage()) : cardImages().readyImageForURL(url);
    // No address, no picture yet and a null picture all end in the dashed placeholder;
    // imageArrived repaints once one has been read.
    if (image && !image->isNull()) {
        const QSizeF fitted = QSizeF(image->size()).scaled(pictureArea.size(), Qt::KeepAspectRatio);
        const QRectF target(pictureArea.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        painter.drawImage(target, *image);
    } else {
        painter.setPen(QPen(QColor(180, 184, 192), 1.5, Qt::DashLine));
        painter.drawRoundedRect(pictureArea.adjusted(8, 8, -8, -8), 4, 4);
    }
    QFont font = painter.font();
    font.setBold(placement.side == 0);
    painter.setFont(font);
    painter.setPen(QColor(40, 42, 48));
    painter.drawText(titleBand, Qt::AlignCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(card.title, Qt::ElideRight, int(titleBand.width())));
    if (placement.side != 0) {
        // Farther cards are dimmed so that the selection stands out.
        painter.fillPath(outline, QColor(0, 0, 0, 70));
    } else {
        painter.setPen(QPen(QColor(255, 255, 255, 160), 1));
        painter.drawPath(outline);
    }
    painter.restore();
}

void QVTCoverFlowController::paintCaption(QPainter &painter)
{
    if (m_count == 0)
        return;
    const Card &card = cardAtIndex(m_selectedIndex);
    const QRectF caption(8, height() - kCaptionHeight - 4, width() - 16, kCaptionHeight);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QFontMetricsF metrics(font);
    // Measured with the bold font and used for all three rows, so they stay evenly spaced. Three
    // rows fit the 54 pixels while a line is at most 18 high.
    const qreal line = metrics.height();
    painter.drawText(QRectF(caption.left(), caption.top(), caption.width(), line), Qt::AlignCenter, card.title);
    font.setBold(false);
    painter.setFont(font);
    painter.setPen(QColor(210, 212, 218));
    painter.drawText(QRectF(caption.left(), caption.top() + line, caption.width(), line), Qt::AlignCenter,
                     card.subtitle);
    painter.setPen(QColor(160, 164, 172));
    painter.drawText(QRectF(caption.left(), caption.top() + 2 * line, caption.width(), line), Qt::AlignCenter,
                     card.subtitle2);
}

// --- the user's moves ----------------------------------------------------------

void QVTCoverFlowController::mousePressEvent(QMouseEvent *event)
{
    const qsizetype index = indexOfCardAtPoint(event->position());
    if (index >= 0 && event->button() == Qt::LeftButton) {
        // The index becomes a difference, since moveSelection works by steps; a click on the
        // selected card moves by 0 and is still reported.
        moveSelection(index - m_selectedIndex);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void QVTCoverFlowController::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        moveSelection(-1);
        break;
    case Qt::Key_Right:
        moveSelection(1);
        break;
    case Qt::Key_Home:
        moveSelection(-m_selectedIndex);
        break;
    case Qt::Key_End:
        // Without cards this is a step of -1, which moveSelection ignores.
        moveSelection(m_count - 1 - m_selectedIndex);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void QVTCoverFlowController::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // The axis with the larger turn counts, the vertical one on a tie, so sideways scrolling works
    // too.
    const int amount = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    if (amount == 0) {
        QWidget::wheelEvent(event);
        return;
    }
    // One card per event whatever the size of the turn; a negative amount goes to the right.
    moveSelection(amount < 0 ? 1 : -1);
    event->accept();
}
