/*
 * Paints a slider from named images instead of the style's own drawing. The style still supplies
 * the groove and handle rectangles; the static helpers choose an image for the current state and
 * shift its rectangle, and paintEvent puts them together.
 */
#include "controls/QVTMMetalSliderCell.h"

#include "support/QVTMNamedImage.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

QVTMMetalSliderCell::QVTMMetalSliderCell(Qt::Orientation orientation, QWidget *parent)
    : QSlider(orientation, parent)
{
}

QString QVTMMetalSliderCell::knobImageName(bool highlighted, bool enabled)
{
    // Being pressed outranks being disabled.
    if (highlighted)
        return QStringLiteral("metal_knob_down.png");
    return enabled ? QStringLiteral("metal_knob.png") : QStringLiteral("metal_knob_disabled.png");
}

QString QVTMMetalSliderCell::gutterImageName(bool enabled, bool keyWindow)
{
    // The normal gutter needs both conditions; an enabled slider in an inactive window gets the
    // disabled one.
    return enabled && keyWindow ? QStringLiteral("slider_gutter.png") : QStringLiteral("slider_gutter_disabled.png");
}

QString QVTMMetalSliderCell::currentKnobImageName() const
{
    return knobImageName(isSliderDown(), isEnabled());
}

QString QVTMMetalSliderCell::currentGutterImageName() const
{
    return gutterImageName(isEnabled(), window()->isActiveWindow());
}

QRectF QVTMMetalSliderCell::knobImageRect(const QRectF &knobRect, const QSizeF &imageSize)
{
    return QRectF(knobRect.topLeft() + QPointF(1.5, 2), imageSize);
}

QRectF QVTMMetalSliderCell::gutterImageRect(const QRectF &barRect, qreal imageHeight)
{
    // The image keeps its height and stretches to the bar's width. For a bar at y 8 and an image 5
    // high, it starts at 8 + 5 - 1 = 12.
    return QRectF(barRect.x(), barRect.y() + imageHeight - 1, barRect.width(), imageHeight);
}

void QVTMMetalSliderCell::paintEvent(QPaintEvent *)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRectF bar = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRectF knob = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    QPainter painter(this);
    // The gutter goes first so the knob lies over it. An image that is null is left out, and
    // nothing is drawn in its place.
    const QPixmap gutter = qvtmNamedImage(currentGutterImageName());
    if (!gutter.isNull())
        painter.drawPixmap(gutterImageRect(bar, gutter.height()), gutter, QRectF(gutter.rect()));
    const QPixmap knobImage = qvtmNamedImage(currentKnobImageName());
    if (!knobImage.isNull())
        painter.drawPixmap(knobImageRect(knob, knobImage.size()), knobImage, QRectF(knobImage.rect()));
}

void QVTMMetalSliderCell::changeEvent(QEvent *event)
{
    // The gutter follows the window's activation.
    if (event->type() == QEvent::ActivationChange)
        update();
    QSlider::changeEvent(event);
}
