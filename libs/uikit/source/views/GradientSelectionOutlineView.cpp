/*
 * Paints a tree's selection as a stretched picture under one row and a focus ring over the current
 * row. selectionChanged remembers the newest selected row, and drawRow asks lastSelectedIndex
 * which row carries the picture and selectionImage which picture to use. Both depend on state
 * outside the row being drawn, so the handlers for selection, current row, focus and editing let
 * the tree do its work first and then repaint the whole viewport.
 */
#include "views/GradientSelectionOutlineView.h"

#include "views/QVTMKeyFocusRing.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>

GradientSelectionOutlineView::GradientSelectionOutlineView(QWidget *parent)
    : QTreeView(parent),
      m_focusedImage(QStringLiteral(":/images/highlight_blue.tiff")),
      m_unfocusedImage(QStringLiteral(":/images/highlight_grey.tiff"))
{
    setAlternatingRowColors(false);
    // The picture is the selection: the style's flat colour stays out, and
    // plain cells keep their text colour on it (selected rows without the
    // picture stay readable); the kit's cells draw their own selected text.
    QPalette colors = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colors.setColor(group, QPalette::Highlight, Qt::transparent);
        // Taken from the same group's text colour, so active, inactive and disabled cells each
        // keep their own.
        colors.setColor(group, QPalette::HighlightedText, colors.color(group, QPalette::Text));
    }
    setPalette(colors);
}

void GradientSelectionOutlineView::setSelectionImages(const QImage &focused, const QImage &unfocused)
{
    m_focusedImage = focused;
    m_unfocusedImage = unfocused;
    viewport()->update();
}

bool GradientSelectionOutlineView::drawsFocusedSelection() const
{
    // An open editor usually takes the keyboard focus from the view, so the editing state is
    // tested too; otherwise the picture would turn grey while a cell is edited.
    return hasFocus() || state() == EditingState;
}

QImage GradientSelectionOutlineView::selectionImage() const
{
    return drawsFocusedSelection() ? m_focusedImage : m_unfocusedImage;
}

QModelIndex GradientSelectionOutlineView::lastSelectedIndex() const
{
    // There is no selection model until the view has a model.
    const QItemSelectionModel *selection = selectionModel();
    if (!selection)
        return QModelIndex();
    // The remembered index is persistent: it follows its row when rows move and turns invalid when
    // the row is removed, which leads to the search below.
    if (m_lastSelected.isValid() && selection->isRowSelected(m_lastSelected.row(), m_lastSelected.parent()))
        return m_lastSelected;
    // The most recent one was deselected: the lowest remaining row.
    QModelIndex lowest;
    for (const QModelIndex &index : selection->selectedIndexes()) {
        // Lowest means furthest down the view, not the smallest row number: of selected rows with
        // tops at 20, 60 and 40, the one at 60 wins. Cells of the same row tie and keep the first.
        if (!lowest.isValid() || visualRect(index).top() > visualRect(lowest).top())
            lowest = index.siblingAtColumn(0);
    }
    return lowest;
}

QRect GradientSelectionOutlineView::selectionBarRect(const QRect &rowRect)
{
    // A row 20 high gives a bar 18 high. A row of 2 or less gives a null rectangle, which drawRow
    // tests before it paints the picture.
    const QRect bar(rowRect.topLeft(), QSize(rowRect.width(), rowRect.height() - 2));
    return bar.isEmpty() ? QRect() : bar;
}

void GradientSelectionOutlineView::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    const QModelIndex last = lastSelectedIndex();
    // Row and parent are compared without the column, because a row number alone repeats under
    // every parent.
    if (last.isValid() && index.row() == last.row() && index.parent() == last.parent()) {
        const QImage image = selectionImage();
        // Spans the viewport from its left edge, so the picture also lies under the indentation
        // and past the last column.
        const QRect bar = selectionBarRect(QRect(0, option.rect.y(), viewport()->width(), option.rect.height()));
        if (!image.isNull() && !bar.isNull()) {
            painter->save();
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawImage(bar, image);
            painter->restore();
        }
    }
    // Comes after the picture and before the ring: the cells paint over the one and under the
    // other.
    QTreeView::drawRow(painter, option, index);
    // The row the keys are on, across the whole row as its selection bar,
    // in the application's colours (the view's own hide the selection's).
    const QModelIndex current = currentIndex();
    if (hasFocus() && current.isValid() && index.row() == current.row() && index.parent() == current.parent()) {
        // Tells the ring whether the picture really lies beneath it; the current row need not be
        // the one that carries the picture.
        const bool onBar = last.isValid() && index.row() == last.row() && index.parent() == last.parent()
            && !selectionImage().isNull();
        const QRect row = selectionBarRect(QRect(0, option.rect.y(), viewport()->width(), option.rect.height()));
        QVTMKeyFocusRing::paint(*painter, QRectF(row), QApplication::palette(this), onBar);
    }
}

void GradientSelectionOutlineView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    // The ring spans the rows, beyond the cells the view repaints itself.
    viewport()->update();
}

void GradientSelectionOutlineView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QTreeView::scrollTo(index, hint);
    // Only the plain request to make a row visible is corrected; explicit positions such as top or
    // centre stay as the tree set them.
    if (hint != EnsureVisible || verticalScrollMode() != ScrollPerPixel || !index.isValid())
        return;
    const QRect row = visualRect(index);
    // In a viewport 300 high the last pixel is 299, so a row whose bottom is at 300 scrolls one
    // more pixel. A row taller than the viewport is left alone, since its top would be pushed out
    // of sight.
    const int below = row.bottom() - viewport()->rect().bottom();
    if (below > 0 && row.height() <= viewport()->height())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + below);
}

void GradientSelectionOutlineView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    const QModelIndexList added = selected.indexes();
    // The last index in the selection's own order, stored as column 0. A change that only
    // deselects leaves the old index, which lastSelectedIndex checks before using.
    if (!added.isEmpty())
        m_lastSelected = added.last().siblingAtColumn(0);
    QTreeView::selectionChanged(selected, deselected);
    // The picture may move to a row that did not change itself.
    viewport()->update();
}

bool GradientSelectionOutlineView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // The tree enters its editing state in this call, so the repaint must follow it to pick the
    // focused picture.
    const bool editing = QTreeView::edit(index, trigger, event);
    if (editing)
        viewport()->update();
    return editing;
}

void GradientSelectionOutlineView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTreeView::closeEditor(editor, hint);
    viewport()->update();
}

void GradientSelectionOutlineView::focusInEvent(QFocusEvent *event)
{
    QTreeView::focusInEvent(event);
    viewport()->update();
}

void GradientSelectionOutlineView::focusOutEvent(QFocusEvent *event)
{
    QTreeView::focusOutEvent(event);
    viewport()->update();
}
