#pragma once

#include <QProgressBar>

// A progress bar that keeps its value and maximum as doubles: QProgressBar
// holds ints and ignores values outside its range, while callers count in
// fractions and may step past the end (the bar then shows full). The
// indeterminate look is the bar's (0, 0) range; leaving it restores the
// determinate range with the kept value.
class QVTProgressIndicator : public QProgressBar
{
    Q_OBJECT

public:
    explicit QVTProgressIndicator(QWidget *parent = nullptr);

    double doubleValue() const { return m_value; }
    void setDoubleValue(double value);
    double minValue() const { return m_minimum; }
    void setMinValue(double minimum);
    double maxValue() const { return m_maximum; }
    void setMaxValue(double maximum);

    bool isIndeterminate() const { return m_indeterminate; }
    void setIndeterminate(bool indeterminate);
    bool isAnimating() const { return m_animating; }
    void startAnimation();
    void stopAnimation();

    // Repaints now when an update is pending, so the bar stays current while
    // the caller keeps the event loop busy.
    void displayIfNeeded();

    // The int steps the underlying bar is given for the determinate range.
    static constexpr int kSteps = 10000;

private:
    void syncBar();

    double m_value = 0.0;
    double m_minimum = 0.0;
    double m_maximum = 100.0;
    bool m_indeterminate = false;
    bool m_animating = false;
};
