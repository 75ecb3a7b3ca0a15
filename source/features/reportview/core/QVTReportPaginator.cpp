/*
 * Measures, commits and records one region after another. hasContentForRegion asks the report
 * objects for pieces of the offered size and builds a tree of pieces that mirrors the region tree;
 * placeRegion then commits the leaves, and layoutRegions stores the piece with its page and frame.
 * Piece sizes leave out the region's own margins, so whoever places a piece adds them. Sub-pieces
 * pair with sub-regions by index, which visitPiece relies on when it works out the nested frames.
 */
#include "QVTReportPaginator.h"

#include "QVTMultiPageGeometry.h"
#include "QVTReportCoordinator.h"

#include "base/QVTFLogging.h"
#include "primary/QVTAccountModelErrors.h"

#include <algorithm>

QVTReportPaginator::QVTReportPaginator(ObjectForRegion objectForRegion, DocumentRect documentRect)
    : m_objectForRegion(std::move(objectForRegion))
    , m_documentRect(std::move(documentRect))
{
}

QVTReportPaginator::Result QVTReportPaginator::layoutReport(QVTReportCoordinator &coordinator,
                                                            const QVTMultiPageGeometry &geometry)
{
    coordinator.invalidateLayout();
    QVTReportPaginator paginator(
        [&coordinator](const QVTReportObjectRegion &region) { return coordinator.reportObjectForRegion(region); },
        [&geometry](qsizetype page) { return geometry.documentRectForPageNumber(page); });
    return paginator.layoutRegions(coordinator.reportRegions());
}

// A group has content as long as one leaf beneath it has; a leaf whose lookup answers no object
// counts as empty.
bool QVTReportPaginator::unlaidoutContentForRegion(const QVTReportObjectRegion &region)
{
    if (region.isGroupRegion()) {
        return std::any_of(region.subregions().begin(), region.subregions().end(),
                           [this](const auto &sub) { return unlaidoutContentForRegion(*sub); });
    }
    const std::shared_ptr<QVTReportObject> object = m_objectForRegion(region);
    return object && object->hasUnlaydoutData();
}

// Stands for a region with nothing left to lay out: no height and no report object. A null piece
// instead means content that does not fit, and makes a group fail.
std::shared_ptr<QVTReportLayoutInfo> QVTReportPaginator::emptyPiece(const QVTReportObjectRegion &region,
                                                                    qreal width) const
{
    auto piece = std::make_shared<QVTReportLayoutInfo>(QSizeF(width, 0));
    piece->setRegion(const_cast<QVTReportObjectRegion *>(&region));
    return piece;
}

std::shared_ptr<QVTReportLayoutInfo> QVTReportPaginator::groupFailed(QVTReportLayoutInfo::Pieces &entries) const
{
    // Entries are null for sub-regions not reached yet, among them the fraction-width ones that
    // the first horizontal pass skips.
    for (const auto &entry : entries) {
        if (entry)
            entry->removeFromLayout();
    }
    return nullptr;
}

// The caller has already taken the region's vertical margins off the size; the horizontal ones are
// taken off here.
std::shared_ptr<QVTReportLayoutInfo> QVTReportPaginator::hasContentForRegion(const QVTReportObjectRegion &region,
                                                                             QSizeF size, qreal slopHeight)
{
    qreal width = size.width();
    qreal height = size.height();
    const qreal requestedHeight = height;
    qreal slop = slopHeight;
    if (!(height + slop > 0))
        return nullptr;
    if (region.maxHeight() > 0 && region.maxHeight() < height) {
        height = region.maxHeight();
        slop = 0;
    }
    // A width of 0.5 with 400 offered gives 200, and margins of 10 and 10 leave 180 for the piece.
    // An absolute width of 500 is cut to the 400 offered.
    width = region.widthAbsolute() ? std::min(region.width(), width) : width * region.width();
    width -= region.leftMargin() + region.rightMargin();

    if (!region.isGroupRegion()) {
        if (!unlaidoutContentForRegion(region))
            return emptyPiece(region, width);
        // The check above passed only with an object at hand; this second lookup must answer the
        // same one, as it is used without a null test.
        const std::shared_ptr<QVTReportObject> object = m_objectForRegion(region);
        std::shared_ptr<QVTReportLayoutInfo> piece = object->layoutInfoForSize(QSizeF(width, height), slop);
        if (!piece)
            return nullptr;
        piece->setReportObject(object.get());
        piece->setRegion(const_cast<QVTReportObjectRegion *>(&region));
        return piece;
    }

    const auto &subregions = region.subregions();
    QVTReportLayoutInfo::Pieces entries(subregions.size());
    qreal groupWidth = 0;
    qreal groupHeight = 0;
    // Stacked sub-regions are each offered what those above left. With 300 offered, a piece of 100
    // with margins of 5 and 5 takes 110, and the next starts from 190 less its own margins.
    if (!region.layoutHorizontal()) {
        for (std::size_t i = 0; i < subregions.size(); ++i) {
            const QVTReportObjectRegion &sub = *subregions[i];
            const qreal vertical = sub.topMargin() + sub.bottomMargin();
            std::shared_ptr<QVTReportLayoutInfo> piece;
            if (unlaidoutContentForRegion(sub)) {
                piece = hasContentForRegion(sub, QSizeF(width, height - groupHeight - vertical), slop);
                if (!piece)
                    return groupFailed(entries);
            } else {
                piece = emptyPiece(sub, sub.width() - sub.leftMargin() - sub.rightMargin());
            }
            groupHeight += piece->size().height() + vertical;
            groupWidth = std::max(groupWidth, piece->size().width() + sub.leftMargin() + sub.rightMargin());
            entries[i] = std::move(piece);
        }
    } else {
        // Side by side takes two passes, since the width left for fraction-width regions is known
        // only after the absolute ones are measured.
        qreal constraining = 0;
        bool constrains = false;
        for (std::size_t i = 0; i < subregions.size(); ++i) {
            const QVTReportObjectRegion &sub = *subregions[i];
            if (!sub.widthAbsolute())
                continue; // laid out in the second pass
            std::shared_ptr<QVTReportLayoutInfo> piece;
            if (unlaidoutContentForRegion(sub)) {
                piece = hasContentForRegion(sub, QSizeF(width, height - sub.topMargin() - sub.bottomMargin()), slop);
                if (!piece)
                    return groupFailed(entries);
            } else {
                piece = emptyPiece(sub, sub.width() - sub.leftMargin() - sub.rightMargin());
            }
            const qreal outerHeight = piece->size().height() + sub.topMargin() + sub.bottomMargin();
            groupWidth += piece->size().width() + sub.leftMargin() + sub.rightMargin();
            groupHeight = std::max(groupHeight, outerHeight);
            // The flag is kept beside the maximum because a constraining region may come out at
            // height 0 and still constrains. Only absolute-width regions are asked.
            if (sub.constrainsHeight()) {
                constraining = std::max(constraining, outerHeight);
                constrains = true;
            }
            entries[i] = std::move(piece);
        }
        // With 500 requested, no slop and a constraining height of 200, the fraction-width regions
        // are offered 200 plus a slop of 300, which together is still 500.
        if (constrains)
            height = constraining;
        // Each fraction is taken of this same remainder: 0.6 and 0.4 of 300 get 180 and 120 before
        // margins.
        const qreal widthLeft = width - groupWidth;
        // The fraction-width regions aim at the constraining height but may
        // reach down to the group's full height with its slop.
        const qreal fractionSlop = requestedHeight - height + slop;
        for (std::size_t i = 0; i < subregions.size(); ++i) {
            const QVTReportObjectRegion &sub = *subregions[i];
            if (sub.widthAbsolute())
                continue;
            std::shared_ptr<QVTReportLayoutInfo> piece;
            if (unlaidoutContentForRegion(sub)) {
                piece = hasContentForRegion(sub, QSizeF(widthLeft, height - sub.topMargin() - sub.bottomMargin()),
                                            fractionSlop);
                if (!piece)
                    return groupFailed(entries);
            } else {
                piece = emptyPiece(sub, std::floor(widthLeft * sub.width()) - sub.leftMargin() - sub.rightMargin());
            }
            groupWidth += piece->size().width() + sub.leftMargin() + sub.rightMargin();
            groupHeight = std::max(groupHeight, piece->size().height() + sub.topMargin() + sub.bottomMargin());
            entries[i] = std::move(piece);
        }
    }
    auto group = std::make_shared<QVTReportLayoutInfo>(QSizeF(groupWidth, groupHeight));
    group->setRegion(const_cast<QVTReportObjectRegion *>(&region));
    group->setSublayoutInfos(std::move(entries));
    return group;
}

// A group answers true even when its leaves are all empty, so its frame is still recorded. What
// the recursion answers is not looked at.
bool QVTReportPaginator::placeRegion(const QVTReportObjectRegion &region, QVTReportLayoutInfo &piece)
{
    if (!region.isGroupRegion()) {
        if (!piece.reportObject())
            return false;
        piece.reportObject()->placeLayoutInfo(piece);
        return true;
    }
    if (piece.sublayoutInfos()) {
        const auto &subregions = region.subregions();
        const auto &entries = *piece.sublayoutInfos();
        for (std::size_t i = 0; i < subregions.size() && i < entries.size(); ++i) {
            if (entries[i] && (entries[i]->reportObject() || subregions[i]->isGroupRegion()))
                placeRegion(*subregions[i], *entries[i]);
        }
    }
    return true;
}

void QVTReportPaginator::visitPiece(const QVTReportObjectRegion &region,
                                    const std::shared_ptr<QVTReportLayoutInfo> &piece, QPointF origin,
                                    const Visitor &visitor, int depth)
{
    visitor(region, piece, QRectF(origin, piece->size()), depth);
    if (!region.isGroupRegion() || !piece->sublayoutInfos())
        return;
    const auto &subregions = region.subregions();
    const auto &entries = *piece->sublayoutInfos();
    // Runs down the group, or to the right when horizontal, and includes margins. From an origin
    // at y 100, a sub-piece of height 80 with margins of 10 and 5 gets its frame at 110, and the
    // next one starts at offset 95.
    qreal offset = 0;
    for (std::size_t i = 0; i < subregions.size() && i < entries.size(); ++i) {
        if (!entries[i])
            continue;
        const QVTReportObjectRegion &sub = *subregions[i];
        const QSizeF size = entries[i]->size();
        // Empty leaves get no visit, but their size and margins still move the offset, as they
        // were counted in the group's size.
        const bool hasView = entries[i]->reportObject() || sub.isGroupRegion();
        if (!region.layoutHorizontal()) {
            if (hasView) {
                visitPiece(sub, entries[i], origin + QPointF(sub.leftMargin(), offset + sub.topMargin()), visitor,
                           depth + 1);
                offset += sub.topMargin() + size.height() + sub.bottomMargin();
            } else {
                offset += size.height() + sub.topMargin() + sub.bottomMargin();
            }
        } else {
            if (hasView) {
                visitPiece(sub, entries[i], origin + QPointF(offset + sub.leftMargin(), sub.topMargin()), visitor,
                           depth + 1);
                offset += sub.leftMargin() + size.width() + sub.rightMargin();
            } else {
                offset += size.width() + sub.leftMargin() + sub.rightMargin();
            }
        }
    }
}

QVTReportPaginator::Result QVTReportPaginator::layoutRegions(const QVTReportObjectRegion::Regions &regions)
{
    Result result;
    qsizetype pageCount = 0;
    // The rest of the current page. No height makes the next round start a new page, so assigning
    // an empty rectangle is how the code below ends a page.
    QRectF free;
    // Stays true until a piece is placed, even across regions: one that places nothing leaves the
    // fresh page to its successor.
    bool newPage = false;
    for (const auto &regionPointer : regions) {
        const QVTReportObjectRegion &region = *regionPointer;
        bool placedSomething = false;
        for (;;) {
            if (free.height() <= 0) {
                if (pageCount >= kMaxPages) {
                    const QString line = QStringLiteral("Stopped laying out %1 region after %2 pages")
                                             .arg(region.reportObjectId())
                                             .arg(kMaxPages);
                    qCWarning(qvtfLogCategory).noquote() << line;
                    result.log.append(line);
                    break;
                }
                free = m_documentRect(pageCount);
                ++pageCount;
                newPage = true;
            }
            std::shared_ptr<QVTReportLayoutInfo> piece;
            // The first try holds back remainingHeight at the bottom of the page. With 500 free,
            // 100 held back and a top margin of 20 it offers 380; if nothing fits, the second try
            // offers 480.
            if (region.remainingHeight() > 0 && free.height() - region.remainingHeight() - region.topMargin() > 0) {
                if (!unlaidoutContentForRegion(region))
                    break;
                piece = hasContentForRegion(
                    region, QSizeF(free.width(), free.height() - region.remainingHeight() - region.topMargin()), 0);
            }
            if (!piece)
                piece = hasContentForRegion(region, QSizeF(free.width(), free.height() - region.topMargin()), 0);
            if (!piece) {
                // Failing on a fresh page ends the region, or the loop could run on to the page
                // limit. On a page already in use, the rest is dropped and the region tried again
                // on a new one.
                if (newPage) {
                    // A region that already placed its content and merely
                    // claims more (a text does) is done, not a failure.
                    if (!placedSomething) {
                        const QString line = qvtLocalizedString(QStringLiteral("Could not layout %@ region on new page"))
                                                 .replace(QLatin1String("%@"), region.reportObjectId());
                        qCWarning(qvtfLogCategory).noquote() << line;
                        result.log.append(line);
                    }
                    break;
                }
                free = QRectF();
                continue;
            }
            if (!placeRegion(region, *piece))
                break;
            const QPointF origin(free.left() + region.leftMargin(),
                                 newPage ? free.top() : free.top() + region.topMargin());
            const QRectF frame(origin, piece->size());
            // The page index counts from 0. The region is kept as a plain pointer, so the layout's
            // regions must outlive the result.
            result.pieces.push_back(QVTReportPlacedPiece{pageCount - 1, frame, &region, piece});
            placedSomething = true;
            // With free space from 0 to 700 on a page in use, a top margin of 20, a piece of 300
            // and a bottom margin of 30 give a frame from 20 to 320, and the page goes on at 350.
            const qreal top = frame.bottom() + region.bottomMargin();
            if (top >= free.bottom())
                free = QRectF();
            else
                free.setTop(top);
            newPage = false;
            // A region that is not repeatable gets one piece, whatever its object has left.
            if (!region.repeatable())
                break;
            if (!unlaidoutContentForRegion(region))
                break;
            // The next piece of a repeatable region starts on a new page, even with room left on
            // this one.
            free = QRectF();
        }
    }
    // Pages started for content that never came are not part of the report.
    result.pageCount = result.pieces.empty() ? 0 : result.pieces.back().page + 1;
    return result;
}
