/*
 * Implements the geometry, stored attributes and drawing shared by the fields of a check. The
 * bounds are the central state: the knobs are computed from them on demand, and dragging a knob or
 * loading a stored rectangle changes them through the virtual setBounds(). The knob numbers 1 to 8
 * link rectForPart(), partHitByPoint() and movePart(), so they must agree on which edge each
 * number means.
 */
#include "Graphic.h"

#include "QVTCheckTextAttributes.h"

#include "defaults/UserDefaults.h"

#include <QPainter>
#include <QPainterPath>

QString Graphic::boundsFromString() const
{
    return QVTCheckText::stringFromRect(m_bounds);
}

void Graphic::setBoundsFromString(const QString &text)
{
    if (const std::optional<QRectF> rect = QVTCheckText::rectFromString(text))
        setBounds(*rect);
}

// With y growing down, 1 to 4 are the corners from bottom left through bottom right and top right
// to top left, and 5 to 8 are the bottom, right, top and left edges. A corner shows only if both
// directions may change. For bounds at (10, 20) sized 100 by 40, knob 2 is centred on (110, 60),
// so its square starts at (107.5, 57.5).
QRectF Graphic::rectForPart(int part) const
{
    const bool width = m_resizeConstraints & ResizeWidth;
    const bool height = m_resizeConstraints & ResizeHeight;
    const QRectF &b = m_bounds;
    QPointF centre;
    bool shown = false;
    switch (part) {
    case 1: centre = {b.left(), b.bottom()}; shown = width && height; break;
    case 2: centre = {b.right(), b.bottom()}; shown = width && height; break;
    case 3: centre = {b.right(), b.top()}; shown = width && height; break;
    case 4: centre = {b.left(), b.top()}; shown = width && height; break;
    case 5: centre = {b.center().x(), b.bottom()}; shown = height; break;
    case 6: centre = {b.right(), b.center().y()}; shown = width; break;
    case 7: centre = {b.center().x(), b.top()}; shown = height; break;
    case 8: centre = {b.left(), b.center().y()}; shown = width; break;
    default: break;
    }
    return shown ? QRectF(centre.x() - 2.5, centre.y() - 2.5, 5, 5) : QRectF();
}

int Graphic::partHitByPoint(QPointF point) const
{
    // On a small field the squares overlap, and the lowest number wins: in a field 4 wide, knobs 1
    // and 2 are 4 apart but 5 wide.
    for (int part = 1; part <= kPartCount; ++part) {
        const QRectF knob = rectForPart(part);
        if (!knob.isEmpty() && point.x() >= knob.left() && point.x() < knob.right() && point.y() >= knob.top()
            && point.y() < knob.bottom())
            return part;
    }
    return 0;
}

// Leaving out the far edges means that two fields sharing an edge never both claim a point on it.
bool Graphic::containsPoint(QPointF point) const
{
    return m_bounds.width() > 0 && m_bounds.height() > 0 && point.x() >= m_bounds.left()
        && point.x() < m_bounds.right() && point.y() >= m_bounds.top() && point.y() < m_bounds.bottom();
}

void Graphic::movePart(int part, QSizeF delta)
{
    const unsigned c = m_resizeConstraints;
    // Knobs 5 and 7 need the height bit (2 & 6) and knobs 6 and 8 the width bit (1 & 5); without
    // it the drag is ignored.
    if ((part >= 1 && part <= 4 && !(c & 7)) || ((part == 5 || part == 7) && !(c & 6))
        || ((part == 6 || part == 8) && !(c & 5)))
        return;
    double x = m_bounds.x(), y = m_bounds.y(), w = m_bounds.width(), h = m_bounds.height();
    const double dx = delta.width(), dy = delta.height();
    // Moving a left or top edge shifts the origin and shrinks the size equally, so the opposite
    // edge stays put. With x 0 and width 100, dragging knob 8 by 98 gives x 98 and width 2; the
    // default minimum then makes the width 4, and the right edge goes from 100 to 102.
    switch (part) {
    case 1: x += dx; w -= dx; h += dy; break;
    case 2: w += dx; h += dy; break;
    case 3: y += dy; w += dx; h -= dy; break;
    case 4: x += dx; y += dy; w -= dx; h -= dy; break;
    case 5: h += dy; break;
    case 6: w += dx; break;
    case 7: y += dy; h -= dy; break;
    case 8: x += dx; w -= dx; break;
    default: break;
    }
    // The origin is not corrected: past the minimum the far edge moves.
    h = std::max(h, m_minSize.height());
    w = std::max(w, m_minSize.width());
    // The maximum is applied last, so it wins if it is below the minimum.
    h = std::min(h, m_maxSize.height());
    w = std::min(w, m_maxSize.width());
    setBounds(QRectF(x, y, w, h));
}

QVariantMap Graphic::attributes() const
{
    QVariantMap attributes;
    if (!m_identifier.isEmpty()) {
        attributes.insert(QStringLiteral("identifier"), m_identifier);
        attributes.insert(QStringLiteral("boundsFromString"), boundsFromString());
        attributes.insert(QStringLiteral("frameType"), qint64(m_frameType));
    }
    return attributes;
}

void Graphic::setAttribute(const QString &key, const QVariant &value)
{
    if (key == QLatin1String("identifier") && value.typeId() == QMetaType::QString) {
        setIdentifier(value.toString());
    } else if (key == QLatin1String("boundsFromString") && value.typeId() == QMetaType::QString) {
        setBoundsFromString(value.toString());
    } else if (key == QLatin1String("frameType")) {
        bool ok = false;
        const qlonglong type = value.toLongLong(&ok);
        if (ok && type >= 0 && type <= 15)
            setFrameType(unsigned(type));
    }
}

void Graphic::setAttributes(const QVariantMap &attributes)
{
    // The map iterates in key order, so the bounds are set before the frame type and the
    // identifier, whatever order they were inserted in.
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
        setAttribute(it.key(), it.value());
}

void Graphic::draw(QPainter &painter, bool selected) const
{
    // The frame takes its colour from the painter's current pen, so it must be drawn before the
    // indicators, which change the pen and brush.
    painter.save();
    drawContent(painter);
    drawFrame(painter);
    if (selected)
        drawSelectionIndicators(painter);
    if (m_beingDragged)
        drawBoundsIndicators(painter);
    painter.restore();
}

void Graphic::drawContent(QPainter &painter) const
{
    painter.fillRect(m_bounds, Qt::black);
}

void Graphic::drawFrame(QPainter &painter) const
{
    if (m_frameType == 0)
        return;
    // The half-unit inset keeps the one-unit line inside the bounds: a left edge at 10 is stroked
    // along 10.5 and covers 10 to 11. Bits 1, 2, 4 and 8 select top, bottom, left and right, so 3
    // draws only the two horizontal edges.
    const QRectF r = m_bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    const auto line = [&path](QPointF a, QPointF b) {
        path.moveTo(a);
        path.lineTo(b);
    };
    if (m_frameType & 4)
        line(r.topLeft(), r.bottomLeft());
    if (m_frameType & 8)
        line(r.topRight(), r.bottomRight());
    if (m_frameType & 1)
        line(r.topLeft(), r.topRight());
    if (m_frameType & 2)
        line(r.bottomLeft(), r.bottomRight());
    painter.strokePath(path, QPen(painter.pen().color(), 1));
}

void Graphic::drawSelectionIndicators(QPainter &painter) const
{
    QPen dashed(Qt::black, 1);
    dashed.setDashPattern({1, 2});
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    // Here the outline is moved outwards by half a unit, so it surrounds the field without
    // covering it.
    painter.drawRect(m_bounds.adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(56, 117, 215)); // the selected-menu-item blue
    for (int part = 1; part <= kPartCount; ++part)
        if (const QRectF knob = rectForPart(part); !knob.isEmpty())
            painter.drawRect(knob);
}

QString Graphic::boundsIndicatorText() const
{
    const bool inches = mirvo::UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("AppleMeasurementUnits"))
        == QLatin1String("Inches");
    // Points per inch or per centimetre; a setting other than "Inches", or none, gives
    // centimetres. An x of 36 reads 0.50 in inches and 1.27 in centimetres.
    const double unit = inches ? 72.0 : 28.3464567;
    return QStringLiteral("%1, %2").arg(m_bounds.x() / unit, 0, 'f', 2).arg(m_bounds.y() / unit, 0, 'f', 2);
}

void Graphic::drawBoundsIndicators(QPainter &painter) const
{
    const QString text = boundsIndicatorText();
    QFont font = QVTCheckText::fontNamed(QStringLiteral("Helvetica"), 9);
    // Qt scales point sizes by the device's resolution, so this cancels it: at 96 dpi, 9 becomes
    // 6.75 points, which is 9 pixels again. The max() guards against dividing by zero.
    font.setPointSizeF(9 * 72.0 / std::max(1, painter.device()->logicalDpiY()));
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QSizeF size = QVTCheckText::size(text, QVTCheckText::attributes(QVTCheckText::fontNamed(QStringLiteral("Helvetica"), 9)));
    // The text sits directly above the field, its box ending at the top edge, with 2 units of
    // spare width.
    painter.drawText(QRectF(m_bounds.x(), m_bounds.y() - size.height(), size.width() + 2, size.height()),
                     Qt::AlignLeft | Qt::AlignTop, text);
}
