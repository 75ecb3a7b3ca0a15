/*
 * Draws how far a value has come towards a maximum, for a single control through drawWithFrame()
 * or for the rows of an item view through paint(). The first uses the stored value and levels; the
 * second reads value and maximum from the model and works out the levels afresh, leaving the
 * stored ones alone. Both end in draw(), which chooses between check mark and bar. A new maximum
 * does not move the stored levels, so the value has to be set after it.
 */
#include "controls/ExpenseLevelIndicatorCell.h"

#include "support/QVTMNamedImage.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QString>

#include <algorithm>
#include <tuple>

ExpenseLevelIndicatorCell::ExpenseLevelIndicatorCell(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

std::pair<double, double> ExpenseLevelIndicatorCell::levelsForValue(double, double maximum) const
{
    return qvtmExpenseLevels(maximum);
}

void ExpenseLevelIndicatorCell::setDoubleValue(double value)
{
    m_value = value;
    // The call is virtual, so a subclass changes the levels without overriding this setter. Levels
    // set by hand earlier are overwritten.
    std::tie(m_warningValue, m_criticalValue) = levelsForValue(value, m_maxValue);
}

void ExpenseLevelIndicatorCell::setMaxValue(double maxValue)
{
    m_maxValue = storedMaximum(maxValue);
}

bool ExpenseLevelIndicatorCell::isFull(double value, double maximum)
{
    // 99.996 against 100 prints as "100.00" on both sides and is full; 99.99 is not, and neither
    // is 120.
    return value == maximum || QString::asprintf("%.2f", value) == QString::asprintf("%.2f", maximum);
}

bool ExpenseLevelIndicatorCell::isFull() const
{
    return isFull(m_value, m_maxValue);
}

QColor ExpenseLevelIndicatorCell::barColor() const
{
    return barColor(m_value, m_warningValue, m_criticalValue);
}

QColor ExpenseLevelIndicatorCell::barColor(double value, double warning, double critical)
{
    const QColor normal = QColor::fromRgbF(0.30f, 0.75f, 0.30f);
    const QColor warned = QColor::fromRgbF(0.98f, 0.80f, 0.15f);
    const QColor alarmed = QColor::fromRgbF(0.90f, 0.20f, 0.15f);
    if (critical >= warning) {
        // The tests against 0 keep unset levels from colouring the bar: with both levels at 0,
        // every value is normal.
        if (value >= critical && critical > 0)
            return alarmed;
        if (value >= warning && warning > 0)
            return warned;
        return normal;
    }
    // Reversed levels: low values are the bad ones.
    if (value <= critical)
        return alarmed;
    // With warning 180 and critical 100, a value of 100 is alarmed, 150 warned and 190 normal.
    if (value <= warning)
        return warned;
    return normal;
}

QRectF ExpenseLevelIndicatorCell::checkMarkRect(const QRectF &frame, qreal imageWidth)
{
    // In a 96 by 16 frame at x 0, an image 20 wide starts at 48 - 10 = 38 and is drawn 16 wide.
    return QRectF(frame.x() + frame.width() / 2 - imageWidth / 2, frame.y(), frame.height(), frame.height());
}

void ExpenseLevelIndicatorCell::drawWithFrame(QPainter &painter, const QRectF &frame) const
{
    draw(painter, frame, m_value, m_maxValue, m_warningValue, m_criticalValue);
}

void ExpenseLevelIndicatorCell::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Without its text the item contributes only its background panel, and the bar goes on top.
    opt.text.clear();
    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);

    const double value = index.data(Qt::DisplayRole).toDouble();
    const QVariant rowMaximum = index.data(MaxValueRole);
    // A row maximum of 0 becomes 0.001 here as well, as in setMaxValue().
    const double maximum = storedMaximum(rowMaximum.isValid() ? rowMaximum.toDouble() : m_maxValue);
    const auto [warning, critical] = levelsForValue(value, maximum);
    draw(*painter, QRectF(opt.rect).adjusted(2, 2, -2, -2), value, maximum, warning, critical);
}

void ExpenseLevelIndicatorCell::draw(QPainter &painter, const QRectF &frame, double value, double maximum,
                                     double warning, double critical) const
{
    // Zero is ruled out because 0 against the stored 0.001 prints as "0.00" twice and would
    // otherwise count as full.
    if (isFull(value, maximum) && value != 0) {
        if (m_checkMark.isNull())
            m_checkMark = qvtmNamedImage(QStringLiteral("green_check.png"));
        painter.drawPixmap(checkMarkRect(frame, m_checkMark.width()), m_checkMark, QRectF(m_checkMark.rect()));
        return;
    }
    drawBar(painter, frame, value, maximum, warning, critical);
}

void ExpenseLevelIndicatorCell::drawBar(QPainter &painter, const QRectF &frame, double value, double maximum,
                                        double warning, double critical)
{
    const QRectF bezel = frame.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor::fromRgbF(0.55f, 0.55f, 0.55f));
    painter.setBrush(QColor::fromRgbF(0.96f, 0.96f, 0.96f));
    painter.drawRect(bezel);
    // Values above the maximum fill the whole bar, and negative ones leave it empty.
    const double fraction = maximum > 0 ? std::clamp(value / maximum, 0.0, 1.0) : 0.0;
    if (fraction > 0) {
        QRectF filled = bezel.adjusted(1, 1, -1, -1);
        // A 96 wide frame leaves 95 for the bezel and 93 inside it, so half the maximum fills
        // 46.5.
        filled.setWidth(filled.width() * fraction);
        painter.setPen(Qt::NoPen);
        painter.setBrush(barColor(value, warning, critical));
        painter.drawRect(filled);
    }
    painter.restore();
}
