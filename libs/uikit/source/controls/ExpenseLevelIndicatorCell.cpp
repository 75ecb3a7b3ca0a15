#include "controls/ExpenseLevelIndicatorCell.h"

#include "support/QVTMNamedImage.h"

#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <algorithm>

void ExpenseLevelIndicatorCell::setDoubleValue(double value)
{
    m_value = value;
    m_warningValue = kExpenseWarningIndicatorValue * m_maxValue;
    m_criticalValue = kExpenseCriticalIndicatorValue * m_maxValue;
}

void ExpenseLevelIndicatorCell::setMaxValue(double maxValue)
{
    m_maxValue = maxValue == 0 ? 0.001 : maxValue;
}

bool ExpenseLevelIndicatorCell::isFull() const
{
    return m_value == m_maxValue
        || QString::asprintf("%.2f", m_value) == QString::asprintf("%.2f", m_maxValue);
}

QColor ExpenseLevelIndicatorCell::barColor() const
{
    const QColor normal = QColor::fromRgbF(0.30f, 0.75f, 0.30f);
    const QColor warning = QColor::fromRgbF(0.98f, 0.80f, 0.15f);
    const QColor critical = QColor::fromRgbF(0.90f, 0.20f, 0.15f);
    if (m_criticalValue >= m_warningValue) {
        if (m_value >= m_criticalValue && m_criticalValue > 0)
            return critical;
        if (m_value >= m_warningValue && m_warningValue > 0)
            return warning;
        return normal;
    }
    // Reversed levels: low values are the bad ones.
    if (m_value <= m_criticalValue)
        return critical;
    if (m_value <= m_warningValue)
        return warning;
    return normal;
}

QRectF ExpenseLevelIndicatorCell::checkMarkRect(const QRectF &frame, qreal imageWidth)
{
    return QRectF(frame.x() + frame.width() / 2 - imageWidth / 2, frame.y(), frame.height(), frame.height());
}

void ExpenseLevelIndicatorCell::drawWithFrame(QPainter &painter, const QRectF &frame) const
{
    if (showsCheckMark()) {
        if (m_checkMark.isNull())
            m_checkMark = qvtmNamedImage(QStringLiteral("green_check.png"));
        painter.drawPixmap(checkMarkRect(frame, m_checkMark.width()), m_checkMark, QRectF(m_checkMark.rect()));
        return;
    }
    drawBar(painter, frame);
}

void ExpenseLevelIndicatorCell::drawBar(QPainter &painter, const QRectF &frame) const
{
    const QRectF bezel = frame.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor::fromRgbF(0.55f, 0.55f, 0.55f));
    painter.setBrush(QColor::fromRgbF(0.96f, 0.96f, 0.96f));
    painter.drawRect(bezel);
    const double fraction = m_maxValue > 0 ? std::clamp(m_value / m_maxValue, 0.0, 1.0) : 0.0;
    if (fraction > 0) {
        QRectF filled = bezel.adjusted(1, 1, -1, -1);
        filled.setWidth(filled.width() * fraction);
        painter.setPen(Qt::NoPen);
        painter.setBrush(barColor());
        painter.drawRect(filled);
    }
    painter.restore();
}
