#pragma once

#include <QImage>
#include <QPointF>
#include <QVariant>
#include <Qt>

#include <cstdint>
#include <limits>
#include <optional>
#include <set>

class QDropEvent;
class QMimeData;
class QMouseEvent;
class QVTMCollectionView;

// Positions of items in a collection view's content.
using QVTMIndexSet = std::set<qint64>;

// No item.
inline constexpr qint64 QVTMCollectionViewNotFound = std::numeric_limits<qint64>::max();

// Where a drop lands: always onto an item.
enum class QVTMCollectionViewDropOperation { On = 0 };

// Every decision about dragging items out of a collection view and dropping
// onto its items. An operation answering no value does not respond: the
// view then behaves as if it had not been asked.
class QVTMCollectionViewDelegate
{
public:
    virtual ~QVTMCollectionViewDelegate() = default;

    // A double click, with the represented object of the item under it
    // (null over empty space).
    virtual void qvtmCollecionViewDidRecieveDoubleClick(QVTMCollectionView *, QMouseEvent *, const QVariant &) { }
    // Whether the selected items may be dragged.
    virtual std::optional<bool> qvtmCollectionViewCanDragItemsAtIndexes(QVTMCollectionView *, const QVTMIndexSet &,
                                                                        QMouseEvent *)
    {
        return std::nullopt;
    }
    // The drag image; `offset` starts at zero and shifts the image.
    virtual std::optional<QImage> qvtmCollectionViewDraggingImageForItemsAtIndexes(QVTMCollectionView *,
                                                                                   const QVTMIndexSet &,
                                                                                   QMouseEvent *, QPointF &)
    {
        return std::nullopt;
    }
    // Puts the items on the drag's data; false cancels the drag.
    virtual std::optional<bool> qvtmCollectionViewWriteItemsAtIndexes(QVTMCollectionView *, const QVTMIndexSet &,
                                                                      QMimeData *)
    {
        return std::nullopt;
    }
    // The drop actions allowed onto the item at `index`; none refuses.
    virtual std::optional<Qt::DropActions> qvtmCollectionViewValidateDrop(QVTMCollectionView *, const QDropEvent &,
                                                                          qint64, QVTMCollectionViewDropOperation)
    {
        return std::nullopt;
    }
    // Performs the drop onto the item at `index`.
    virtual std::optional<bool> qvtmCollectionViewAcceptDrop(QVTMCollectionView *, const QDropEvent &, qint64,
                                                             QVTMCollectionViewDropOperation)
    {
        return std::nullopt;
    }
};
