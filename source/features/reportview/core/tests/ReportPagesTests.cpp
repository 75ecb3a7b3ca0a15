// Paging a layout's regions onto paper through a real coordinator: tables
// over pages, margins at page tops, groups kept whole, regions that fit
// nowhere, and the pages a PDF gets.
#include "FixtureReportSources.h"

#include "QVTMultiPageGeometry.h"
#include "QVTReportPagePainter.h"
#include "QVTReportPaginator.h"
#include "QVTReportTableLayoutInfo.h"

#include <QFile>
#include <QPageSize>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Letter paper in points: 612 by 792. Less 36 on each side this leaves the 540 by 720 that the
// expected widths and heights below start from.
constexpr qreal kPaperHeight = 792;
constexpr qreal kMargin = 36;

QVTMultiPageGeometry letter()
{
    return QVTMultiPageGeometry(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                            QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Point));
}

// Numbers are passed as text and go into the XML as they stand, so the caller chooses between a
// fraction such as 0.5 and a length such as 200.
QByteArray param(const char *name, const QByteArray &number)
{
    return "<param name=\"" + QByteArray(name) + "\" number=\"" + number + "\"/>";
}

// A leaf of the full width unless its params say otherwise (a later param
// wins).
QByteArray region(const char *id, const QByteArray &params = {})
{
    return "<region object_id=\"" + QByteArray(id) + "\">" + param("width", "1") + params + "</region>";
}

QByteArray boolParam(const char *name)
{
    return "<param name=\"" + QByteArray(name) + "\" bool=\"yes\"/>";
}

QByteArray layoutOf(const QByteArray &regions)
{
    return "<report_layout>" + regions + "</report_layout>";
}

// Holds a layout, the source that answers for its regions and the coordinator made from both. A
// test fills the source's tables and texts first and calls layout() after that; the pieces found
// in the result can then be picked by region id.
struct Report
{
    explicit Report(const QByteArray &regions) : source(std::make_shared<FixtureReport>())
    {
        xml = layoutOf(regions);
    }

    // The id must be the object_id of a region, as the source finds the table by it, and a second
    // call with the same id replaces the first table. The table is shared with the source, so a
    // test can still change it through the returned pointer.
    std::shared_ptr<FixtureTable> table(const char *id, quint64 rows)
    {
        auto table = std::make_shared<FixtureTable>();
        table->rows = rows;
        table->widths = {200, 0.5, 0.5};
        table->rowLine = 0;
        source->tables[QString::fromLatin1(id)] = table;
        return table;
    }

    QVTReportPaginator::Result layout()
    {
        // Built on the first call and then kept, so the regions and the source stay the same if a
        // test lays out again.
        if (!coordinator)
            coordinator = coordinatorWithLayout(xml, source);
        return QVTReportPaginator::layoutReport(*coordinator, geometry);
    }

    // Looks only at the pieces placed directly on pages. The parts inside a group are reached with
    // visitPiece.
    std::vector<QVTReportPlacedPiece> piecesOf(const QVTReportPaginator::Result &result, const char *id) const
    {
        std::vector<QVTReportPlacedPiece> found;
        for (const QVTReportPlacedPiece &placed : result.pieces) {
            if (placed.region->reportObjectId() == QLatin1String(id))
                found.push_back(placed);
        }
        return found;
    }

    QByteArray xml;
    std::shared_ptr<FixtureReport> source;
    std::unique_ptr<QVTReportCoordinator> coordinator;
    QVTMultiPageGeometry geometry = letter();
};

// Pages are stacked with a gap of 5 and counted from 0, so their contents start at 36, 833 and
// 1630.
qreal pageTop(qsizetype page)
{
    return qreal(page) * (kPaperHeight + 5) + kMargin;
}

TEST(ReportPages, ARepeatableTableGoesOnFromPageToPageAndTheNextRegionFollowsIt)
{
    Report report(region("title") + region("table", boolParam("repeatable") + param("topMargin", "12"))
                  + region("after", param("topMargin", "10")));
    report.source->texts[QStringLiteral("title")] = QStringLiteral("Payee Report");
    report.source->texts[QStringLiteral("after")] = QStringLiteral("The end.");
    report.table("table", 100);
    const auto result = report.layout();
    EXPECT_TRUE(result.log.isEmpty()) << result.log.join(QLatin1Char('\n')).toStdString();

    const auto title = report.piecesOf(result, "title");
    const auto table = report.piecesOf(result, "table");
    const auto after = report.piecesOf(result, "after");
    ASSERT_EQ(title.size(), 1u);
    // At least three pieces, so that one page in the middle holds nothing but the table.
    ASSERT_GE(table.size(), 3u);
    ASSERT_EQ(after.size(), 1u);
    // The title shares the table's first page and the closing text its last, so neither adds a
    // page.
    EXPECT_EQ(result.pageCount, qsizetype(table.size()));

    // Page 1: the title at the top, the table 12 below it.
    EXPECT_EQ(title[0].frame.top(), pageTop(0));
    EXPECT_EQ(table[0].frame.top(), title[0].frame.bottom() + 12);
    quint64 rows = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto &piece = dynamic_cast<const QVTReportTableLayoutInfo &>(*table[i].piece);
        EXPECT_EQ(table[i].page, qsizetype(i));
        // Each piece has to start at the row where the one before it stopped. With the total of
        // 100 below, this shows that no row is lost or shown twice.
        EXPECT_EQ(piece.staringRow(), rows);
        rows += piece.numRows();
        if (i > 0) {
            // Every further page: only the table, at the page's top without
            // its margin, under its continued title.
            EXPECT_EQ(table[i].frame.top(), pageTop(qsizetype(i)));
            EXPECT_EQ(piece.title().titleString(), QStringLiteral("Payees (Continued)"));
        }
        // A piece may use at most the 720 between the page's margins.
        EXPECT_LE(table[i].frame.bottom(), pageTop(qsizetype(i)) + kPaperHeight - 2 * kMargin);
    }
    EXPECT_EQ(rows, 100u);
    EXPECT_EQ(after[0].page, table.back().page);
    // The margin of 10 applies here because the text follows the table on the same page and is not
    // at a page's top.
    EXPECT_EQ(after[0].frame.top(), table.back().frame.bottom() + 10);
}

TEST(ReportPages, ATableThatIsNotRepeatableShowsOnlyItsFirstPiece)
{
    Report report(region("table") + region("after"));
    report.source->texts[QStringLiteral("after")] = QStringLiteral("After the table.");
    report.table("table", 100);
    const auto result = report.layout();
    const auto table = report.piecesOf(result, "table");
    ASSERT_EQ(table.size(), 1u);
    // The other rows are not shown anywhere: without the repeatable param the region is laid out
    // once.
    EXPECT_LT(dynamic_cast<const QVTReportTableLayoutInfo &>(*table[0].piece).numRows(), 100u);
    // The table filled page 1; what follows starts page 2.
    const auto after = report.piecesOf(result, "after");
    ASSERT_EQ(after.size(), 1u);
    // Pages count from 0, so this is the second page.
    EXPECT_EQ(after[0].page, 1);
    EXPECT_EQ(after[0].frame.top(), pageTop(1));
}

TEST(ReportPages, ARegionThatDoesNotFitMovesToTheNextPageTopWithoutItsMargin)
{
    // The first table fills most of page 1; the second needs 20 rows.
    Report report(region("first") + region("second", param("topMargin", "30") + param("leftMargin", "8")));
    report.table("first", 30);
    report.table("second", 20);
    const auto result = report.layout();
    const auto second = report.piecesOf(result, "second");
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].page, 1);
    EXPECT_EQ(second[0].frame.top(), pageTop(1));
    // Only the top margin is dropped at a page's top. The left margin of 8 is still added to the
    // page's 36.
    EXPECT_EQ(second[0].frame.left(), kMargin + 8);
}

TEST(ReportPages, ARegionTooTallForAnEmptyPageIsLoggedAndTheRestStillAppears)
{
    Report report(region("chart") + region("after"));
    // Break advice of 0 lets the table break nowhere, so it cannot be cut into pieces that fit.
    report.table("chart", 10)->breakAdvice = [](quint64, quint64) { return quint64(0); };
    // Raised to 1000 rows, which is taller than any page, so with no break allowed even an empty
    // page cannot take it.
    report.source->tables.at(QStringLiteral("chart"))->rows = 1000;
    report.source->texts[QStringLiteral("after")] = QStringLiteral("Still here.");
    const auto result = report.layout();
    // Exactly one line: the region is given up after failing on a new page and is not tried again
    // on further pages.
    EXPECT_EQ(result.log, QStringList{QStringLiteral("Could not layout chart region on new page")});
    EXPECT_TRUE(report.piecesOf(result, "chart").empty());
    const auto after = report.piecesOf(result, "after");
    ASSERT_EQ(after.size(), 1u);
    // The text is on the last page, so the failed region leaves no empty page behind it.
    EXPECT_EQ(result.pageCount, after[0].page + 1);
}

TEST(ReportPages, ARepeatableTextEndsWithoutAnEmptyPageOrALogLine)
{
    Report report(region("text", boolParam("repeatable")));
    QStringList paragraphs;
    // Enough lines to need more than one page, which is checked below.
    for (int i = 0; i < 80; ++i)
        paragraphs << QStringLiteral("Paragraph %1 of a long explanation.").arg(i);
    report.source->texts[QStringLiteral("text")] = paragraphs.join(QLatin1Char('\n'));
    const auto result = report.layout();
    // A repeatable region is offered again until its content is used up. That end must not be
    // taken for a region that could not be laid out.
    EXPECT_TRUE(result.log.isEmpty()) << result.log.join(QLatin1Char('\n')).toStdString();
    const auto text = report.piecesOf(result, "text");
    ASSERT_GE(text.size(), 2u);
    // The last page is the one with the last piece of text, with no blank page after it.
    EXPECT_EQ(result.pageCount, text.back().page + 1);
}

TEST(ReportPages, AGroupGoesOntoAPageWholeOrNotAtAll)
{
    // Written out by hand because region() makes only leaves. Both parts have the full width and
    // no margins.
    const QByteArray group = "<region object_id=\"group\">" + param("width", "1") + region("caption") + region("numbers") + "</region>";
    Report report(region("filler") + group);
    // The filler leaves room for the caption but not for a row under it.
    report.table("filler", 31);
    report.source->texts[QStringLiteral("caption")] = QStringLiteral("Caption of the numbers");
    report.table("numbers", 5);
    const auto result = report.layout();
    const auto groupPieces = report.piecesOf(result, "group");
    ASSERT_EQ(groupPieces.size(), 1u);
    // The caption alone would have fitted on page 0, but it has to go along with the table.
    EXPECT_EQ(groupPieces[0].page, 1);
    EXPECT_EQ(groupPieces[0].frame.top(), pageTop(1));
    // Both parts sit in the group's piece, one below the other.
    std::vector<QRectF> frames;
    QVTReportPaginator::visitPiece(*groupPieces[0].region, groupPieces[0].piece, groupPieces[0].frame.topLeft(),
                                   [&](const QVTReportObjectRegion &, const std::shared_ptr<QVTReportLayoutInfo> &,
                                       const QRectF &frame, int depth) {
                                       // Depth 0 is the group itself and depth 1 its direct parts,
                                       // so only the caption and the table are collected.
                                       if (depth == 1)
                                           frames.push_back(frame);
                                   });
    ASSERT_EQ(frames.size(), 2u);
    // Neither part has a top margin, so the second starts exactly where the first ends.
    EXPECT_EQ(frames[1].top(), frames[0].bottom());
    // The text that was given back on page 1 was laid out again, whole.
    EXPECT_GT(frames[0].height(), 0);
}

TEST(ReportPages, ASideBySideGroupOffersTheRestOfTheWidthBesideAConstrainingRegion)
{
    // The first part's width of 200 is a length and not a fraction, and it replaces the width of 1
    // that region() writes before it.
    const QByteArray group = "<region object_id=\"pair\">" + param("width", "1") + boolParam("layoutHorizontal")
                           + region("side", param("width", "200") + boolParam("constrainsHeight"))
                           + region("note", param("leftMargin", "6")) + "</region>";
    Report report(group);
    report.table("side", 3);
    QStringList lines;
    // Thirty lines against three rows, so that the text is sure to be taller than the table beside
    // it.
    for (int i = 0; i < 30; ++i)
        lines << QStringLiteral("Note line %1").arg(i);
    report.source->texts[QStringLiteral("note")] = lines.join(QLatin1Char('\n'));
    const auto result = report.layout();
    const auto pair = report.piecesOf(result, "pair");
    ASSERT_EQ(pair.size(), 1u);
    // Filled by region id at every depth, so the group's own frame is in it as well.
    std::map<QString, QRectF> frames;
    QVTReportPaginator::visitPiece(*pair[0].region, pair[0].piece, pair[0].frame.topLeft(),
                                   [&](const QVTReportObjectRegion &region, const std::shared_ptr<QVTReportLayoutInfo> &,
                                       const QRectF &frame, int) { frames[region.reportObjectId()] = frame; });
    const QRectF side = frames.at(QStringLiteral("side"));
    const QRectF note = frames.at(QStringLiteral("note"));
    EXPECT_EQ(side.width(), 200);
    EXPECT_EQ(note.left(), side.right() + 6);
    // The note asks for the full width but gets what is left: 540 - 200 - 6 = 334.
    EXPECT_EQ(note.width(), 540 - 200 - 6);
    EXPECT_EQ(note.top(), side.top());
    // Aimed at the table's height, the text may run on down the page.
    EXPECT_GT(note.height(), side.height());
    // The group is as high as its tallest part, here the note.
    EXPECT_EQ(pair[0].frame.height(), note.height());
}

TEST(ReportPages, RegionParamsLimitWhatIsOffered)
{
    // One region param at a time, with the limits it should put on a table that could fill the
    // page.
    struct Case
    {
        const char *name;
        QByteArray params;
        qreal maxBottomOffset; // how far below the page's content top the piece may end
        qreal width;
    };
    // 720 in the height column means that only the page limits the piece. 600 is cut to the page's
    // 540, and 0.5 gives 270, less the left margin of 10, which is 260.
    const Case cases[] = {
        {"max height", param("maxHeight", "100"), 100, 540},
        {"absolute width cut to the page", param("width", "600"), 720, 540},
        {"fraction of the width less margins", param("width", "0.5") + param("leftMargin", "10"), 720, 260},
    };
    for (const Case &c : cases) {
        Report report(region("table", c.params));
        report.table("table", 100);
        const auto result = report.layout();
        const auto table = report.piecesOf(result, "table");
        ASSERT_EQ(table.size(), 1u) << c.name;
        EXPECT_LE(table[0].frame.bottom() - pageTop(0), c.maxBottomOffset) << c.name;
        EXPECT_EQ(table[0].frame.width(), c.width) << c.name;
    }

    // remainingHeight: first offered the free height less it, so a table
    // after a short text leaves that much of the page.
    Report remaining(region("table", param("remainingHeight", "150")));
    remaining.table("table", 100);
    const auto result = remaining.layout();
    const auto table = remaining.piecesOf(result, "table");
    EXPECT_LE(table.at(0).frame.bottom(), pageTop(0) + 720 - 150);
    // A table ends after a whole row, so it seldom reaches the limit exactly. The 20 allows for
    // that, yet still fails a table that stops much too early.
    EXPECT_GT(table.at(0).frame.bottom(), pageTop(0) + 720 - 150 - 20);
}

TEST(ReportPages, ALayoutWithoutRegionsOrContentHasNoPages)
{
    Report empty(QByteArray{});
    EXPECT_EQ(empty.layout().pageCount, 0);
    // The source has neither a table nor a text under this id, so the region yields nothing. That
    // counts as empty, not as a failure, and the log stays empty.
    Report unknown(region("nobody_answers"));
    const auto result = unknown.layout();
    EXPECT_EQ(result.pageCount, 0);
    EXPECT_TRUE(result.log.isEmpty());
}

TEST(ReportPages, APDFHasOnePagePerPage)
{
    Report report(region("table", boolParam("repeatable")));
    // Enough rows for at least four pages, so that a writer that stops early or repeats a page
    // shows up in the count.
    report.table("table", 200);
    const auto result = report.layout();
    ASSERT_GE(result.pageCount, 4);
    // Removes the folder and the PDF in it when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    mirvo::Error error;
    // On success the return value is the number of pages written.
    EXPECT_EQ(qvtWriteReportPDF(path, report.geometry, result, report.coordinator.get(), &error), result.pageCount);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // The character after /Page is part of each pattern, because the PDF's page tree has the type
    // /Pages, which would otherwise be counted as a page.
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), result.pageCount);

    // The folder does not exist, so the file cannot be opened: the result is -1 and the error is
    // set.
    EXPECT_EQ(qvtWriteReportPDF(dir.filePath(QStringLiteral("missing/folder/r.pdf")), report.geometry, result,
                                report.coordinator.get(), &error),
              -1);
    EXPECT_TRUE(bool(error));
}

TEST(ReportPages, GeometryStacksPagesWithAGapAndRefusesAZeroScale)
{
    QVTMultiPageGeometry geometry = letter();
    // Two pages and two gaps above it put page 2 at 1594.
    EXPECT_EQ(geometry.pageRectForPageNumber(2), QRectF(0, 2 * (792 + 5), 612, 792));
    EXPECT_EQ(geometry.documentRectForPageNumber(1), QRectF(36, 797 + 36, 540, 720));
    // Gaps lie only between pages: three pages have two gaps, together 10, and a single page has
    // none.
    EXPECT_EQ(geometry.frameSizeForPageCount(3), QSizeF(612, 3 * 792 + 10));
    EXPECT_EQ(geometry.frameSizeForPageCount(1), QSizeF(612, 792));
    // A refused scale changes nothing, which is why the scale is still 1 by 1 below.
    EXPECT_FALSE(geometry.setScale(QSizeF(0, 0)));
    EXPECT_FALSE(geometry.setScale(QSizeF(std::nan(""), 1)));
    EXPECT_EQ(geometry.scale(), QSizeF(1, 1));
    EXPECT_TRUE(geometry.setScale(QSizeF(1.35, 1.35)));
    EXPECT_DOUBLE_EQ(geometry.pageSeparatorHeight(), 5 * 1.35);
    // At this scale page 0 ends at 1069.2 and the gap of 6.75 at 1075.95. A point 2 below the page
    // is therefore in the gap, and one 10 below it is on page 1.
    EXPECT_EQ(geometry.pageNumberForPoint(QPointF(10, 792 * 1.35 + 2), 3), -1); // in the gap
    EXPECT_EQ(geometry.pageNumberForPoint(QPointF(10, 792 * 1.35 + 10), 3), 1);
}

} // namespace
