/*
 * Shows the state of a progress indicator in a bar and a label. Items pass straight through to the
 * indicator, which calls back as the delegate when its values change; that callback alone copies
 * them into the widgets and then emits displayValuesChanged.
 */
#include "QVTProgressDisplay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include <cmath>

namespace {
// The bar works in integers; fractions of a task show in thousandths.
constexpr double kBarScale = 1000.0;
}

QVTProgressDisplay::QVTProgressDisplay(QWidget *parent)
    : QWidget(parent), m_bar(new QProgressBar(this)), m_messageField(new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    m_bar->setTextVisible(false);
    m_bar->setMaximumWidth(160);
    layout->addWidget(m_bar);
    layout->addWidget(m_messageField, 1);
    m_bar->hide();
    m_messageField->hide();
    // Set last, because the callback uses the bar, the label and their layout.
    m_indicator.setDelegate(this);
}

QVTProgressDisplay::~QVTProgressDisplay()
{
    // Detached first, so that the indicator cannot call back into a display being destroyed.
    m_indicator.setDelegate(nullptr);
}

void QVTProgressDisplay::displayProgressItem(const QVTProgressItem::Pointer &item)
{
    m_indicator.displayProgressItem(item);
}

void QVTProgressDisplay::removeProgressItem(const QVTProgressItem::Pointer &item)
{
    m_indicator.removeProgressItem(item);
}

bool QVTProgressDisplay::isDisplayingProgressItem(const QVTProgressItem::Pointer &item) const
{
    return m_indicator.isDisplayingProgressItem(item);
}

QList<QVTProgressItem::Pointer> QVTProgressDisplay::progressItems() const
{
    return m_indicator.progressItems();
}

void QVTProgressDisplay::progressIndicatorDidChange(QVTFProgressIndicator *indicator)
{
    ++m_refreshCount;
    const bool shown = indicator->isVisible();
    m_bar->setVisible(shown);
    m_messageField->setVisible(shown);
    if (shown) {
        if (indicator->isIndeterminate()) {
            // An empty range makes QProgressBar show a busy animation instead of a share done.
            m_bar->setRange(0, 0);
        } else {
            // A task running from 0 to 1 gets the range 0 to 1000, and 0.25 shows as 250.
            m_bar->setRange(int(std::lround(indicator->minValue() * kBarScale)),
                            int(std::lround(indicator->maxValue() * kBarScale)));
            m_bar->setValue(int(std::lround(indicator->currentValue() * kBarScale)));
        }
        m_messageField->setText(indicator->message());
    }
    emit displayValuesChanged();
}
