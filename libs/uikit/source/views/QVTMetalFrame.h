#pragma once

#include <QFrame>
#include <QPolygonF>
#include <QSizeF>

// A box with a thin grey frame and a white highlight along its left,
// bottom and right edges in place of the usual box border; no title.
// Content sits inside the grey frame.
class QVTMetalFrame : public QFrame
{
    Q_OBJECT

public:
    explicit QVTMetalFrame(QWidget *parent = nullptr);

    QSizeF contentViewMargins() const { return QSizeF(1, 1); }

    // The grey outline and the white highlight's path for `bounds`.
    static QRectF greyFrameRect(const QRectF &bounds);
    static QPolygonF highlightPath(const QRectF &bounds);

protected:
    void paintEvent(QPaintEvent *event) override;
};
