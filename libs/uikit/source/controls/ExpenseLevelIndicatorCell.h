#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>

class QPainter;

// Levels as fractions of a level indicator's maximum. Single precision on
// purpose: 0.9f widens to 0.899999976, so the income warning level of 200
// lies just under 180.
inline constexpr float kExpenseWarningIndicatorValue = 0.75f;
inline constexpr float kExpenseCriticalIndicatorValue = 1.0f;
inline constexpr float kIncomeWarningIndicatorValue = 0.9f;
inline constexpr float kIncomeCriticalIndicatorValue = 0.5f;

// How far an amount has used up a limit: a bar that turns to the warning
// colour at three quarters of the maximum and to the critical colour at the
// maximum; a value that has reached the maximum (to the cent) shows a green
// check mark instead. When the critical level lies below the warning level
// the colours run the other way, so a fuller bar is the better one.
class ExpenseLevelIndicatorCell
{
public:
    ExpenseLevelIndicatorCell() = default;
    virtual ~ExpenseLevelIndicatorCell() = default;

    double doubleValue() const { return m_value; }
    // Stores the value and sets the expense levels for the current maximum.
    virtual void setDoubleValue(double value);
    double maxValue() const { return m_maxValue; }
    // A maximum of exactly 0 is kept as 0.001, so the bar never divides by 0.
    void setMaxValue(double maxValue);
    double warningValue() const { return m_warningValue; }
    void setWarningValue(double value) { m_warningValue = value; }
    double criticalValue() const { return m_criticalValue; }
    void setCriticalValue(double value) { m_criticalValue = value; }

    // The value equals the maximum, exactly or to two decimals.
    bool isFull() const;
    // A full value other than 0 draws the check mark instead of the bar.
    bool showsCheckMark() const { return isFull() && m_value != 0; }
    // The bar's colour for the value and the levels.
    QColor barColor() const;
    // Where the check mark goes: a square as tall as the frame, from the
    // frame's middle less half the image width.
    static QRectF checkMarkRect(const QRectF &frame, qreal imageWidth);

    void drawWithFrame(QPainter &painter, const QRectF &frame) const;

private:
    void drawBar(QPainter &painter, const QRectF &frame) const;

    double m_value = 0;
    double m_maxValue = 1;
    double m_warningValue = 0;
    double m_criticalValue = 0;
    // Loaded on first need and shared by copies of the cell.
    mutable QPixmap m_checkMark;
};
