#pragma once

#include <QMarginsF>
#include <QMetaType>
#include <QPageLayout>
#include <QSizeF>

// The print settings of check printing: paper size and margins in points,
// orientation, and the pagination and centring flags a layout stores.
struct CheckPrintInfo
{
    QSizeF paperSize{612, 792};
    // left, top, right, bottom
    QMarginsF margins;
    int orientation = 0; // 0 portrait, 1 landscape
    int horizontalPagination = 1; // fit
    int verticalPagination = 0;
    bool horizontallyCentered = false;
    bool verticallyCentered = false;

    // The window's defaults: letter paper, fit, not centred, portrait, no margins.
    static CheckPrintInfo defaults() { return {}; }

    // The page and margins for a printer or PDF writer (full-page mode, so
    // that no printer minimum moves the checks).
    QPageLayout pageLayout() const;

    friend bool operator==(const CheckPrintInfo &, const CheckPrintInfo &) = default;
};
Q_DECLARE_METATYPE(CheckPrintInfo)
