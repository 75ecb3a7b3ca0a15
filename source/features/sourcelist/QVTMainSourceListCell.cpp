/*
 * Paints source list rows: headings as plain bold text, other rows as an optional image, a title
 * and an optional subtitle. Layout facts are gathered from the model once per call, and the static
 * frame functions turn them into rectangles, each building on the one before: image, then text,
 * then title and subtitle. Painting, the tooltip for cut text and the inline editor share these
 * rectangles and fonts, so a change to the geometry reaches all three. Style 1 stacks the subtitle
 * under the title; other styles put it in a fixed column at the right.
 */
#include "QVTMainSourceListCell.h"
#include <QAbstractItemView>
#include <QToolTip>
#include <QHelpEvent>

#include "QVTMainSourceListModel.h"

#include "cells/SelectionTextDrawing.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QTreeView>

#include <cmath>

QVTMainSourceListCell::QVTMainSourceListCell(QObject *parent) : QStyledItemDelegate(parent) { }

// The image is inset by 2 on the left, top and bottom, and its width is the height rounded up, so
// it is drawn into a near square whatever its proportions. A row 24 high at the origin gives an
// image at (2, 2) measuring 20 by 20.
QRectF QVTMainSourceListCell::imageFrameForInteriorFrame(const QRectF &frame, const Layout &layout)
{
    if (!layout.hasImage)
        return QRectF(frame.x() + 2, frame.y(), 0, frame.height());
    const qreal height = frame.height() - 4;
    return QRectF(frame.x() + 2, frame.y() + 2, std::ceil(height), height);
}

// Text starts 1 past the image and runs to the right edge of the row: with a 24 high row 200 wide
// at the origin, x is 2 + 20 + 1 = 23 and the width 177. Without an image the whole row is text.
QRectF QVTMainSourceListCell::textFrameForInteriorFrame(const QRectF &frame, const Layout &layout)
{
    if (!layout.hasImage)
        return frame;
    const QRectF image = imageFrameForInteriorFrame(frame, layout);
    const qreal x = image.x() + image.width() + 1;
    return QRectF(x, frame.y(), frame.right() - x, frame.height());
}

QRectF QVTMainSourceListCell::titleFrameForInteriorFrame(const QRectF &frame, const Layout &layout)
{
    const QRectF text = textFrameForInteriorFrame(frame, layout);
    QRectF title(text.x(), frame.y(), frame.right() - text.x(), layout.titleHeight);
    // Style 1 puts the bottom of the title on the row's middle line, where the subtitle begins. In
    // a row 40 high at y 0 with a title height of 16, the title top is 20 - 16 = 4 and the
    // subtitle top is 20. Rounding down keeps the tops on whole units.
    if (layout.style == 1) {
        title.moveTop(std::floor(text.y() + text.height() * 0.5 - layout.titleHeight));
    } else if (layout.showsSubtitle) {
        // The title never runs under the balance column, even when it is empty.
        title.setWidth(title.width() - kSubTitleWidth);
    }
    return title;
}

QRectF QVTMainSourceListCell::subtitleFrameForInteriorFrame(const QRectF &frame, const Layout &layout)
{
    const QRectF text = textFrameForInteriorFrame(frame, layout);
    if (layout.style == 1)
        return QRectF(text.x(), std::floor(text.y() + text.height() * 0.5), frame.right() - text.x(),
                      layout.subtitleHeight);
    // With no text this rectangle is never drawn into or measured, because both users skip empty
    // strings.
    if (!layout.hasSubtitleText)
        return QRectF(text.x(), frame.y(), frame.width(), layout.subtitleHeight);
    return QRectF(text.x() + text.width() - kSubTitleWidth, frame.y(), kSubTitleWidth, layout.subtitleHeight);
}

QFont QVTMainSourceListCell::titleFont(const QFont &base, bool selected)
{
    QFont font = base;
    font.setBold(selected);
    return font;
}

// The style 1 subtitle is 2 points smaller than the base but at least 6: a 13 point base gives 11,
// a 7 point base gives 6.
QFont QVTMainSourceListCell::subtitleFont(const QFont &base, int style, bool selected)
{
    QFont font = base;
    if (style == 1)
        font.setPointSizeF(std::max(6.0, base.pointSizeF() - 2));
    font.setBold(selected);
    return font;
}

QVTMainSourceListCell::Layout QVTMainSourceListCell::layoutFor(const QStyleOptionViewItem &option,
                                                               const QModelIndex &index) const
{
    Layout layout;
    layout.style = index.data(QVTMainSourceListModel::StyleRole).toInt();
    layout.hasImage = !index.data(Qt::DecorationRole).value<QImage>().isNull();
    layout.showsSubtitle = index.data(QVTMainSourceListModel::ShowsSubtitleRole).toBool();
    layout.hasSubtitleText = !index.data(QVTMainSourceListModel::SubtitleRole).toString().isEmpty();
    // Heights are measured with the bold font even for unselected rows, so text does not shift
    // vertically when selection switches the weight.
    layout.titleHeight = QFontMetricsF(titleFont(option.font, true)).height();
    layout.subtitleHeight = QFontMetricsF(subtitleFont(option.font, layout.style, true)).height();
    return layout;
}

void QVTMainSourceListCell::paintHeading(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    QFont font = option.font;
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 0.85);
    painter->setFont(font);
    painter->setPen(QColor(0x5a, 0x64, 0x70));
    const QRectF rect = QRectF(option.rect).adjusted(2, 0, -2, 0);
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
}

void QVTMainSourceListCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    // The model passes the item as an untyped pointer, so the cast relies on ItemRole holding a
    // QVTSourceListItem. A row with no item is painted as an ordinary row.
    const auto *item = static_cast<const QVTSourceListItem *>(index.data(QVTMainSourceListModel::ItemRole).value<void *>());
    if (item && item->kind == QVTSourceListItemKind::Heading) {
        paintHeading(painter, option, index);
        // The early return needs its own restore to balance the save above.
        painter->restore();
        return;
    }
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const Layout layout = layoutFor(option, index);
    const QRectF frame(option.rect);

    const QImage image = index.data(Qt::DecorationRole).value<QImage>();
    if (!image.isNull()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(imageFrameForInteriorFrame(frame, layout), image);
    }

    const QString title = index.data(Qt::DisplayRole).toString();
    const QString subtitle = index.data(QVTMainSourceListModel::SubtitleRole).toString();
    const QColor balanceColour = index.data(Qt::ForegroundRole).value<QColor>();
    const QFont nameFont = titleFont(option.font, selected);
    const QFont balanceFont = subtitleFont(option.font, layout.style, selected);
    const Qt::Alignment subtitleAlignment = layout.style == 1 ? Qt::AlignLeft : Qt::AlignRight;

    auto drawText = [&](const QRectF &rect, const QString &text, const QFont &font, const QColor &colour,
                        Qt::Alignment alignment) {
        if (text.isEmpty() || rect.width() <= 0)
            return;
        // The 4 taken off the width matches the margins of 2 on each side applied when drawing;
        // cutTexts() subtracts the same amount, so change them together.
        const QString elided = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width() - 4);
        // Selected text takes its colours from the selection style, so the colour argument counts
        // only for unselected rows. The style's first line font is set to the one used for
        // eliding, so that the measured width still applies.
        if (selected) {
            QVTMSelectionTextStyle style = QVTMSelectionTextStyle::forSelection(font, font, true);
            style.firstLineFont = font;
            qvtmDrawStyledText(*painter, rect.adjusted(2, 0, -2, 0), elided, style, alignment);
        } else {
            painter->setFont(font);
            painter->setPen(colour);
            painter->drawText(rect.adjusted(2, 0, -2, 0), alignment | Qt::AlignVCenter, elided);
        }
    };

    if (layout.showsSubtitle)
        drawText(subtitleFrameForInteriorFrame(frame, layout), subtitle, balanceFont,
                 balanceColour.isValid() ? balanceColour : QColor(0x4a, 0x52, 0x5c),
                 subtitleAlignment);
    drawText(titleFrameForInteriorFrame(frame, layout), title, nameFont, QColor(0x1e, 0x22, 0x28), Qt::AlignLeft);
    painter->restore();
}

// Returns the full title and subtitle, one per line, but only those that paint() would shorten; an
// empty result means everything fits. Headings never yield text.
QString QVTMainSourceListCell::cutTexts(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *item = static_cast<const QVTSourceListItem *>(index.data(QVTMainSourceListModel::ItemRole).value<void *>());
    if (!item || item->kind == QVTSourceListItemKind::Heading)
        return {};
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const Layout layout = layoutFor(option, index);
    const QRectF frame(option.rect);
    // Measured as paint() draws them: the room less the text's margins.
    const auto cut = [](const QString &text, const QFont &font, const QRectF &rect) {
        // In a rectangle 100 wide, text of 97 is cut since only 96 remain, while text of exactly
        // 96 fits.
        return !text.isEmpty() && rect.width() > 0 && QFontMetricsF(font).horizontalAdvance(text) > rect.width() - 4;
    };
    QStringList whole;
    const QString title = index.data(Qt::DisplayRole).toString();
    if (cut(title, titleFont(option.font, selected), titleFrameForInteriorFrame(frame, layout)))
        whole.append(title);
    const QString subtitle = index.data(QVTMainSourceListModel::SubtitleRole).toString();
    if (layout.showsSubtitle
        && cut(subtitle, subtitleFont(option.font, layout.style, selected), subtitleFrameForInteriorFrame(frame, layout)))
        whole.append(subtitle);
    return whole.join(QLatin1Char('\n'));
}

// Only tooltip requests are handled here; anything else goes to the base class. When nothing is
// cut, a tooltip left from another row is hidden and the event is reported as unhandled.
bool QVTMainSourceListCell::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    if (!event || event->type() != QEvent::ToolTip || !view)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString whole = cutTexts(option, index);
    if (whole.isEmpty()) {
        QToolTip::hideText();
        return false;
    }
    // Passing the row's rectangle makes Qt hide the tooltip once the pointer leaves that row.
    QToolTip::showText(event->globalPos(), whole, view->viewport(), option.rect);
    return true;
}

QSize QVTMainSourceListCell::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QSize fixed = index.data(Qt::SizeHintRole).toSize();
    // The model can override the height alone; the width stays as the base class computed it. A
    // missing size hint converts to an invalid size with height -1, so the base height is kept.
    if (fixed.height() > 0)
        size.setHeight(fixed.height());
    return size;
}

// Places the editor over the title only, leaving the image and balance column visible. The top
// stays put and the height grows by 4 with a minimum of 18: a title 16 high gets 20, one 13 high
// gets 18. Converting to the aligned rectangle rounds outwards, so no part of the title frame is
// lost.
void QVTMainSourceListCell::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                 const QModelIndex &index) const
{
    Layout layout = layoutFor(option, index);
    QRectF title = titleFrameForInteriorFrame(QRectF(option.rect), layout);
    title.setHeight(std::max<qreal>(title.height() + 4, 18));
    editor->setGeometry(title.toAlignedRect());
}
