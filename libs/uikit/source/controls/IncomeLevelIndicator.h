#pragma once

#include <QWidget>

// A level bar for income against a goal: the warning level sits at 0.9 and
// the critical level at 0.5 of the maximum, so the critical level lies
// below the warning one and a fuller bar is the better one (red up to the
// critical level, yellow up to the warning level, green above). It draws
// the kit's plain level bar, without the expense cell's check mark.
// Clicks change nothing.
class IncomeLevelIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit IncomeLevelIndicator(QWidget *parent = nullptr);

    double doubleValue() const { return m_value; }
    // Stores the value, then sets both levels from the current maximum.
    void setDoubleValue(double value);
    double maxValue() const { return m_maximum; }
    // A maximum of exactly 0 is kept as 0.001, so the levels stay apart.
    void setMaxValue(double maximum);
    double warningValue() const { return m_warning; }
    double criticalValue() const { return m_critical; }

    QSize sizeHint() const override { return QSize(120, 16); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    double m_value = 0.0;
    double m_maximum = 1.0;
    double m_warning = 0.0;
    double m_critical = 0.0;
};
