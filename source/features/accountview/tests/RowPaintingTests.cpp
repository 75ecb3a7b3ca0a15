// Rows painted into images: the ruling, the hatch, the tint and the tick
// cell, checked by their pixels (never by text, which depends on fonts),
// and a screenshot of a small register.
#include "RowsTestSupport.h"

#include "QVTRegisterGridLines.h"
#include "QVTRegisterImages.h"
#include "QVTTransactionTableHeaderView.h"
#include "QVTTransactionTableViewCell.h"
#include "QVTTransactionTableViewCheckboxCell.h"

#include "primary/QVTTransactionFileAttachment.h"

#include <QAbstractTableModel>
#include <QDir>
#include <QHeaderView>
#include <QPainter>
#include <QTableView>

namespace {

// The usual row: pixel columns 0 to 799 and pixel rows 0 to 47, so the line under the row is
// looked for at y = 47.
const QRectF kCell(0, 0, 800, 48);

// Most tests here paint a single row through painted() and look at chosen pixels. The last one
// puts the same cell class into a real table, with the tick cell and the header beside it.
class RowPaintingTest : public RowsTest
{
protected:
    void SetUp() override
    {
        RowsTest::SetUp();
        // The cell is built on the defaults of the base fixture, so RowsTest::SetUp() has to run
        // first.
        cell = std::make_unique<QVTTransactionTableViewCell>(*defaults);
        cell->setShowRunningBalance(true);
    }

    // The image reaches from 0 to the rectangle's right and bottom edges, so an offset rectangle
    // leaves a blank strip before it: QRectF(30, 0, 800, 48) gives an image 830 wide, with the row
    // starting at x = 30.
    QImage painted(const QVTLineItem *lineItem, bool selected = false, const QRectF &rect = kCell)
    {
        QImage image(int(rect.right()), int(rect.bottom()), QImage::Format_ARGB32_Premultiplied);
        // Starting from white lets a test read a white pixel as one where nothing visible was
        // painted.
        image.fill(Qt::white);
        QPainter painter(&image);
        cell->paintRow(&painter, rect, *lineItem, selected);
        return image;
    }

    // QRect's right() and bottom() are the last pixels inside it, hence the <= in both loops:
    // QRect(48, 0, 82, 24) covers x 48 to 129 and y 0 to 23. The area must lie inside the image.
    // The test is a plain function pointer, so a lambda passed here may not capture.
    static int countPixels(const QImage &image, const QRect &area, bool (*test)(QRgb))
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += test(image.pixel(x, y)) ? 1 : 0;
        return count;
    }

    std::unique_ptr<QVTTransactionTableViewCell> cell;
};

TEST_F(RowPaintingTest, StrokesLieOnTheirPixelColumnsAndRows)
{
    QVTLineItem *line = payment("-5", food);
    // Without a note there is no text in the memo field, which the last check expects to be white.
    line->transaction()->setNote(QString());
    const QImage image = painted(line);

    // The frames may have fractional edges. int(edge + 1.5) rounds the edge and goes one pixel
    // further: an edge at 24.0 gives int(25.5) = 25, the pixel just past it.
    QVTTransactionEditorLayoutHelper &helper = cell->layoutHelper();
    // The rule right of the picture runs the whole height; away from text.
    const int pictureRule = int(helper.imageFrame().right() + 1.5);
    EXPECT_TRUE(isGrey(image.pixel(pictureRule, 2), QVTRegisterGridLines::kLineWhite));
    EXPECT_TRUE(isGrey(image.pixel(pictureRule, 40), QVTRegisterGridLines::kLineWhite));
    EXPECT_EQ(image.pixel(pictureRule - 2, 2), qRgb(255, 255, 255)) << "one pixel wide";
    // Between the two lines, right of the memo.
    const int separator = int(helper.balanceFrame().bottom() + 1.5);
    EXPECT_TRUE(isGrey(image.pixel(int(helper.memoFrame().right()) + 10, separator), QVTRegisterGridLines::kLineWhite));
    // The darker line under the whole row, the picture column included.
    for (int x : {0, 20, 400, 799})
        EXPECT_TRUE(isGrey(image.pixel(x, 47), QVTRegisterGridLines::kBottomLineWhite)) << x;
    // The empty memo field of line 2 stays white.
    EXPECT_EQ(image.pixel(int(helper.memoFrame().center().x()), int(helper.memoFrame().center().y())),
              qRgb(255, 255, 255));
}

TEST_F(RowPaintingTest, TheHatchIsOrangeBehindAFutureDateOnly)
{
    QVTLineItem *future = payment("-5");
    // A whole day either side of now keeps the two dates on different calendar days from today,
    // whatever the hour the test runs.
    future->transaction()->setDate(QDateTime::currentDateTime().addDays(1));
    QVTLineItem *past = payment("-5");
    past->transaction()->setDate(QDateTime::currentDateTime().addDays(-1));

    // The hatch box of the date, less the text's middle.
    const QRect box(48, 0, 82, 24);
    // The box has 82 * 24 = 1968 pixels. Asking for more than 40 shows that there are stripes
    // without fixing their number or the smoothing of their edges.
    EXPECT_GT(countPixels(painted(future), box, isOrange), 40);
    EXPECT_EQ(countPixels(painted(past), box, isOrange), 0);
    // This area starts at x = 140, past the box's last column at 129, and stops at y = 46, above
    // the line under the row.
    EXPECT_EQ(countPixels(painted(future), QRect(140, 0, 600, 47), isOrange), 0) << "only the date's box";
}

TEST_F(RowPaintingTest, TheTintCoversTheUnselectedRowAtFifteenPercent)
{
    QVTLineItem *line = payment("-5", food);
    line->transaction()->setNote(QString());
    // The provider ignores its arguments and so offers the tint for the selected row too, which
    // makes the last check meaningful.
    cell->backgroundColorProvider = [](const QVTLineItem &, const QString &) { return QColor(0, 0, 255); };

    const QImage tinted = painted(line);
    const QPointF memo = cell->layoutHelper().memoFrame().center();
    const QRgb pixel = tinted.pixel(memo.toPoint());
    // Blue at 15 percent over white leaves red and green at 255 * 0.85 = 216.75, with 2 allowed
    // for rounding, while blue stays at 255.
    EXPECT_NEAR(qRed(pixel), 255 * 0.85, 2);
    EXPECT_NEAR(qGreen(pixel), 255 * 0.85, 2);
    EXPECT_EQ(qBlue(pixel), 255);
    // There is no table here to draw a highlight, so a selected row that leaves out its tint shows
    // the image's own white.
    EXPECT_EQ(painted(line, true).pixel(memo.toPoint()), qRgb(255, 255, 255)) << "selected: the selection shows";
}

TEST_F(RowPaintingTest, ThePaperclipLiesOnThePictureOfTheRowCell)
{
    QVTLineItem *line = payment("-5", food);
    line->transaction()->transactionFileAttachmentCreate(true)->setFileID(QStringLiteral("receipt.pdf"));
    // With the transaction icons off, the pixels counted below are not those of an icon.
    cell->layoutHelper().setShowTransactionIcons(false);
    const auto nonWhite = [](QRgb pixel) { return pixel != qRgb(255, 255, 255); };

    // Right of a 30-point tick column: the paperclip stays in the row cell.
    const QImage image = painted(line, false, QRectF(30, 0, 800, 48));
    const QImage paperclip = QVTRegisterImages::imageNamed(QStringLiteral("paperclip"));
    // A null image has height 0. The loop below would then count nothing and the failure would
    // point at the painting instead of the picture that was not found.
    ASSERT_FALSE(paperclip.isNull());
    int inside = 0;
    // The column examined is x = 30 + 12 - 9 + 5 = 38, eight pixels into a row cell that begins at
    // 30.
    for (int y = 0; y < paperclip.height(); ++y)
        inside += nonWhite(image.pixel(30 + 12 - 9 + 5, y)) ? 1 : 0;
    EXPECT_GT(inside, 5);
    // Stops at y = 45, so the two lowest pixel rows are left out of the check.
    for (int y = 0; y < 46; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_FALSE(nonWhite(image.pixel(x, y))) << "nothing in the tick column at " << x << "," << y;
}

TEST_F(RowPaintingTest, TheTickCellTakesTheFirstRowColourUnlessSelected)
{
    QVTTransactionTableViewCheckboxCell tick;
    QPalette palette;
    // The base colour is an unusual one, so finding it in the image shows that it came from the
    // palette passed in.
    palette.setColor(QPalette::Base, QColor(250, 240, 200));
    const QRectF rect(0, 0, 30, 48);
    // Paints one tick cell over a blue that differs from the palette's base. A pixel that is still
    // blue afterwards is one the cell left alone, as it must for the table's selection to show
    // through.
    const auto paint = [&](bool ticked, bool selected) {
        QImage image(30, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(10, 80, 200)); // the table's selection, or its own row colour
        QPainter painter(&image);
        tick.paintCell(&painter, rect, ticked, selected, palette);
        return image;
    };

    const QImage unselected = paint(false, false);
    EXPECT_EQ(unselected.pixel(2, 2), qRgb(250, 240, 200));
    const QImage selected = paint(false, true);
    EXPECT_EQ(selected.pixel(2, 2), qRgb(10, 80, 200));
    // Both states must have the lines. In a 30 by 48 cell the last pixel row is 47 and the last
    // column 29.
    for (const QImage &image : {unselected, selected}) {
        EXPECT_TRUE(isGrey(image.pixel(10, 47), QVTTransactionTableViewCheckboxCell::kLineWhite)) << "bottom line";
        EXPECT_TRUE(isGrey(image.pixel(29, 10), QVTTransactionTableViewCheckboxCell::kLineWhite)) << "right line";
    }

    // Ticked shows the green tick inside the box, unticked none.
    const QRect box = QVTTransactionTableViewCheckboxCell::boxRect(rect).toRect();
    // Green has to lead both other channels by more than 40, so white and greys fail, and so does
    // the base colour: its green of 240 does not exceed 250 + 40.
    const auto green = [](QRgb p) { return qGreen(p) > 120 && qGreen(p) > qRed(p) + 40 && qGreen(p) > qBlue(p) + 40; };
    EXPECT_GT(countPixels(paint(true, false), box, green), 5);
    EXPECT_EQ(countPixels(paint(false, false), box, green), 0);
}

// The register's model as the table controller would give it: the line
// items in column 1, ticks in column 0.
class LineItemsModel : public QAbstractTableModel
{
public:
    // Keeps the pointers but does not own the line items, which have to outlive the model.
    explicit LineItemsModel(QList<QVTLineItem *> lineItems)
        : m_lineItems(std::move(lineItems))
    {
    }
    // A valid parent has no rows, as Qt expects of a flat table; otherwise each row would seem to
    // have children.
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : int(m_lineItems.size()); }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 2; }
    // The column is not looked at: each delegate asks for its own role, and the role alone picks
    // the answer. Other roles get an invalid QVariant.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == QVTTransactionTableViewCell::LineItemRole)
            return QVariant::fromValue(m_lineItems.at(index.row()));
        // Even rows are ticked, so of the six rows in the screenshot 0, 2 and 4 have a tick.
        if (role == QVTTransactionTableViewCheckboxCell::TickedRole)
            return index.row() % 2 == 0;
        return QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return section == 0 ? QString() : QStringLiteral("Transactions");
        return QVariant();
    }

private:
    QList<QVTLineItem *> m_lineItems;
};

TEST_F(RowPaintingTest, ScreenshotOfASmallRegister)
{
    QVTLineItem *future = payment("-42.17", food, QStringLiteral("Corner Market"));
    future->transaction()->setDate(QDateTime::currentDateTime().addDays(2));
    future->transaction()->transactionFileAttachmentCreate(true)->setFileID(QStringLiteral("receipt.pdf"));
    QVTLineItem *salary = payment("2150.00", category(QStringLiteral("Salary")), QStringLiteral("Payroll"));
    salary->setCleared(true);
    // The order matters to the checks below: index 0 is the row tinted by its title, and index 3,
    // the foreign payment, is the one selected.
    const QList<QVTLineItem *> rows = {future, salary, split(), foreignPayment(), trade("Buy"), trade("Dividend")};

    // Declared before the table, so the table is destroyed first and never refers to a model that
    // is gone.
    LineItemsModel model(rows);
    QTableView table;
    table.setHorizontalHeader(new QVTTransactionTableHeaderView(&table));
    // The cast holds because the header was installed on the line before.
    auto *header = static_cast<QVTTransactionTableHeaderView *>(table.horizontalHeader());
    table.setModel(&model);
    // A view does not take ownership of its delegates, so both are given the table as their
    // parent.
    table.setItemDelegateForColumn(0, new QVTTransactionTableViewCheckboxCell(&table));
    auto *rowCell = new QVTTransactionTableViewCell(*defaults, &table);
    rowCell->setShowRunningBalance(true);
    // Only the row with this title gets a colour; the others get an invalid QColor.
    rowCell->backgroundColorProvider = [this](const QVTLineItem &lineItem, const QString &) {
        return lineItem.transaction()->title() == QLatin1String("Corner Market") ? QColor(40, 160, 60) : QColor();
    };
    table.setItemDelegateForColumn(1, rowCell);
    table.verticalHeader()->hide();
    // Fixed sections of 48 keep row n at header height + 48 * n, which the pixel positions below
    // depend on.
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.verticalHeader()->setDefaultSectionSize(48);
    table.setShowGrid(false);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.setColumnWidth(0, 30);
    table.setColumnWidth(1, 820);
    // Room for both columns and all the rows with two pixels to spare: 852 wide and, with a header
    // hint of 33, 33 + 48 * 6 + 2 = 323 high.
    table.resize(30 + 820 + 2, int(header->sizeHint().height() + 48 * rows.size() + 2));

    // The header cell gets a layout helper from rowHelper(), shared through the pointer.
    auto helper = std::make_shared<QVTTransactionEditorLayoutHelper>(rowHelper());
    header->headerCell().setLayoutHelper(helper);
    header->headerCell().setSortField(2);
    header->headerCell().setSortAscending(true);
    table.selectRow(3);
    table.show();

    const QImage shot = table.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(header->height(), 33);
    // Row 1 is tinted green, row 4 (the selection) shows the highlight,
    // right of their payees.
    const int top = header->height();
    // x = 560 is in the row column and y is 12 pixels into the first row. Only green against red
    // is compared, as the exact shade depends on the row colour beneath the tint.
    const QRgb tinted = shot.pixel(30 + 530, top + 12);
    EXPECT_GT(qGreen(tinted), qRed(tinted));
    const QRgb highlight = table.palette().color(QPalette::Highlight).rgb();
    // With a header of 33 this is y = 33 + 144 + 12 = 189, inside the row with index 3.
    EXPECT_EQ(shot.pixel(30 + 530, top + 3 * 48 + 12), highlight);
    EXPECT_EQ(shot.pixel(3, top + 3 * 48 + 3), highlight) << "the tick cell too";

    const QString folder = QString::fromUtf8(MIRVO_SCREENSHOT_DIR);
    // mkpath() also returns true when the folder already exists, so repeated runs pass and replace
    // the earlier picture.
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/register-rows.png")));
}

} // namespace
