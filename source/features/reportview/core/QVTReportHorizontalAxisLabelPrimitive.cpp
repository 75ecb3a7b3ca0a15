/*
 * Measures and paints slanted labels along an axis. Labels are added first, layoutWithWidth then
 * stores the axis size, and drawing turns each fraction into a position with the stored width, so
 * layout has to run before drawing and again after labels or font change.
 */
#include "QVTReportHorizontalAxisLabelPrimitive.h"

#include "QVTWrappedAttributedString.h"

#include <QPainter>

#include <cmath>

void QVTReportHorizontalAxisLabelPrimitive::addLabel(Label label, double location)
{
    // Both lists grow together, because a label and its location are matched by index.
    m_labels.append(std::move(label));
    m_locations.append(location);
}

QFont QVTReportHorizontalAxisLabelPrimitive::labelFont() const
{
    if (m_labelFont)
        return *m_labelFont;
    QFont font;
    font.setPointSizeF(13);
    return font;
}

QVTAttributedString QVTReportHorizontalAxisLabelPrimitive::labelAtIndex(qsizetype index) const
{
    const Label &label = m_labels.at(index);
    if (const auto *styled = std::get_if<QVTAttributedString>(&label))
        return *styled;
    const QString &text = std::get<QString>(label);
    QTextCharFormat format;
    format.setFont(labelFont());
    format.setForeground(labelTextColor());
    return {text, {{0, int(text.size()), format}}, {}};
}

void QVTReportHorizontalAxisLabelPrimitive::layoutWithWidth(double width)
{
    double height = 0;
    const double r = rotation();
    for (qsizetype i = 0; i < m_labels.size(); ++i) {
        const QVTWrappedAttributedString measured(labelAtIndex(i), 0);
        // The height of the rotated text box: at 45 degrees, a label 100 wide and 16 high needs
        // 0.707 * (100 + 16), about 82.
        height = std::max(height, -std::sin(r) * measured.naturalWidth() + std::cos(r) * measured.height());
    }
    m_axisSize = QSizeF(width, height);
}

void QVTReportHorizontalAxisLabelPrimitive::drawAxisLabelAtPoint(QPainter &painter, QPointF point) const
{
    constexpr double kDegreesPerRadian = 57.29577951308232;
    for (qsizetype i = 0; i < m_labels.size(); ++i) {
        const double location = m_locations.at(i);
        // A NaN or infinite fraction has no place on the axis and would spoil the painter's
        // transform.
        if (!std::isfinite(location))
            continue;
        const QVTWrappedAttributedString label(labelAtIndex(i), 0);
        const double width = label.naturalWidth();
        painter.save();
        painter.translate(point.x() + m_axisSize.width() * location, point.y());
        painter.rotate(rotation() * kDegreesPerRadian);
        label.draw(painter, QRectF(-5 - width, 0, width, label.height()));
        painter.restore();
    }
}
