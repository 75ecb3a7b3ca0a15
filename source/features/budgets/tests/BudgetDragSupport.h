#pragma once

// A drag of envelopes from one grid of the budget view to another, as the
// grid receives it: a click on the source, the drag's data, then enter, move
// and drop on the destination.
#include "QVTBudgetViewController.h"

#include "collection/QVTMCollectionView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

inline void dragOnto(QVTBudgetViewController &view, QVTBudgetViewSession::Grid from, qint64 source,
                     QVTBudgetViewSession::Grid to, qint64 destination)
{
    QVTMCollectionView *origin = view.itemsView(from);
    QVTMCollectionView *target = view.itemsView(to);
    QTest::mouseClick(origin, Qt::LeftButton, {}, origin->qvtmFrameForItemAtIndex(source).center().toPoint());
    QMimeData payload;
    ASSERT_EQ(view.qvtmCollectionViewCanDragItemsAtIndexes(origin, origin->selectionIndexes(), nullptr), true);
    ASSERT_EQ(view.qvtmCollectionViewWriteItemsAtIndexes(origin, origin->selectionIndexes(), &payload), true);
    const QPoint at = target->qvtmFrameForItemAtIndex(destination).center().toPoint();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &payload, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &payload, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    ASSERT_TRUE(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &payload, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}
