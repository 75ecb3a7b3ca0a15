#include "QVTMTabLeavesItemViews.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

namespace {

// The item view whose cell `widget` is (the view itself, or a widget in one
// of its cells: a pop-up set there, or the editor of the cell, which commits
// as it loses the focus); none for anything else.
QAbstractItemView *cellViewOf(QWidget *widget)
{
    if (auto *view = qobject_cast<QAbstractItemView *>(widget))
        return view;
    QWidget *viewport = widget->parentWidget();
    auto *view = viewport ? qobject_cast<QAbstractItemView *>(viewport->parentWidget()) : nullptr;
    if (!view || view->viewport() != viewport)
        return nullptr;
    const QModelIndex index = view->indexAt(widget->geometry().center());
    return index.isValid() && view->indexWidget(index) == widget ? view : nullptr;
}

// The first or last column a person sees, in the header's order.
int outerColumn(const QAbstractItemView &view, bool last)
{
    const auto *table = qobject_cast<const QTableView *>(&view);
    const QAbstractItemModel *model = view.model();
    if (!table)
        return last ? model->columnCount(view.rootIndex()) - 1 : 0;
    const QHeaderView *header = table->horizontalHeader();
    const int count = header->count();
    for (int i = 0; i < count; ++i) {
        const int logical = header->logicalIndex(last ? count - 1 - i : i);
        if (!table->isColumnHidden(logical))
            return logical;
    }
    return -1;
}

int outerRow(const QAbstractItemView &view, bool last)
{
    const auto *table = qobject_cast<const QTableView *>(&view);
    const int count = view.model()->rowCount(view.rootIndex());
    for (int i = 0; i < count; ++i) {
        const int row = last ? count - 1 - i : i;
        if (!table || !table->isRowHidden(row))
            return row;
    }
    return -1;
}

} // namespace

void QVTMTabLeavesItemViews::installApplicationWide()
{
    static QVTMTabLeavesItemViews *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new QVTMTabLeavesItemViews(qApp);
    qApp->installEventFilter(filter);
}

bool QVTMTabLeavesItemViews::leavesView(const QAbstractItemView &view, const QWidget &widget, bool forward)
{
    if (!view.tabKeyNavigation() || !view.model())
        return false;
    QModelIndex current = view.currentIndex();
    if (&widget != &view)
        current = view.indexAt(widget.geometry().center());
    if (!current.isValid())
        return true;
    return current.row() == outerRow(view, forward) && current.column() == outerColumn(view, forward);
}

bool QVTMTabLeavesItemViews::eventFilter(QObject *watched, QEvent *event)
{
    if (m_resending || event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const bool forward = key->key() == Qt::Key_Tab;
    if ((!forward && key->key() != Qt::Key_Backtab) || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    QAbstractItemView *view = cellViewOf(widget);
    if (!view || !leavesView(*view, *widget, forward))
        return false;
    // The same key once more, with the view's own cell walk off: Qt's focus
    // chain takes it on from here.
    view->setTabKeyNavigation(false);
    m_resending = true;
    QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
    QCoreApplication::sendEvent(widget, &again);
    m_resending = false;
    view->setTabKeyNavigation(true);
    return true;
}
