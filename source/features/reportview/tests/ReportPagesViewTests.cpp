// The paged report view offscreen: pages of a title and a long table, one
// pass for many requests, the loading badge until the data is there, the
// table's hover, clicks and copy, its rows by keys, and printing through
// QPrinter to PDF.
#include "FixtureReportSources.h"
#include "UiKitTestSupport.h"

#include "QVTReportMultiPageView.h"
#include "QVTReportTableLayoutInfo.h"
#include "QVTReportTableView.h"

#include <QApplication>
#include <QClipboard>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Two full-width regions, one above the other. Their object ids are the keys under which the
// fixture source stores its title text and its table, so a change here must be made there as well.
const QByteArray kLayout = "<report_layout>"
                           "<region object_id=\"title\"><param name=\"width\" number=\"1\"/></region>"
                           "<region object_id=\"payees\"><param name=\"width\" number=\"1\"/>"
                           "<param name=\"repeatable\" bool=\"yes\"/><param name=\"topMargin\" number=\"10\"/></region>"
                           "</report_layout>";

// A complete paged report for one test: source, table, coordinator and view, wired together but
// not laid out until show is called or the test hands the view its coordinator.
struct PagedReport
{
    // The default 45 rows come to two pages. Passing false for loaded leaves the source not ready,
    // so that a test can finish the loading itself.
    explicit PagedReport(quint64 rows = 45, bool loaded = true) : source(std::make_shared<FixtureReport>())
    {
        source->ready = loaded;
        source->texts[QStringLiteral("title")] = QStringLiteral("Payee Report");
        table = std::make_shared<FixtureTable>();
        table->title = QStringLiteral("Payees");
        table->rows = rows;
        table->widths = {200, 0.5, 0.5};
        table->takesClicks = true;
        // Makes cell texts that tell their place: column 0 of row 4 reads "Payee 4" and column 2
        // of the same row "42.00".
        table->value = [](quint64 column, quint64 row) {
            return column == 0 ? QStringLiteral("Payee %1").arg(row) : QStringLiteral("%1.00").arg(row * 10 + column);
        };
        source->tables[QStringLiteral("payees")] = table;
        coordinator = coordinatorWithLayout(kLayout, source);
        // Letter paper is 612 by 792 points, and margins of 72 leave 468 by 648 for the content.
        // The positions in the tests below are worked out from these numbers.
        view.setPrintInfo(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(72, 72, 72, 72),
                                      QPageLayout::Point));
    }

    // The layout is put off to the event loop, so the events are run here; without that the pages
    // would not be there when the test goes on.
    void show()
    {
        view.setReportCoordinator(coordinator.get());
        view.show();
        QCoreApplication::processEvents();
    }

    // Sorts the pieces by their first table row, since the order of child widgets is no promise of
    // page order. Index 0 is then the piece that starts the table.
    std::vector<QVTReportTableView *> tableViews() const
    {
        auto found = view.findChildren<QVTReportTableView *>();
        std::vector<QVTReportTableView *> views(found.begin(), found.end());
        std::sort(views.begin(), views.end(),
                  [](const auto *a, const auto *b) { return a->staringRow() < b->staringRow(); });
        return views;
    }

    std::shared_ptr<FixtureReport> source;
    std::shared_ptr<FixtureTable> table;
    std::unique_ptr<QVTReportCoordinator> coordinator;
    // Declared last so that it is destroyed first: the view is given a plain pointer to the
    // coordinator, which must outlive it.
    QVTReportMultiPageView view;
};

TEST(ReportPagesView, ATableOverTwoPagesRepeatsItsTitleAndHeader)
{
    PagedReport report;
    report.show();
    ASSERT_EQ(report.view.numberOfPages(), 2);
    // Two pages of 792 with a gap of 5 between them, 1589 in all.
    EXPECT_EQ(report.view.size(), QSize(612, 2 * 792 + 5));

    const auto tables = report.tableViews();
    ASSERT_EQ(tables.size(), 2u);
    // The second piece takes up at the row where the first stopped, and together they hold the 45
    // rows with none lost or shown twice.
    EXPECT_EQ(tables[1]->staringRow(), tables[0]->numRows());
    EXPECT_EQ(tables[0]->numRows() + tables[1]->numRows(), 45u);
    EXPECT_EQ(tables[1]->layoutInfo()->title().titleString(), QStringLiteral("Payees (Continued)"));
    // Page 2 starts at 797, after page 1 and the gap, and its content 72 below that, at 869.
    EXPECT_EQ(tables[1]->geometry().top(), 792 + 5 + 72);

    const QImage shot = report.view.grab().toImage();
    saveScreenshot(shot, QStringLiteral("report-table"));
    // The header band drawn again on page 2, under the continued title.
    const QVTReportStyle style;
    const int headerY = tables[1]->geometry().top() + int(tables[1]->layoutInfo()->title().titleSize().height()) + 2;
    EXPECT_EQ(shot.pixelColor(100, headerY).rgb(), style.reportTableColumnHeaderBackgroundColor().rgb());
    // The gap between the pages is not paper.
    EXPECT_NE(shot.pixelColor(300, 794).rgb(), QColor(Qt::white).rgb());
    // The default footer's ink sits below page 1's content area.
    int ink = 0;
    // The bottom margin of page 1 starts at 720. The strip from 740 to 773 stays clear of the
    // table above and of the paper's edge below.
    for (int y = 792 - 72 + 20; y < 792 - 18; ++y) {
        for (int x = 72; x < 540; ++x)
            ink += qGray(shot.pixel(x, y)) < 160;
    }
    EXPECT_GT(ink, 20);
}

TEST(ReportPagesView, ManyRequestsInOnePassMakeOneLayout)
{
    PagedReport report;
    // The spy is attached before the coordinator is set, so that it would count a pass made right
    // then.
    QSignalSpy passes(&report.view, &QVTReportMultiPageView::layoutDidFinish);
    report.view.setReportCoordinator(report.coordinator.get());
    // None of these requests may lay out at once. They all fall before the event loop runs, so a
    // single pass answers them together with the one for the new coordinator.
    for (int i = 0; i < 10; ++i)
        report.coordinator->reportChanged();
    report.view.setNeedsLayout();
    QCoreApplication::processEvents();
    EXPECT_EQ(passes.count(), 1);
    EXPECT_EQ(report.view.numberOfPages(), 2);
}

TEST(ReportPagesView, ShowsTheBadgeWhileLoadingAndLaysOutOnceWhenDone)
{
    PagedReport report(45, false);
    QSignalSpy passes(&report.view, &QVTReportMultiPageView::layoutDidFinish);
    report.show();
    EXPECT_TRUE(report.coordinator->loadingData());
    // Runs the event loop for a quarter of a second, time enough for a layout that did not wait
    // for the data to show up in the count.
    QTest::qWait(250);
    EXPECT_TRUE(report.view.needsLayout());
    EXPECT_EQ(passes.count(), 0);
    const QImage loading = report.view.grab().toImage();
    // The badge's light fill at the content area's corner region.
    EXPECT_EQ(loading.pixelColor(100, 120).rgb(), QColor::fromRgbF(0.9, 0.9, 0.9).rgb());

    report.source->finishLoading();
    // Waits for the signal itself, so the pass must come from the event loop after finishLoading
    // has returned. A pass made inside that call would already be over and the wait would time
    // out.
    EXPECT_TRUE(passes.wait(1000));
    // Keeps the loop running a little longer to catch a second pass, which the count below would
    // show.
    QTest::qWait(150);
    EXPECT_EQ(passes.count(), 1);
    EXPECT_FALSE(report.view.needsLayout());
    EXPECT_EQ(report.view.numberOfPages(), 2);
    EXPECT_NE(report.view.grab().toImage().pixelColor(100, 120).rgb(), QColor::fromRgbF(0.9, 0.9, 0.9).rgb());
    EXPECT_EQ(report.tableViews().size(), 2u);
}

TEST(ReportPagesView, ActiveCellsUnderlineAndClickThroughWithTheirTableRow)
{
    PagedReport report;
    report.show();
    const auto tables = report.tableViews();
    ASSERT_EQ(tables.size(), 2u);
    QVTReportTableView *second = tables[1];
    // The rows begin below the title and a column header 20 high, and each row is 20 high as well.
    const qreal rowsTop = second->layoutInfo()->title().titleSize().height() + 20;
    // The middle of the third row: two rows of 20 and half of the next, 50 below the first row's
    // top.
    const QPoint onRowTwo(50, int(rowsTop + 2 * 20 + 10));
    QTest::mouseMove(second, onRowTwo);
    // The lit range counts rows from the start of the piece, while the source is told the row of
    // the whole table, so the click below must arrive with the piece's first row added.
    EXPECT_EQ(second->activeRange(), QVTReportTableCellRangeMake(0, 2, 1, 1));
    EXPECT_EQ(second->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(second, Qt::LeftButton, {}, onRowTwo);
    ASSERT_EQ(report.table->clicks.size(), 1u);
    EXPECT_EQ(report.table->clicks[0], (std::pair<quint64, quint64>{0, second->staringRow() + 2}));

    // Right of the last column: nothing is lit, nothing reaches the source.
    report.table->columnsAsked.clear();
    // Lies two pixels outside the widget, while the first move goes to its last pixel column. Both
    // sides of the edge are tried.
    const QPoint pastTheEnd(second->width() - 1 + 3, int(rowsTop + 10));
    QTest::mouseMove(second, QPoint(second->width() - 1, int(rowsTop + 10)));
    QTest::mouseMove(second, pastTheEnd);
    QTest::mouseClick(second, Qt::LeftButton, {}, pastTheEnd);
    EXPECT_EQ(report.table->clicks.size(), 1u);
    // The last entry is the highest column asked for. The table has columns 0 to 2, so 3 or more
    // would be a column that does not exist.
    EXPECT_TRUE(report.table->columnsAsked.empty() || *report.table->columnsAsked.rbegin() < 3);

    // Copying from the second piece takes the whole table, starting at row 0 under the headers.
    // One header line and 45 rows make 46 line ends, and each cell is followed by a tab, the last
    // one too.
    second->copy();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(QStringLiteral("H0\tH1\tH2\t\nPayee 0\t")));
    EXPECT_EQ(copied.count(QLatin1Char('\n')), 46);
}

TEST(ReportPagesView, AnActiveRangeFromThePreviousPageLightsTheNextPieceFromItsFirstRow)
{
    PagedReport report;
    report.show();
    const auto tables = report.tableViews();
    ASSERT_EQ(tables.size(), 2u);
    const quint64 split = tables[1]->staringRow();
    // A block of rows around the page break lights up together.
    report.table->activeRange = [split](const QVTReportTableCellRange &proposed) {
        const quint64 row = proposed.cellLocation.row;
        // True for the five rows from split - 2 to split + 2. The 2 is added to the row rather
        // than taken from split because the numbers are unsigned.
        if (row + 2 >= split && row < split + 3)
            return QVTReportTableCellRangeMake(0, split - 2, 3, 5);
        return QVTReportTableCellRangeEmpty;
    };
    // Row 1 of the second piece is table row split + 1, inside the block. The block's two rows
    // before the break are cut off, which leaves three rows from the piece's row 0.
    EXPECT_EQ(tables[1]->activeCellRangeForProposedRange(QVTReportTableCellRangeMake(1, 1, 1, 1)),
              QVTReportTableCellRangeMake(0, 0, 3, 3));
    // The first piece starts at table row 0, so its range needs no shift. It keeps all five rows,
    // although the last three lie beyond its own end.
    EXPECT_EQ(tables[0]->activeCellRangeForProposedRange(QVTReportTableCellRangeMake(0, split - 1, 1, 1)),
              QVTReportTableCellRangeMake(0, split - 2, 3, 5));
    // Row 5 of this piece is table row split + 5, past the block, so the empty range must come
    // through as empty and not shifted.
    EXPECT_EQ(tables[1]->activeCellRangeForProposedRange(QVTReportTableCellRangeMake(0, 5, 1, 1)),
              QVTReportTableCellRangeEmpty);
}

// A table whose rows light up two by two (as a transaction's two rows do),
// with dead rows and a column that opens on its own, walked by keys over
// both its pieces: each Down lands on the next pair, once, across the page
// break too; Right and Left go to the single column and back; Return clicks
// the row and column the keys are on; Up walks the same stops back.
TEST(ReportPagesView, TheKeysWalkTheActiveRowsOverThePagesAndReturnClicksThem)
{
    // An odd number of rows, so the last pair has just row 60 in it.
    PagedReport report(61);
    // Rows 3, 10, 17 and so on are dead. They lie seven apart, so no pair loses both of its rows.
    const auto dead = [](quint64 row) { return row % 7 == 3; };
    report.table->activeRange = [dead](const QVTReportTableCellRange &proposed) {
        const quint64 row = proposed.cellLocation.row;
        if (dead(row))
            return QVTReportTableCellRangeEmpty;
        if (proposed.cellLocation.column == 2)
            return QVTReportTableCellRangeMake(2, row, 1, 1);
        // Rounds down to the even row of the pair: row 5 gives a range of two rows from row 4.
        return QVTReportTableCellRangeMake(0, row - row % 2, 3, 2);
    };
    report.show();
    const auto tables = report.tableViews();
    ASSERT_GE(tables.size(), 3u);
    // A pair split by a page break, so that the walk crosses one.
    ASSERT_TRUE(tables[1]->staringRow() % 2 == 1 || tables[2]->staringRow() % 2 == 1);
    EXPECT_TRUE(tables[0]->focusPolicy() & Qt::TabFocus) << "Tab reaches the table's first piece";
    EXPECT_FALSE(tables[1]->focusPolicy() & Qt::TabFocus) << "and the keys go on into the next one";

    // Every pair of rows is one stop, at its first live row.
    std::vector<quint64> stops;
    // Pair 5 is rows 10 and 11, and as row 10 is dead its stop is 11. Pair 1 keeps row 2, since
    // just its second row is dead. The 61 rows give 31 stops, ending at 60.
    for (quint64 pair = 0; 2 * pair < 61; ++pair)
        stops.push_back(dead(2 * pair) ? 2 * pair + 1 : 2 * pair);
    // Gives the table row the keys are on by adding the focused piece's first row to its local
    // one, so positions can be compared across pieces. It is empty when no piece has both focus
    // and a key cell.
    const auto at = [&]() -> std::optional<quint64> {
        for (QVTReportTableView *piece : tables)
            if (piece->hasFocus() && piece->keyCell())
                return piece->staringRow() + piece->keyCell()->row;
        return std::nullopt;
    };
    tables[0]->activateWindow();
    // Taking focus by Tab must already put the keys on the first stop, because the walk is started
    // from it below. The 999 stands for no position and matches no stop.
    tables[0]->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tables[0]->hasFocus());
    std::vector<quint64> walked{at().value_or(999)};
    // Presses Down 32 times where 30 moves are enough, to show that the keys stay on the last
    // stop. A press that does not move adds nothing to the list.
    for (std::size_t step = 1; step < stops.size() + 2; ++step) {
        // Sent to whichever widget has focus at the time, since the focus passes from piece to
        // piece during the walk.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        if (at() && *at() != walked.back())
            walked.push_back(*at());
    }
    EXPECT_EQ(walked, stops) << "pieces from rows 0, " << tables[1]->staringRow() << ", " << tables[2]->staringRow();

    // Right to the column that opens alone, Left back to the pair; Return.
    report.table->clicks.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    auto *piece = qobject_cast<QVTReportTableView *>(QApplication::focusWidget());
    ASSERT_TRUE(piece && piece->keyCell());
    EXPECT_EQ(piece->keyCell()->column, 2u);
    EXPECT_EQ(piece->keyRange(), QVTReportTableCellRangeMake(2, piece->keyCell()->row, 1, 1));
    QTest::keyClick(piece, Qt::Key_Return);
    ASSERT_EQ(report.table->clicks.size(), 1u);
    EXPECT_EQ(report.table->clicks[0], (std::pair<quint64, quint64>{2, stops.back()}));
    QTest::keyClick(piece, Qt::Key_Left);
    // The pair's first row in the whole table, less the piece's first row, gives the local row
    // that keyRange counts in.
    const quint64 pairStart = stops.back() - stops.back() % 2 - piece->staringRow();
    EXPECT_EQ(piece->keyRange(), QVTReportTableCellRangeMake(0, pairStart, 3, 2));
    QTest::keyClick(piece, Qt::Key_Return);
    ASSERT_EQ(report.table->clicks.size(), 2u);
    // Back on the pair the click may name column 0 or 1, but not 2, which opens on its own.
    EXPECT_LT(report.table->clicks[1].first, 2u);
    EXPECT_EQ(report.table->clicks[1].second, stops.back());

    // Up walks the same pairs back to the first, each once.
    std::vector<quint64> pairs;
    for (const quint64 stop : stops)
        pairs.push_back(stop / 2);
    // Counted in pairs, because Up may come to rest on either row of a pair while Down stops at
    // the first live one.
    std::vector<quint64> back{at().value_or(999) / 2};
    for (std::size_t step = 1; step < stops.size() + 2; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        if (at() && *at() / 2 != back.back())
            back.push_back(*at() / 2);
    }
    // The walk was recorded from the end to the start, so it is turned round before the
    // comparison.
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, pairs);
}

TEST(ReportPagesView, PrintsOnePDFPagePerPage)
{
    PagedReport report(120);
    report.view.setReportCoordinator(report.coordinator.get());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    mirvo::Error error;
    // The view is not shown and no events are run first, so printing has to carry out the pending
    // layout itself. The page count is read after it for that reason.
    ASSERT_TRUE(report.view.printToDevice(printer, &error));
    const qsizetype pages = report.view.numberOfPages();
    ASSERT_GE(pages, 3);

    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    // Also false when the program cannot be started, so a machine without it fails here with the
    // message rather than at the parsing.
    ASSERT_TRUE(pdfinfo.waitForFinished(10000)) << "pdfinfo (poppler-utils) is needed";
    const QString info = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    ASSERT_TRUE(match.hasMatch()) << info.toStdString();
    EXPECT_EQ(match.captured(1).toInt(), pages);
    // The page size in points must be that of the print info, whatever resolution the printer
    // works at.
    EXPECT_TRUE(info.contains(QStringLiteral("612 x 792"))) << info.toStdString();
}

TEST(ReportPagesView, AZoomKeepsThePaperSizeAndShowsTheContentSmaller)
{
    PagedReport unscaled;
    unscaled.show();
    PagedReport zoomed;
    zoomed.view.setScale(QSizeF(1.35, 1.35));
    // A zero or NaN scale must be ignored and leave 1.35 in place, since a layout cannot divide
    // the page by it.
    zoomed.view.setScale(QSizeF(0, 0));
    zoomed.view.setScale(QSizeF(std::nan(""), 1));
    EXPECT_EQ(zoomed.view.scale(), QSizeF(1.35, 1.35));
    zoomed.show();
    EXPECT_EQ(zoomed.view.width(), 612);
    ASSERT_FALSE(zoomed.tableViews().empty());
    ASSERT_FALSE(unscaled.tableViews().empty());
    // More rows fit a page, and the piece spans the same part of the paper.
    EXPECT_GT(zoomed.tableViews()[0]->numRows(), unscaled.tableViews()[0]->numRows());
    // The paper's width less both margins, 468, is the same as without a zoom.
    EXPECT_EQ(zoomed.tableViews()[0]->width(), 612 - 2 * 72);
}

} // namespace
