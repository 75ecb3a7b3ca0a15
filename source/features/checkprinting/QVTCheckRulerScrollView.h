#pragma once

#include <QScrollArea>

class QVTMultiplePageCheckView;

// A ruler along one edge of the check scroll view: inches or centimetres
// (the measurement units the user chose), counted from the sheet's top-left
// corner and scaled with the view's zoom.
class QVTCheckRuler : public QWidget
{
    Q_OBJECT
public:
    QVTCheckRuler(Qt::Orientation orientation, QWidget *parent);

    Qt::Orientation orientation() const { return m_orientation; }
    // Where, in the ruler's pixels, the given length in points from the
    // sheet's corner stands at the current scroll position and zoom.
    double pixelForPoints(double points) const;
    // Points in one labelled unit: 72 for inches, 28.35 for centimetres.
    static double pointsPerUnit();

    // The sheet's corner in ruler pixels and the zoom.
    void setOrigin(double origin, double scale);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Orientation m_orientation;
    double m_origin = 0;
    double m_scale = 1;
};

// The scroll view of the check printing window: it scales its page view
// (zoom) and shows a horizontal and a vertical ruler along its edges.
class QVTCheckRulerScrollView : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int kRulerThickness = 20;
    static constexpr double kMinimumScale = 0.25;
    static constexpr double kMaximumScale = 4;

    explicit QVTCheckRulerScrollView(QVTMultiplePageCheckView *pageView, QWidget *parent = nullptr);

    double scaleFactor() const;
    // Zooms the page view, keeping the point at the middle of the visible
    // area in the middle; clamped to 25 % … 400 %.
    void setScaleFactor(double scale);

    QVTCheckRuler *horizontalRuler() const { return m_horizontal; }
    QVTCheckRuler *verticalRuler() const { return m_vertical; }

signals:
    void scaleFactorChanged(double scale);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeRulers();
    void updateRulers();

    QVTMultiplePageCheckView *m_pageView;
    QVTCheckRuler *m_horizontal;
    QVTCheckRuler *m_vertical;
    QWidget *m_corner;
};
