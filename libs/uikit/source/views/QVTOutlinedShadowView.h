#pragma once

#include <QRectF>
#include <QWidget>

// A white background with a white panel set into it that casts a soft
// shadow downwards.
class QVTOutlinedShadowView : public QWidget
{
    Q_OBJECT

public:
    explicit QVTOutlinedShadowView(QWidget *parent = nullptr);

    // The panel, y-up: the bounds inset by 20 left and right and 10 at the
    // top and bottom, then moved 5 up.
    static QRectF shadowRect(const QSizeF &bounds);
    QRectF shadowRect() const { return shadowRect(QSizeF(size())); }

    static constexpr qreal shadowBlurRadius = 20;
    // Y-up: the shadow falls 5 below the panel.
    static constexpr qreal shadowOffsetY = -5;

protected:
    void paintEvent(QPaintEvent *event) override;
    void drawShadowAreaInRect(QPainter &painter, const QRectF &rect) const;
};
