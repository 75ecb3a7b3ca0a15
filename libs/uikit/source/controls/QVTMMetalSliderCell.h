#pragma once

#include <QRectF>
#include <QSizeF>
#include <QSlider>
#include <QString>

// A slider drawn with pictures of a metal knob and gutter. The gutter
// looks disabled while its window is not the active one, even when the
// slider is enabled; the knob follows only the slider's own state.
class QVTMMetalSliderCell : public QSlider
{
    Q_OBJECT

public:
    explicit QVTMMetalSliderCell(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);

    static QString knobImageName(bool highlighted, bool enabled);
    static QString gutterImageName(bool enabled, bool keyWindow);
    // The pictures this slider draws now.
    QString currentKnobImageName() const;
    QString currentGutterImageName() const;

    // Where the pictures go for the style's knob and bar rectangles.
    static QRectF knobImageRect(const QRectF &knobRect, const QSizeF &imageSize);
    static QRectF gutterImageRect(const QRectF &barRect, qreal imageHeight);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
};
