#pragma once

#include "images/QVTMImageReflection.h"

#include <QStyledItemDelegate>

#include <unordered_map>

// A table cell that shows the row's image (its decoration) standing on its
// reflection. Each image is combined once and kept while it is shown.
class QVTReflectedImageCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit QVTReflectedImageCell(QObject *parent = nullptr);

    double reflectionPosition() const { return QVTMLazyReflection::reflectionPosition; }

    // The combined picture for an image; made at the first call for it.
    QVTMSizedImage reflectionImage(const QImage &image) const;

    // The frame drawn in: never higher than the table's row.
    static QRect frameForRow(const QRect &frame, int rowHeight);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // Keyed by the image's cache key; small, since a table shows few rows.
    mutable std::unordered_map<qint64, QVTMSizedImage> m_reflections;
};
