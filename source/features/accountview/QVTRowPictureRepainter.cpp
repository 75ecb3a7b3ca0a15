/*
 * Keeps the rows that wait for a picture under its URL and, when it arrives, updates just those
 * cells, with guarded view pointers and persistent indexes telling which rows still exist.
 */
#include "QVTRowPictureRepainter.h"

#include <QAbstractItemView>

#include <algorithm>

void QVTRowPictureRepainter::addWaitingRow(const QString &url, const QModelIndex &index, QAbstractItemView *view)
{
    if (!view || !index.isValid())
        return;
    QList<WaitingRow> &rows = m_waiting[url];
    // Rows are painted many times while they wait; they are kept once.
    const bool known = std::any_of(rows.cbegin(), rows.cend(), [&](const WaitingRow &row) {
        return row.view == view && row.index == index;
    });
    if (!known)
        rows.append(WaitingRow{view, QPersistentModelIndex(index)});
}

void QVTRowPictureRepainter::pictureArrived(const QString &url)
{
    // The entry is taken out before any update, so a row that asks again for the same URL starts a
    // new list.
    const QList<WaitingRow> rows = m_waiting.take(url);
    for (const WaitingRow &row : rows) {
        // An index still valid in its own model is skipped when the view has since been given
        // another model.
        if (row.view && row.index.isValid() && row.index.model() == row.view->model())
            row.view->update(row.index);
    }
}

qsizetype QVTRowPictureRepainter::waitingRowCount() const
{
    qsizetype count = 0;
    for (const QList<WaitingRow> &rows : m_waiting)
        count += rows.size();
    return count;
}
