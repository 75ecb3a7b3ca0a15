// The report table against fixture data sources: column widths, the rows
// that fit a size, break advice, pieces over pages, hits, drawing and the
// tab-separated copy.
#include "FixtureReportSources.h"

#include "QVTReportTableLayoutInfo.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

struct TableUnderTest
{
    explicit TableUnderTest(quint64 rows = 0, std::vector<double> widths = {100, 100, 100})
    {
        source.rows = rows;
        source.widths = std::move(widths);
        table.setReportStyle(std::make_shared<QVTReportStyle>());
        table.setDataSource(&source);
        table.invalidateLayout();
    }

    // The title, the header and `rows` rows, with the line below counted.
    qreal heightFor(quint64 rows, qreal width = 400)
    {
        return table.tableTitleHeightForWidth(width) + 20 + 20 * qreal(rows);
    }

    std::shared_ptr<QVTReportTableLayoutInfo> piece(QSizeF size)
    {
        return std::dynamic_pointer_cast<QVTReportTableLayoutInfo>(table.layoutInfoForSize(size, 0));
    }

    std::shared_ptr<QVTReportTableLayoutInfo> place(QSizeF size)
    {
        auto laidOut = piece(size);
        if (laidOut)
            table.placeLayoutInfo(*laidOut);
        return laidOut;
    }

    FixtureTable source;
    QVTReportTable table{QStringLiteral("payee_table")};
};

TEST(ReportTable, ColumnWidthsShareWhatTheFixedColumnsLeave)
{
    struct Case
    {
        const char *name;
        double width;
        std::vector<double> asked;
        std::optional<double> border;
        QList<double> expected;
    };
    const Case cases[] = {
        {"fixed and two halves", 400, {120, 0.5, 0.5}, 0.5, {120, 139, 140}},
        {"a lone share takes the rest", 300, {1}, 0.5, {299}},
        {"a width of exactly 1 is a share", 200, {1, 50.9}, 0, {150, 50}},
        {"unequal shares round cumulatively", 100, {0.1, 0.1, 0.1}, 0, {33, 33, 34}},
        {"shares summing to zero get nothing", 300, {100, 0, 0}, 0.5, {100, 0, 0}},
        {"negative and non-number shares get nothing", 300, {-0.5, std::nan(""), 0.5}, 0, {0, 0, 300}},
        {"no width left to share", 100, {150, 0.5}, 0, {150, 0}},
    };
    for (const Case &c : cases) {
        TableUnderTest fixture(0, c.asked);
        fixture.source.columnLine = c.border;
        EXPECT_EQ(fixture.table.columnWidthsForTableWidth(c.width), c.expected) << c.name;
    }
}

TEST(ReportTable, ColumnsTooNarrowForTheirValuesTakeWhatOthersLeaveBlank)
{
    // Three columns of 100: short names, long amounts, a short total. The
    // amounts need more than their 100 and the others need far less.
    const QString amount = QStringLiteral("$ 1,234,567,890.12 USD");
    TableUnderTest fixture(4, {100, 100, 100});
    fixture.source.value = [&amount](quint64 column, quint64 row) {
        return column == 1 ? amount : QStringLiteral("r%1").arg(row);
    };
    fixture.table.invalidateLayout();
    const auto piece = fixture.piece(QSizeF(300, 1000));
    ASSERT_TRUE(piece);
    const QList<double> &widths = piece->columnWidths();
    ASSERT_EQ(widths.size(), 3);
    // Measured here as the style draws a value: its font, one point each side.
    const auto value = QVTReportStyle().reportTableValueStringFromString(amount, QColor(), std::nullopt,
                                                                           QVTTextAlignment::Right);
    ASSERT_TRUE(value);
    const QFont font = value->formats.isEmpty() ? QFont() : value->formats.front().format.font();
    const double drawn = QFontMetricsF(font).horizontalAdvance(amount) + 2;
    ASSERT_GT(drawn, 100) << "the fixture must need more than its share";
    EXPECT_GE(widths[1], drawn);
    EXPECT_LT(widths[0], 100);
    EXPECT_LT(widths[2], 100);
    // The table keeps its width: the room came from the others.
    EXPECT_DOUBLE_EQ(widths[0] + widths[1] + widths[2], 300);

    // Where nobody has room to give, the widths stay as asked.
    TableUnderTest crowded(2, {100, 100, 100});
    crowded.source.value = [&amount](quint64, quint64) { return amount; };
    crowded.table.invalidateLayout();
    const auto tight = crowded.piece(QSizeF(300, 1000));
    ASSERT_TRUE(tight);
    EXPECT_EQ(tight->columnWidths(), (QList<double>{100, 100, 100}));
}

TEST(ReportTable, PieceWidthIsTheColumnsAndBorderRoundedUpButNeverWider)
{
    TableUnderTest fixture(3, {120, 0.5, 0.5});
    fixture.source.columnLine = 0.5;
    const auto piece = fixture.piece(QSizeF(400, 1000));
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->size().width(), 400);

    TableUnderTest narrow(3, {120, 60.5});
    const auto small = narrow.piece(QSizeF(400, 1000));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->size().width(), 181); // ceil(120 + 60 + 0.5)
}

TEST(ReportTable, RowsFitOnlyWithTitleHeaderAndARowAndTheLineBelow)
{
    TableUnderTest fixture(5);
    fixture.source.rowLine = 0;
    const qreal exact = fixture.heightFor(1, 301);
    EXPECT_EQ(fixture.table.numberOfRowsVisibleWithTableSize(QSizeF(301, exact - 0.5), true), 0u);
    EXPECT_EQ(fixture.table.numberOfRowsVisibleWithTableSize(QSizeF(301, exact), true), 1u);
    const auto piece = fixture.piece(QSizeF(400, exact));
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->size().height(), exact);

    // The same space with a line below the row: the table moves on.
    fixture.source.rowLine = 0.5;
    EXPECT_EQ(fixture.table.numberOfRowsVisibleWithTableSize(QSizeF(301, exact), true), 0u);
    EXPECT_FALSE(fixture.piece(QSizeF(400, exact)));
    // Without the break flag the line is not counted.
    EXPECT_EQ(fixture.table.numberOfRowsVisibleWithTableSize(QSizeF(301, exact), false), 1u);
    // Never more rows than remain.
    EXPECT_EQ(fixture.table.numberOfRowsVisibleWithTableSize(QSizeF(301, fixture.heightFor(50, 301)), true), 5u);
}

TEST(ReportTable, BreakAdviceIsTakenOnlyStrictlyInsideTheRowsOffered)
{
    struct Case
    {
        const char *name;
        std::function<quint64(quint64, quint64)> advice;
        quint64 expected;
    };
    // 100 rows; 10 fit, starting at row 0.
    const Case cases[] = {
        {"inside", [](quint64 first, quint64) { return first + 4; }, 4},
        {"zero", [](quint64, quint64) { return quint64(0); }, 0},
        {"the first row itself", [](quint64 first, quint64) { return first; }, 0},
        {"the first row plus the count", [](quint64 first, quint64 count) { return first + count; }, 0},
        {"the last row offered", [](quint64 first, quint64 count) { return first + count - 1; }, 9},
        {"not found", [](quint64, quint64) { return QVTReportNotFound; }, 0},
    };
    for (const Case &c : cases) {
        TableUnderTest fixture(100);
        fixture.source.rowLine = 0;
        fixture.source.breakAdvice = c.advice;
        EXPECT_EQ(fixture.table.numberOfRowsVisibleWithTableSize(QSizeF(300, fixture.heightFor(10, 300)), true),
                  c.expected)
            << c.name;
    }

    // The rest of the table fits: no advice is asked.
    TableUnderTest end(10);
    end.source.rowLine = 0;
    end.source.breakAdvice = [](quint64, quint64) { return quint64(0); };
    EXPECT_EQ(end.table.numberOfRowsVisibleWithTableSize(QSizeF(300, end.heightFor(10, 300)), true), 10u);
}

TEST(ReportTable, PiecesContinueFromPageToPageWithTheContinuedTitle)
{
    TableUnderTest fixture(25);
    fixture.source.rowLine = 0;
    const QSizeF page(300, fixture.heightFor(10, 300));

    // Pieces made and thrown away commit nothing.
    ASSERT_TRUE(fixture.piece(page));
    ASSERT_TRUE(fixture.piece(page));
    EXPECT_EQ(fixture.table.numRowsLaidout(), 0u);

    const auto first = fixture.place(page);
    const auto second = fixture.place(page);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->staringRow(), 0u);
    EXPECT_EQ(first->numRows(), 10u);
    EXPECT_EQ(first->title().titleString(), QStringLiteral("Payees"));
    EXPECT_EQ(second->staringRow(), 10u);
    EXPECT_EQ(second->title().titleString(), QStringLiteral("Payees (Continued)"));
    EXPECT_TRUE(fixture.table.hasUnlaydoutData());

    const auto third = fixture.place(page);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->numRows(), 5u);
    EXPECT_EQ(third->size().height(), fixture.heightFor(5, 300));
    EXPECT_FALSE(fixture.table.hasUnlaydoutData());
    // Placing a piece twice commits it once.
    fixture.table.placeLayoutInfo(*third);
    EXPECT_EQ(fixture.table.numRowsLaidout(), 25u);

    fixture.table.invalidateLayout();
    EXPECT_EQ(fixture.table.numRowsLaidout(), 0u);
    EXPECT_TRUE(fixture.table.hasUnlaydoutData());
    EXPECT_EQ(fixture.table.titlePrimitive().titleString(), QStringLiteral("Payees"));
}

TEST(ReportTable, ATableWithoutRowsIsOnePieceOfTitleAndHeader)
{
    TableUnderTest fixture(0);
    const auto piece = fixture.place(QSizeF(300, 500));
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->numRows(), 0u);
    EXPECT_EQ(piece->size().height(), fixture.heightFor(0, 300) + 0.5);
    EXPECT_FALSE(fixture.table.hasUnlaydoutData());
    EXPECT_EQ(fixture.table.tabularText(), QStringLiteral("H0\tH1\tH2\t\n"));
}

TEST(ReportTable, HitsOutsideTheColumnsAndRowsAreNotFound)
{
    TableUnderTest fixture(4, {100, 50});
    fixture.source.takesClicks = true;
    const auto piece = fixture.place(QSizeF(300, 1000));
    ASSERT_TRUE(piece);
    const qreal rowsTop = piece->title().titleSize().height() + 20;
    struct Case
    {
        QPointF point;
        QVTReportTableCellLocation expected;
    };
    const Case cases[] = {
        {{10, rowsTop + 5}, {0, 0}},
        {{100, rowsTop + 25}, {0, 1}}, // on the line between columns: the left one
        {{120, rowsTop + 65}, {1, 3}},
        {{150.5, rowsTop + 5}, QVTReportTableCellLocationNotFound}, // right of the last column
        {{280, rowsTop + 5}, QVTReportTableCellLocationNotFound},
        {{10, rowsTop}, QVTReportTableCellLocationNotFound},       // the header's bottom edge
        {{10, rowsTop + 80.5}, QVTReportTableCellLocationNotFound}, // below the last row
        {{-1, rowsTop + 5}, QVTReportTableCellLocationNotFound},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(fixture.table.cellForPoint(*piece, c.point), c.expected) << c.point.x() << "," << c.point.y();
    }
    fixture.source.columnsAsked.clear();
    for (const Case &c : cases) {
        const QVTReportTableCellLocation cell = fixture.table.cellForPoint(*piece, c.point);
        if (cell.column != QVTReportNotFound)
            fixture.table.didClickOnActiveColumn(cell.column, cell.row, nullptr);
    }
    EXPECT_EQ(fixture.source.columnsAsked, (std::set<quint64>{0, 1}));
}

// The frame of a range covers exactly the cells the hit test finds in it:
// every cell's centre inside the frame lies in the range, and every cell of
// the range (cut to the piece) has its centre inside.
TEST(ReportTable, TheFrameOfARangeCoversItsCellsCutToThePiece)
{
    TableUnderTest fixture(4, {100, 50, 70});
    const auto piece = fixture.place(QSizeF(300, 1000));
    ASSERT_TRUE(piece);
    const qreal rowsTop = piece->title().titleSize().height() + 20;
    const QList<double> &widths = piece->columnWidths();
    struct Case
    {
        QVTReportTableCellRange range;
        QVTReportTableCellRange cut; // what the frame covers; empty: no frame
    };
    const Case cases[] = {
        {QVTReportTableCellRangeMake(0, 0, 1, 1), QVTReportTableCellRangeMake(0, 0, 1, 1)},
        {QVTReportTableCellRangeMake(0, 1, 3, 1), QVTReportTableCellRangeMake(0, 1, 3, 1)},
        {QVTReportTableCellRangeMake(1, 2, 2, 2), QVTReportTableCellRangeMake(1, 2, 2, 2)},
        {QVTReportTableCellRangeMake(2, 3, 5, 9), QVTReportTableCellRangeMake(2, 3, 1, 1)}, // past the last row and column
        {QVTReportTableCellRangeMake(0, 4, 1, 1), QVTReportTableCellRangeEmpty},             // below the piece
        {QVTReportTableCellRangeMake(3, 0, 1, 1), QVTReportTableCellRangeEmpty},             // right of it
        {QVTReportTableCellRangeMake(0, 0, 0, 1), QVTReportTableCellRangeEmpty},             // no width
        {QVTReportTableCellRangeEmpty, QVTReportTableCellRangeEmpty},
    };
    for (const Case &c : cases) {
        const QRectF frame = fixture.table.frameOfRange(*piece, c.range);
        SCOPED_TRACE(testing::Message() << c.range.cellLocation.column << "," << c.range.cellLocation.row << " "
                                        << c.range.cellSpan.width << "x" << c.range.cellSpan.height);
        EXPECT_EQ(frame.isEmpty(), c.cut.cellSpan.width == 0);
        qreal left = 0;
        for (quint64 column = 0; column < 3; ++column) {
            for (quint64 row = 0; row < piece->numRows(); ++row) {
                const QPointF centre(left + widths[qsizetype(column)] / 2, rowsTop + 20 * qreal(row) + 10);
                ASSERT_EQ(fixture.table.cellForPoint(*piece, centre), (QVTReportTableCellLocation{column, row}));
                EXPECT_EQ(frame.contains(centre), QVTReportTableCellRangeContainsColumnRow(column, row, c.cut))
                    << "cell " << column << "," << row;
            }
            left += widths[qsizetype(column)];
        }
    }
}

TEST(ReportTable, ExtentsCoverAtLeastOneColumnAndStopAtTheLast)
{
    TableUnderTest fixture(2, {50, 50, 50, 50});
    fixture.source.answersExtents = true;
    fixture.source.extents = {{{0, 0}, 0}, {{0, 2}, 5}, {{1, 1}, 2}};
    fixture.source.answersHeaderExtents = true;
    fixture.source.headerExtents = {{0, 0}, {1, 9}};
    EXPECT_EQ(fixture.table.columnExtentOfColumn(0, 0), 1u);
    EXPECT_EQ(fixture.table.columnExtentOfColumn(2, 0), 2u);
    EXPECT_EQ(fixture.table.columnExtentOfHeaderColumn(0), 1u);
    EXPECT_EQ(fixture.table.columnExtentOfHeaderColumn(1), 3u);
    // A header extent of 0 steps on like a cell's; the copy ends.
    EXPECT_EQ(fixture.table.tabularText(), QStringLiteral("H0\tH1\t\t\t\n"
                                                          "r0c0\tr0c1\tr0c2\t\t\n"
                                                          "r1c0\tr1c1\t\tr1c3\t\n"));
}

TEST(ReportTable, CopyHoldsEveryRowOfTheTableWithLineBreaksQuoted)
{
    TableUnderTest fixture(30, {100, 100});
    fixture.source.rowLine = 0;
    fixture.source.value = [](quint64 column, quint64 row) {
        if (row == 29 && column == 1)
            return QStringLiteral("Rent\nMarch");
        return QStringLiteral("r%1c%2").arg(row).arg(column);
    };
    // Laying out the second page changes nothing of what is copied.
    const QSizeF page(300, fixture.heightFor(10, 300));
    fixture.place(page);
    fixture.place(page);
    const QString text = fixture.table.tabularText();
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 33); // the header, 30 rows, the quoted break, the end
    EXPECT_EQ(lines.front(), QStringLiteral("H0\tH1\t"));
    EXPECT_EQ(lines[1], QStringLiteral("r0c0\tr0c1\t"));
    EXPECT_TRUE(text.endsWith(QStringLiteral("r29c0\t\"Rent\nMarch\"\t\n")));

    fixture.source.ownText = QStringLiteral("own text");
    EXPECT_EQ(fixture.table.tabularText(), QStringLiteral("own text"));
}

TEST(ReportTable, DrawsBandsBackgroundsAndGridOfAPiece)
{
    TableUnderTest fixture(3, {100, 100});
    fixture.source.backgrounds[{1, 1}] = QColor(Qt::red);
    fixture.source.answersHeaderExtents = true;
    fixture.source.headerExtents = {{0, 0}}; // must not hang the header loop
    const auto piece = fixture.place(QSizeF(300, 1000));
    ASSERT_TRUE(piece);
    QImage image(piece->size().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    fixture.table.drawLayoutInfo(painter, *piece);
    painter.end();

    const QVTReportStyle style;
    const int titleHeight = int(piece->title().titleSize().height());
    const QColor header = style.reportTableColumnHeaderBackgroundColor();
    EXPECT_EQ(image.pixelColor(195, titleHeight + 3), header);
    // Row 1, column 1: its fill, away from its text at the right.
    EXPECT_EQ(image.pixelColor(110, titleHeight + 20 + 20 + 10), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(110, titleHeight + 20 + 10), QColor(Qt::red));
    // The right border closes the piece just right of the last column.
    ASSERT_EQ(image.width(), 201);
    const int y = titleHeight + 20 + 20 + 2;
    EXPECT_EQ(image.pixelColor(199, y), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(200, y), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(200, y), QColor(Qt::white));
}

} // namespace
