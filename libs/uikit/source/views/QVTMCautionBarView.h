#pragma once

#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QWidget>

// A striped warning bar: the stripe picture repeated side by side and
// stretched to the bar's height. Without the picture the bar stays empty.
class QVTMCautionBarView : public QWidget
{
    Q_OBJECT

public:
    explicit QVTMCautionBarView(QWidget *parent = nullptr);

    QPixmap stripeImage() const { return m_stripe; }
    void setStripeImage(const QPixmap &stripe);

    // Whole copies of a stripe `stripeWidth` wide from the left of `dirty`
    // until past its right edge; the last may reach beyond it.
    static QList<QRectF> stripeRects(const QRectF &dirty, qreal stripeWidth);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_stripe;
};
