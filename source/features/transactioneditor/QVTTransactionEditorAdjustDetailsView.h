#pragma once

#include <QPointF>
#include <QWidget>

// The drag bar under the editor's split items: dragging it makes the
// details area taller or shorter. It reports the vertical movement since
// the press, positive downwards; the press point is kept for the whole
// drag, in the bar's own coordinates, while each report moves the bar.
class QVTTransactionEditorAdjustDetailsView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kBarHeight = 8;

    explicit QVTTransactionEditorAdjustDetailsView(QWidget *parent = nullptr);

    QPointF previousMousePoint() const { return m_previousMousePoint; }

Q_SIGNALS:
    void didDragVertically(double dy);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPointF m_previousMousePoint;
};
