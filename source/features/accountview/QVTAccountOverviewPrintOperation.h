#pragma once

#include "QVTPrintOperation.h"
#include "QVTAccountOverviewFigures.h"

#include <optional>

// The account overview page as a print job: one page, drawn as the
// overview shows it, with the figures taken when the job is made.
class QVTAccountOverviewPrintOperation : public QVTPrintOperation
{
public:
    QVTAccountOverviewPrintOperation(const QPageLayout &printInfo, std::optional<QVTAccountOverviewFigures> report)
        : QVTPrintOperation(printInfo), m_report(std::move(report))
    {
    }

    const std::optional<QVTAccountOverviewFigures> &report() const { return m_report; }

protected:
    int printPages(QPainter &painter, QPagedPaintDevice &device) override;

private:
    std::optional<QVTAccountOverviewFigures> m_report;
};
