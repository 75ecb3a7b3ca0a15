#pragma once

#include "QVTSpendingCalculationOperation.h"

#include <QColor>
#include <QWidget>

#include <vector>

// The mini graph's pie: its slices in proportion, starting at twelve
// o'clock and going clockwise, beside a legend of their names and shares.
// With pictures on, each slice that has a category picture shows it in the
// legend instead of a colour swatch, and on the slice when the slice is wide
// enough. No slices: a dashed circle and the text given.
class QVTMiniPieChartView : public QWidget
{
    Q_OBJECT

public:
    explicit QVTMiniPieChartView(QWidget *parent = nullptr);

    void setSlices(std::vector<QVTSpendingSummary> slices);
    const std::vector<QVTSpendingSummary> &slices() const { return m_slices; }
    void setUsesImages(bool usesImages);
    bool usesImages() const { return m_usesImages; }
    void setNoDataText(const QString &text);

    QColor colorForSlice(std::size_t slice) const;
    // Where the pie is drawn, and how many pictures the last paint drew
    // (on slices and in the legend).
    QRectF pieRect() const;
    int drawnImageCount() const { return m_drawnImageCount; }

    QSize sizeHint() const override { return {220, 120}; }
    QSize minimumSizeHint() const override { return {120, 70}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<QVTSpendingSummary> m_slices;
    bool m_usesImages = true;
    QString m_noDataText;
    int m_drawnImageCount = 0;
};
