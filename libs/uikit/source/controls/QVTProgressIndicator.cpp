/*
 * Maps a double value within a double range onto the int steps of QProgressBar. The setters store
 * their field and call syncBar(), which derives the bar's state afresh from all fields, so they
 * may be called in any order.
 */
#include "controls/QVTProgressIndicator.h"

#include <algorithm>
#include <cmath>

QVTProgressIndicator::QVTProgressIndicator(QWidget *parent) : QProgressBar(parent)
{
    setTextVisible(false);
    syncBar();
}

void QVTProgressIndicator::setDoubleValue(double value)
{
    m_value = value;
    syncBar();
}

void QVTProgressIndicator::setMinValue(double minimum)
{
    m_minimum = minimum;
    syncBar();
}

void QVTProgressIndicator::setMaxValue(double maximum)
{
    m_maximum = maximum;
    syncBar();
}

void QVTProgressIndicator::setIndeterminate(bool indeterminate)
{
    m_indeterminate = indeterminate;
    syncBar();
}

void QVTProgressIndicator::startAnimation()
{
    // The bar animates an indeterminate range by itself; a determinate one has
    // no animation of its own here.
    m_animating = true;
}

void QVTProgressIndicator::stopAnimation()
{
    m_animating = false;
}

void QVTProgressIndicator::displayIfNeeded()
{
    if (isVisible())
        repaint();
}

void QVTProgressIndicator::syncBar()
{
    if (m_indeterminate) {
        setRange(0, 0);
        return;
    }
    setRange(0, kSteps);
    const double span = m_maximum - m_minimum;
    // An empty or reversed range counts as no progress, which also avoids dividing by zero.
    const double fraction = span > 0.0 ? (m_value - m_minimum) / span : 0.0;
    // Example: 25 in a range of 0 to 200 gives 0.125, which is step 1250.
    const double clamped = std::clamp(std::isfinite(fraction) ? fraction : 0.0, 0.0, 1.0);
    setValue(int(std::lround(clamped * kSteps)));
}
