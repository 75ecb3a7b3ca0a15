#pragma once

#include "QVTMultiPageGeometry.h"
#include "QVTReportCoordinator.h"
#include "QVTReportPaginator.h"

#include "core/Error.h"
#include "notifications/ObserverToken.h"

#include <QColor>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QPagedPaintDevice;
class QPainter;

// A report as a column of paper pages, one below the other 5 points
// apart, and its printing. Every "ReportChanged" of its coordinator
// queues one layout pass: the regions go onto pages through the paginator
// and each placed piece gets a view. While the data loads every page shows
// a "Calculating Report" badge and the pass is tried again every 0.1 s.
// Pages carry the coordinator's headers and footers.
//
// The view's units are the paper's points times the scale: at a scale of
// 1.35 a page fills its paper size on screen while its content shows at
// 1/1.35 of its nominal size.
class QVTReportMultiPageView : public QWidget
{
    Q_OBJECT

public:
    explicit QVTReportMultiPageView(QWidget *parent = nullptr);
    ~QVTReportMultiPageView() override;

    // Not owned; the view lets go when the coordinator is destroyed.
    QVTReportCoordinator *reportCoordinator() const { return m_coordinator; }
    void setReportCoordinator(QVTReportCoordinator *coordinator);

    // The page setup the pages are laid out on: paper, margins and
    // orientation as chosen, except that a layout drawn for landscape
    // pages always gets them. An invalid layout is refused.
    QPageLayout printInfo() const { return m_geometry.printInfo(); }
    void setPrintInfo(const QPageLayout &printInfo);
    QSizeF scale() const { return m_geometry.scale(); }
    // A scale of 0 or one that is no number is refused.
    void setScale(QSizeF scale);
    const QVTMultiPageGeometry &geometry() const { return m_geometry; }

    qsizetype numberOfPages() const { return m_numberOfPages; }
    const QVTReportPaginator::Result &pages() const { return m_pages; }

    bool needsLayout() const { return m_needsLayout; }
    // Queues one pass; any number of requests before it runs make one.
    void setNeedsLayout();
    // Runs a queued pass now (printing lays out before it starts).
    void layoutIfNeeded();

    QColor marginColor() const { return m_marginColor; }
    void setMarginColor(const QColor &color);

    // Draws every page onto a printer or PDF writer, one device page per
    // page; false with the error when the device cannot be painted on.
    bool printToDevice(QPagedPaintDevice &device, mirvo::Error *error);
    // The same with a painter already begun on the device, whose page layout
    // the caller set; answers the pages drawn.
    int printPages(QPainter &painter, QPagedPaintDevice &device);

    QSize sizeHint() const override;

    // The views of the laid-out pieces that Tab reaches (a table's rows, a
    // chart's slices or bars), in the order of the pages. They follow the
    // scroll area of the pages in the Tab order.
    QList<QWidget *> keyViews() const;

Q_SIGNALS:
    // After every pass that laid the loaded report out.
    void layoutDidFinish(qsizetype pages);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void invalidateLayout();
    void applyPageLayout();
    void relayout();
    void reportChanged();
    void updateFrame();
    void makeViews();
    // The nearest view above the pages that takes Tab: the pages' scroller.
    QWidget *keyViewOfThePages() const;
    void placeKeyViewsInTheTabOrder();
    QWidget *viewForPiece(const QVTReportObjectRegion &region, const std::shared_ptr<QVTReportLayoutInfo> &piece,
                          QWidget *parent);
    QRect widgetRect(const QRectF &viewRect) const;
    void drawLoadingBadge(QPainter &painter, const QRectF &content, int darkSquare) const;

    QPointer<QVTReportCoordinator> m_coordinator;
    mirvo::ObserverToken m_reportChanged;
    QVTMultiPageGeometry m_geometry;
    QPageLayout m_chosenPrintInfo;
    QVTReportPaginator::Result m_pages;
    qsizetype m_numberOfPages = 0;
    bool m_needsLayout = false;
    QTimer m_layoutTimer;
    QColor m_marginColor = Qt::white;
    QList<QWidget *> m_pieceViews;
};
