#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QStyledItemDelegate>

#include <utility>

class QPainter;

// Levels as fractions of a level indicator's maximum. Single precision on
// purpose: 0.9f widens to 0.899999976, so the income warning level of 200
// lies just under 180.
inline constexpr float kExpenseWarningIndicatorValue = 0.75f;
inline constexpr float kExpenseCriticalIndicatorValue = 1.0f;
inline constexpr float kIncomeWarningIndicatorValue = 0.9f;
inline constexpr float kIncomeCriticalIndicatorValue = 0.5f;

// The warning and critical levels for a maximum. The income levels put the
// critical level below the warning one: a fuller bar is the better one.
inline std::pair<double, double> qvtmExpenseLevels(double maximum)
{
    return {kExpenseWarningIndicatorValue * maximum, kExpenseCriticalIndicatorValue * maximum};
}

inline std::pair<double, double> qvtmIncomeLevels(double maximum)
{
    return {kIncomeWarningIndicatorValue * maximum, kIncomeCriticalIndicatorValue * maximum};
}

// How far an amount has used up a limit: a bar that turns to the warning
// colour at three quarters of the maximum and to the critical colour at the
// maximum; a value that has reached the maximum (to the cent) shows a green
// check mark instead. When the critical level lies below the warning level
// the colours run the other way, so a fuller bar is the better one.
//
// In a table or outline column the cell draws each row's value (its display
// role) against the row's maximum (MaxValueRole, else the cell's own).
class ExpenseLevelIndicatorCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int MaxValueRole = Qt::UserRole + 0x5200;

    explicit ExpenseLevelIndicatorCell(QObject *parent = nullptr);

    double doubleValue() const { return m_value; }
    // Stores the value and sets the levels for it and the current maximum.
    void setDoubleValue(double value);
    // The warning and critical levels a value takes: the expense levels here.
    virtual std::pair<double, double> levelsForValue(double value, double maximum) const;
    double maxValue() const { return m_maxValue; }
    // A maximum of exactly 0 is kept as 0.001, so the bar never divides by 0.
    void setMaxValue(double maxValue);
    static double storedMaximum(double maxValue) { return maxValue == 0 ? 0.001 : maxValue; }
    double warningValue() const { return m_warningValue; }
    void setWarningValue(double value) { m_warningValue = value; }
    double criticalValue() const { return m_criticalValue; }
    void setCriticalValue(double value) { m_criticalValue = value; }

    // The value equals the maximum, exactly or to two decimals.
    bool isFull() const;
    static bool isFull(double value, double maximum);
    // A full value other than 0 draws the check mark instead of the bar.
    bool showsCheckMark() const { return isFull() && m_value != 0; }
    // The bar's colour for the value and the levels.
    QColor barColor() const;
    static QColor barColor(double value, double warning, double critical);
    // Where the check mark goes: a square as tall as the frame, from the
    // frame's middle less half the image width.
    static QRectF checkMarkRect(const QRectF &frame, qreal imageWidth);

    void drawWithFrame(QPainter &painter, const QRectF &frame) const;
    // The plain bar, filled to the value's share of the maximum in the
    // levels' colour: what every level indicator of the kit draws.
    static void drawBar(QPainter &painter, const QRectF &frame, double value, double maximum, double warning,
                        double critical);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void draw(QPainter &painter, const QRectF &frame, double value, double maximum, double warning,
              double critical) const;

    double m_value = 0;
    double m_maxValue = 1;
    double m_warningValue = 0;
    double m_criticalValue = 0;
    // Loaded on first need and shared by copies of the cell.
    mutable QPixmap m_checkMark;
};
