#pragma once

#include <QTreeView>

#include <functional>

class QMimeData;

// The categories outline. Categories are dragged only within this very
// outline; a drop goes on a row's category, a drop between rows on the
// category whose children the gap lies among, and a drop on empty space or
// between top-level rows to the top level. A selection change may be
// refused (while the detail pane holds edits).
class QVTCategoryOutlineView : public QTreeView
{
    Q_OBJECT

public:
    explicit QVTCategoryOutlineView(QWidget *parent = nullptr);

    // Asked before the user changes the selection; false keeps it.
    void setSelectionShouldChange(std::function<bool()> ask) { m_selectionShouldChange = std::move(ask); }

    // Move for the categories of a drag that started here, else nothing.
    Qt::DropAction validateDrop(const QMimeData *data, const QObject *source) const;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool changesSelection(const QModelIndex &index, QItemSelectionModel::SelectionFlags flags) const;

    std::function<bool()> m_selectionShouldChange;
};
