#pragma once

#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>

// The print settings a page is set up with: the paper, its orientation and
// margins (a QPageLayout in points) and the part of the paper the printer
// can mark. All in points, in page coordinates with y growing downwards.
class PrintInfo
{
public:
    // Letter, portrait, one-inch margins, the whole paper imageable.
    PrintInfo();
    // An empty imageable rectangle stands for the whole paper.
    explicit PrintInfo(const QPageLayout &pageLayout, const QRectF &imageablePageBounds = QRectF());

    // Always in points.
    QPageLayout pageLayout() const { return m_pageLayout; }
    void setPageLayout(const QPageLayout &pageLayout);

    // The paper as it lies, orientation applied.
    QSizeF paperSize() const;
    QRectF imageablePageBounds() const;
    void setImageablePageBounds(const QRectF &bounds);

    QMarginsF margins() const { return m_pageLayout.margins(QPageLayout::Point); }
    // False, and nothing changed, for a negative margin or margins that
    // leave no room on the paper.
    bool setMargins(const QMarginsF &margins);

    // A rectangle given with y growing upwards from the paper's bottom edge,
    // as printer drivers report it, in this page's coordinates.
    QRectF pageRectFromUnflipped(const QRectF &unflipped) const;

    friend bool operator==(const PrintInfo &a, const PrintInfo &b)
    {
        return a.m_pageLayout.isEquivalentTo(b.m_pageLayout) && a.m_pageLayout.margins() == b.m_pageLayout.margins()
            && a.imageablePageBounds() == b.imageablePageBounds();
    }
    friend bool operator!=(const PrintInfo &a, const PrintInfo &b) { return !(a == b); }

private:
    QPageLayout m_pageLayout;
    QRectF m_imageablePageBounds; // empty: the whole paper
};
