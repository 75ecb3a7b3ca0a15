#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

// The image well of a transaction's attachment; while it is empty it shows
// a small grey hint.
class TransactionImageView : public QWidget
{
    Q_OBJECT

public:
    explicit TransactionImageView(QWidget *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);

    // Where the hint's text goes (its top-left corner first) in the view's
    // bounds for text of `textSize`: centred across, and placed by two and a
    // half text heights from the middle as the y-up drawing has it.
    static QRectF infoRect(const QRectF &bounds, const QSizeF &textSize);
    static QString infoText();
    static QFont infoFont();

protected:
    void paintEvent(QPaintEvent *event) override;
    void drawInfoInRect(QPainter &painter, const QRectF &rect);

private:
    QImage m_image;
};
