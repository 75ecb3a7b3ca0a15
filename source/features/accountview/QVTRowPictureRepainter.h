#pragma once

#include <QHash>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>

class QAbstractItemView;

// The rows painted before their picture was ready, by the picture's URL:
// when it arrives, just those rows are painted again. Rows that went
// meanwhile (their view, or their index in a reset model) are skipped.
class QVTRowPictureRepainter
{
public:
    void addWaitingRow(const QString &url, const QModelIndex &index, QAbstractItemView *view);
    // Asks each live view to repaint its waiting rows of that URL, and
    // forgets them.
    void pictureArrived(const QString &url);

    qsizetype waitingRowCount() const;

private:
    struct WaitingRow
    {
        QPointer<QAbstractItemView> view;
        QPersistentModelIndex index;
    };
    QHash<QString, QList<WaitingRow>> m_waiting;
};
