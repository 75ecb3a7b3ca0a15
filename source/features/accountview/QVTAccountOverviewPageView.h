#pragma once

#include "QVTAccountOverviewFigures.h"

#include <QPageLayout>
#include <QWidget>

#include <optional>

// The overview page of an account on its paper: the account's name and
// balance inside the page's margins. Stands in for the report engine's
// paged report view until that comes; printing draws the same page.
class QVTAccountOverviewPageView : public QWidget
{
public:
    explicit QVTAccountOverviewPageView(QWidget *parent = nullptr);

    // The figures shown; none leaves the page empty.
    const std::optional<QVTAccountOverviewFigures> &report() const { return m_report; }
    void setReport(std::optional<QVTAccountOverviewFigures> report);

    const QPageLayout &printInfo() const { return m_printInfo; }
    void setPrintInfo(const QPageLayout &printInfo);
    // The page is sized to its paper and drawn again.
    void setNeedsLayout();

    // Draws the page's contents with the painter in points, the origin at
    // the top left of the printable area.
    static void paintContents(QPainter &painter, const QSizeF &printableSize,
                              const std::optional<QVTAccountOverviewFigures> &report);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QVTAccountOverviewFigures> m_report;
    QPageLayout m_printInfo;
};
