#pragma once

#include "structures/QVTFProgressIndicator.h"
#include "structures/QVTFProgressItem.h"

#include <QWidget>

class QLabel;
class QProgressBar;

// Long tasks report through an item each; the foundation's item already
// keeps its value inside its range under its own lock.
using QVTProgressItem = QVTFProgressItem;

// The progress area of a document window: shows the newest item it was
// given, refreshed from the event loop at most every 10 ms while an item is
// shown and not at all while none is.
class QVTProgressDisplay : public QWidget, private QVTFProgressIndicatorDelegate
{
    Q_OBJECT

public:
    explicit QVTProgressDisplay(QWidget *parent = nullptr);
    ~QVTProgressDisplay() override;

    void displayProgressItem(const QVTProgressItem::Pointer &item);
    void removeProgressItem(const QVTProgressItem::Pointer &item);
    bool isDisplayingProgressItem(const QVTProgressItem::Pointer &item) const;
    QList<QVTProgressItem::Pointer> progressItems() const;

    // The values shown, as of the last refresh.
    double minValue() const { return m_indicator.minValue(); }
    double maxValue() const { return m_indicator.maxValue(); }
    double currentValue() const { return m_indicator.currentValue(); }
    bool indeterminate() const { return m_indicator.isIndeterminate(); }
    bool visibleProgress() const { return m_indicator.isVisible(); }
    QString message() const { return m_indicator.message(); }
    // How often the shown values were refreshed.
    int refreshCount() const { return m_refreshCount; }

    QProgressBar *progressIndicator() const { return m_bar; }
    QLabel *messageField() const { return m_messageField; }

signals:
    void displayValuesChanged();

private:
    void progressIndicatorDidChange(QVTFProgressIndicator *indicator) override;

    QVTFProgressIndicator m_indicator;
    QProgressBar *m_bar;
    QLabel *m_messageField;
    int m_refreshCount = 0;
};
