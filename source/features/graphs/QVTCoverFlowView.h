#pragma once

#include <QHash>
#include <QImage>
#include <QPolygonF>
#include <QWidget>

#include <memory>

class QVariantAnimation;
class QVTCoverFlowController;
class QVTLayer;

// Shows a cover flow's layer tree and hands it the user's clicks, keys and
// wheel. Moves animate: each card glides from where it was shown to where
// the layout put it, over the time the move asked for.
class QVTCoverFlowView : public QWidget
{
    Q_OBJECT

public:
    explicit QVTCoverFlowView(QWidget *parent = nullptr);
    ~QVTCoverFlowView() override;

    QVTCoverFlowController &controller() const { return *m_controller; }
    // True while cards are still moving.
    bool isAnimating() const;

    QSize sizeHint() const override { return {640, 260}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void layersChanged(double duration);
    QPolygonF shownQuad(const QVTLayer &image, bool reflection) const;
    const QImage &fadedReflection(const QImage &picture);
    QPointF toView(const QPointF &yUp) const { return QPointF(yUp.x(), height() - yUp.y()); }

    std::unique_ptr<QVTCoverFlowController> m_controller;
    QVariantAnimation *m_animation = nullptr;
    // Where each card was shown when the current move began.
    QHash<const QVTLayer *, QPolygonF> m_from;
    QHash<const QVTLayer *, QPolygonF> m_fromReflection;
    // Where each card was shown by the last painting.
    QHash<const QVTLayer *, QPolygonF> m_painted;
    QHash<const QVTLayer *, QPolygonF> m_paintedReflection;
    double m_progress = 1;
    QHash<qint64, QImage> m_faded;
};
