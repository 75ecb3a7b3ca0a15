// Register rows whose pictures are attached PDFs, made on the picture
// cache's workers: the row paints without its picture, and just that row
// is painted again when the picture is there.
#include "RowsTestSupport.h"

#include "QVTImageCache.h"
#include "QVTTransactionTableModel.h"
#include "QVTTransactionTableView.h"
#include "QVTTransactionTableViewCell.h"
#include "QVTTransactionTableViewController.h"

#include "primary/QVTTransactionFileAttachment.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The areas a widget was asked to paint.
class PaintRecorder : public QObject
{
public:
    // As an event filter it sees each event before the widget does. It is not owned by the widget;
    // a recorder on the stack stops listening when it is destroyed.
    explicit PaintRecorder(QWidget *widget) { widget->installEventFilter(this); }
    QList<QRect> rects;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            rects.append(static_cast<QPaintEvent *>(event)->rect());
        // False passes the event on, so the widget still paints as usual while its areas are
        // noted.
        return false;
    }
};

// Attaching a PDF and writing its file are separate steps here, so each test decides from which
// moment a picture can be made at all.
class RegisterThumbnailTest : public RowsTest
{
protected:
    void SetUp() override
    {
        RowsTest::SetUp();
        // Six rows without a picture stand beside the receipt, so a repaint that covers more than
        // the receipt's row shows up.
        for (int i = 0; i < 6; ++i)
            payment("-12.50", food, QStringLiteral("Payee %1").arg(i));
        receipt = payment("-42.17", food, QStringLiteral("Corner Market"));
        receiptURL = attach(receipt, QStringLiteral("receipt.pdf"));
    }

    // The transaction's attachment, shown as its picture; its file is
    // written apart.
    QString attach(QVTLineItem *lineItem, const QString &name)
    {
        QVTTransactionFileAttachment *attachment = lineItem->transaction()->transactionFileAttachmentCreate(true);
        attachment->setFileID(name);
        attachment->setUseAsDisplayImage(true);
        // The path is where the package keeps a file of this name among the attachments. Nothing
        // is written there yet; the caller hands the path to writePdf when it wants the file to
        // exist.
        return package->packageURLForFileName(name, QString::fromLatin1(kQVTTransactionAttachmentsGroup), true);
    }

    // A PDF whose first page is of one colour.
    static void writePdf(const QString &path, QColor colour)
    {
        // The painter is declared after the writer and so is destroyed first, which ends the
        // document while the writer still exists. The file is complete on return.
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        // The painter's origin is already the corner inside the page margins, so just the size of
        // the paint rectangle is used. The margins stay white and the middle of the page has the
        // colour.
        painter.fillRect(QRect(QPoint(0, 0), writer.pageLayout().paintRectPixels(writer.resolution()).size()), colour);
    }

    // Asks by the cell's own picture size, to reach the cache the rows draw from. It is a shared
    // object, so the tests pick out their own URL among its signals.
    static QVTImageCache &rowPictures()
    {
        return QVTImageCache::cacheForImageSize(QVTTransactionTableViewCell::pictureSize());
    }

    QVTLineItem *receipt = nullptr;
    QString receiptURL;
};

} // namespace

TEST_F(RegisterThumbnailTest, ARowPaintedBeforeItsPictureIsMadeIsPaintedAgainAlone)
{
    QVTTransactionTableViewController table;
    table.setPrimaryAccount(checking);
    table.setVisibleLineItems(checking->orderedLineItems());
    QWidget window;
    window.resize(820, 420);
    table.view()->setParent(&window);
    table.view()->setGeometry(window.rect());
    QVTTransactionTableView *view = table.lineItemTableView();
    // The window's first paints are over before the file is there.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    const int row = table.tableRowForLineItem(receipt);
    ASSERT_GE(row, 0);
    const QRect rowRect = view->visualRect(view->model()->index(row, QVTTransactionTableModel::LineItemColumn));
    // The row has to lie wholly in the viewport, or its paint area would be clipped and could not
    // equal rowRect below.
    ASSERT_TRUE(view->viewport()->rect().contains(rowRect));

    writePdf(receiptURL, QColor(0, 160, 0));
    PaintRecorder paints(view->viewport());
    // -1 means not arrived yet, which a count of zero paints could not express.
    qsizetype paintsBeforeArrival = -1;
    // Notes how many paints had happened when the picture came. With one paint before it, the
    // value is 1 and the loop below starts at index 1, the first paint after the arrival.
    QObject::connect(&rowPictures(), &QVTImageCache::imageArrived, &window, [&](const QString &url) {
        if (url == receiptURL)
            paintsBeforeArrival = paints.rects.size();
    });
    // repaint() paints at once, unlike update(), so exactly one area is recorded by the next line.
    view->viewport()->repaint();
    ASSERT_EQ(paints.rects.size(), 1);
    EXPECT_EQ(rowPictures().pendingCount(), 1) << "the row painted without its picture";

    // The picture arrives; that row, and only it, is painted again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return paintsBeforeArrival >= 0 && paints.rects.size() > paintsBeforeArrival; },
                                10000));
    for (qsizetype i = paintsBeforeArrival; i < paints.rects.size(); ++i)
        EXPECT_EQ(paints.rects.at(i), rowRect);

    // Grabbing paints the viewport again, so it has to come after the recorded areas have been
    // compared.
    const QImage shot = view->viewport()->grab().toImage();
    const QRectF pictureRect = table.lineItemCell()->rowPlan(rowRect, *receipt, false).pictureRect;
    const QColor middle = shot.pixelColor(pictureRect.center().toPoint());
    // The page is (0, 160, 0). White paper would fail the red limit, and the slack allows for
    // scaling.
    EXPECT_GT(middle.green(), 120);
    EXPECT_LT(middle.red(), 60) << "the page's green";
}

TEST_F(RegisterThumbnailTest, TheTableMayGoWhileItsPictureIsMade)
{
    const QString url = attach(payment("-9.99", food), QStringLiteral("scan.pdf"));
    writePdf(url, QColor(200, 30, 30));
    // The spy is in place before the table asks for the picture, so the arrival cannot be missed.
    QSignalSpy arrivals(&rowPictures(), &QVTImageCache::imageArrived);
    {
        auto table = std::make_unique<QVTTransactionTableViewController>();
        table->setPrimaryAccount(checking);
        table->setVisibleLineItems(checking->orderedLineItems());
        auto window = std::make_unique<QWidget>();
        window->resize(820, 420);
        table->view()->setParent(window.get());
        table->view()->setGeometry(window->rect());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        table->lineItemTableView()->viewport()->repaint();
        // The receipt's file is never written in this test, so the one pending picture is the
        // scan.
        ASSERT_EQ(rowPictures().pendingCount(), 1);
        // The controller goes while the picture is still pending, and the window follows at the
        // end of the block. Only then is the arrival waited for.
        table.reset();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrivals.contains(QVariantList{url}); }, 10000));
    // The finished picture must be in the cache even though the table that asked for it is gone.
    const std::optional<QImage> kept = rowPictures().readyImageForURL(url);
    ASSERT_TRUE(kept.has_value());
    EXPECT_GT(kept->pixelColor(kept->width() / 2, kept->height() / 2).red(), 150);
}
