#pragma once

#include "QVTAttributedString.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <variant>

class QPainter;

// The labels along a horizontal axis, each at a fraction of the axis width,
// slanted by 45 degrees below the axis. It measures the height they need and
// draws them; not a view, its owner draws it inside its own drawing.
class QVTReportHorizontalAxisLabelPrimitive
{
public:
    using Label = std::variant<QString, QVTAttributedString>;

    // A plain label takes the primitive's font and colour when drawn; a
    // styled one keeps its own.
    void addLabel(Label label, double location);
    qsizetype labelCount() const { return m_labels.size(); }
    QVTAttributedString labelAtIndex(qsizetype index) const;
    double locationForLabelAtIndex(qsizetype index) const { return m_locations.at(index); }

    // The slant of every label: a quarter turn's half, upwards to the right.
    static constexpr double rotation() { return -0.7853981633974483; }

    // The system face at 13 until one is set.
    QFont labelFont() const;
    void setLabelFont(const QFont &font) { m_labelFont = font; }
    // Black until one is set.
    QColor labelTextColor() const { return m_labelTextColor.value_or(QColor(Qt::black)); }
    void setLabelTextColor(const QColor &color) { m_labelTextColor = color; }

    // Kept for the owner; neither layout nor drawing reads them.
    double leftMargin() const { return m_leftMargin; }
    void setLeftMargin(double margin) { m_leftMargin = margin; }
    double rightMargin() const { return m_rightMargin; }
    void setRightMargin(double margin) { m_rightMargin = margin; }

    // The width is the axis width; the height that of the tallest slanted
    // label, 0 without labels.
    void layoutWithWidth(double width);
    QSizeF axisSize() const { return m_axisSize; }

    // Draws every label below the axis that starts at the point (y grows
    // downwards): each ends 5 short of its anchor on the axis.
    void drawAxisLabelAtPoint(QPainter &painter, QPointF point) const;

private:
    QList<Label> m_labels;
    QList<double> m_locations;
    std::optional<QFont> m_labelFont;
    std::optional<QColor> m_labelTextColor;
    double m_leftMargin = 0;
    double m_rightMargin = 0;
    QSizeF m_axisSize;
};
