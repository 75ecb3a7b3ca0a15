#pragma once

#include "QVTReportObject.h"
#include "QVTReportObjectRegion.h"

#include <QRectF>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// A piece placed on a page: its region, where it sits in the column of
// pages, and the piece itself (a group piece holds its sub-pieces).
struct QVTReportPlacedPiece
{
    qsizetype page = 0;
    QRectF frame;
    const QVTReportObjectRegion *region = nullptr;
    std::shared_ptr<QVTReportLayoutInfo> piece;
};

// Lays a layout's regions out onto pages: region by region, the next piece
// that fits into what is left of the page, a new page when nothing more
// fits. A group goes onto a page whole or not at all; a repeatable region
// goes on from page to page while its object has content left, and a
// region at the top of a page drops its top margin. Knows no widgets: the
// paged view makes its views from the placed pieces, printing draws them.
class QVTMultiPageGeometry;
class QVTReportCoordinator;

class QVTReportPaginator
{
public:
    using ObjectForRegion = std::function<std::shared_ptr<QVTReportObject>(const QVTReportObjectRegion &)>;
    using DocumentRect = std::function<QRectF(qsizetype page)>;

    struct Result
    {
        qsizetype pageCount = 0;
        std::vector<QVTReportPlacedPiece> pieces;
        QStringList log;
    };

    QVTReportPaginator(ObjectForRegion objectForRegion, DocumentRect documentRect);

    // A pass over the coordinator's current layout onto the geometry's
    // pages; the coordinator's objects forget their pieces first.
    static Result layoutReport(QVTReportCoordinator &coordinator, const QVTMultiPageGeometry &geometry);

    // One layout pass over the top-level regions. The objects are expected
    // to start from their first piece (invalidated beforehand).
    Result layoutRegions(const QVTReportObjectRegion::Regions &regions);

    // The next piece of a region for a width and height with a slop, or
    // none; a group that cannot be completed gives back what it took.
    std::shared_ptr<QVTReportLayoutInfo> hasContentForRegion(const QVTReportObjectRegion &region, QSizeF size,
                                                             qreal slopHeight);
    bool unlaidoutContentForRegion(const QVTReportObjectRegion &region);
    // Commits a piece as making its views does, sub-pieces in order; false
    // when the piece gets no view (an empty leaf).
    bool placeRegion(const QVTReportObjectRegion &region, QVTReportLayoutInfo &piece);

    // Walks a placed piece as its views nest: every sub-piece that gets a
    // view, with its frame relative to `origin`, groups before their
    // contents.
    using Visitor = std::function<void(const QVTReportObjectRegion &region,
                                       const std::shared_ptr<QVTReportLayoutInfo> &piece, const QRectF &frame,
                                       int depth)>;
    static void visitPiece(const QVTReportObjectRegion &region, const std::shared_ptr<QVTReportLayoutInfo> &piece,
                           QPointF origin, const Visitor &visitor, int depth = 0);

    // A pass never makes more pages than this; a repeatable region whose
    // object never runs out stops there with a log line.
    static constexpr qsizetype kMaxPages = 100000;

private:
    std::shared_ptr<QVTReportLayoutInfo> emptyPiece(const QVTReportObjectRegion &region, qreal width) const;
    std::shared_ptr<QVTReportLayoutInfo> groupFailed(QVTReportLayoutInfo::Pieces &entries) const;

    ObjectForRegion m_objectForRegion;
    DocumentRect m_documentRect;
};
