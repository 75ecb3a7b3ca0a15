/*
 * Checks an account's overview page in three settings: by itself, printed to a PDF file, and
 * inside the account view. The fixture books three payments, so the cash expected later can be
 * worked out by hand. Loading and layout finish some time after an account is set, so the tests
 * wait for laidOut() before they look at pages or print. Printed output is read back with poppler,
 * which lets the tests compare page count, page size and text with what the page view shows.
 */
#include "RowsTestSupport.h"

#include "QVTAccountOverview.h"
#include "QVTAccountViewController.h"
#include "QVTPrintOperation.h"
#include "QVTProtfolioReport.h"
#include "QVTReportCoordinator.h"
#include "QVTReportMultiPageView.h"

#include <poppler-qt6.h>

#include <QDir>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageSize>
#include <QPrinter>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

using namespace mirvo;

namespace {

// Creates the folder if needed. A picture that cannot be written fails the test but does not stop
// it.
void saveScreenshot(QWidget *widget, const QString &name)
{
    QDir().mkpath(QStringLiteral(MIRVO_SCREENSHOT_DIR));
    const QString path = QDir(QStringLiteral(MIRVO_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"));
    EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
}

// The same margin on all four sides, in points, so that 72 is one inch and the tests can compare
// margins without converting units.
QPageLayout layoutOf(QPageSize::PageSizeId size, QPageLayout::Orientation orientation, qreal margin)
{
    return QPageLayout(QPageSize(size), orientation, QMarginsF(margin, margin, margin, margin), QPageLayout::Point);
}

// What poppler reads of a printed file: its pages' sizes and all its text.
struct ReadBack
{
    int pages = 0;
    QSizeF firstPageSize;
    QString text;
};

ReadBack readPdf(const QString &path)
{
    ReadBack read;
    const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(path);
    // A file that cannot be read gives zero pages and no text, which then fails the comparison
    // with the page view's count.
    if (!pdf)
        return read;
    read.pages = pdf->numPages();
    for (int page = 0; page < read.pages; ++page) {
        const std::unique_ptr<Poppler::Page> shown = pdf->page(page);
        if (page == 0)
            read.firstPageSize = shown->pageSizeF();
        // An empty rectangle asks poppler for the text of the whole page; the line break keeps the
        // last word of one page apart from the first of the next.
        read.text += shown->text(QRectF()) + QLatin1Char('\n');
    }
    return read;
}

// Waits until the page view has laid out the loaded overview.
bool laidOut(QVTAccountOverview &overview)
{
    QVTReportMultiPageView *pages = overview.pageView();
    // The page is ready only when the report has loaded and the view has at least one page and no
    // layout outstanding. Gives up after ten seconds and returns false, also when there is no page
    // view.
    return QTest::qWaitFor([&] {
        return pages && overview.reportCoordinator() && !overview.reportCoordinator()->loadingData()
            && !pages->needsLayout() && pages->numberOfPages() > 0;
    }, 10000);
}

} // namespace

class OverviewTest : public RowsTest
{
protected:
    // The base class goes first, since the payments use the accounts it sets up.
    void SetUp() override
    {
        RowsTest::SetUp();
        ASSERT_TRUE(m_printFolder.isValid());
        payment("-900", rent, QStringLiteral("Landlord"));
        payment("2500", nullptr, QStringLiteral("Employer"));
        payment("-84.20", food);
    }

    // Runs the job into a PDF file and answers its path.
    QString printToFile(QVTPrintOperation &operation, const QString &name)
    {
        const QString path = m_printFolder.filePath(name);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        Error error;
        EXPECT_TRUE(operation.runOnDevice(printer, &error)) << error.localizedDescription().toStdString();
        // The printer was given no page size here, so a match shows that the operation applied its
        // own.
        EXPECT_EQ(printer.pageLayout().pageSize().id(), operation.printInfo().pageSize().id());
        return path;
    }

    QVTAccountOverview overview;

private:
    // Removes the folder and its files when the fixture is destroyed, so a printed file has to be
    // read within the test.
    QTemporaryDir m_printFolder;
};

TEST_F(OverviewTest, ThePageIsTheReportEnginesOverviewOfTheAccountMadeAnewForEachAccount)
{
    overview.setPrimaryAccount(checking);
    ASSERT_TRUE(overview.profolioReport());
    EXPECT_EQ(overview.profolioReport()->account(), checking);
    ASSERT_TRUE(laidOut(overview));
    EXPECT_FALSE(overview.pageView()->pages().pieces.empty()) << "the layout placed no report object";
    QVTProtfolioReport *first = overview.profolioReport();

    overview.setPrimaryAccount(savings);
    ASSERT_TRUE(overview.profolioReport());
    EXPECT_EQ(overview.profolioReport()->account(), savings);
    EXPECT_NE(overview.profolioReport(), first);
    ASSERT_TRUE(laidOut(overview));

    // Without an account there is no report, so callers have to check for null.
    overview.setPrimaryAccount(nullptr);
    EXPECT_FALSE(overview.profolioReport());
}

TEST_F(OverviewTest, PrintingPrintsTheShownPagesOnThePageSetupLastGiven)
{
    overview.setPrimaryAccount(checking);
    overview.setPrintInfo(layoutOf(QPageSize::A4, QPageLayout::Landscape, 30));
    const QPageLayout last = layoutOf(QPageSize::A5, QPageLayout::Portrait, 54);
    // The second page setup replaces the first one entirely: size, orientation and margins.
    overview.setPrintInfo(last);
    EXPECT_EQ(overview.pageView()->printInfo().pageSize().id(), QPageSize::A5);
    ASSERT_TRUE(laidOut(overview));

    Error error;
    // These settings differ from the page setup on purpose. The operation must still come out as
    // A5 with margins of 54, so the page setup given to the overview wins.
    const QVariantMap letter = qvtPrintSettingsFromPrintInfo(layoutOf(QPageSize::Letter, QPageLayout::Landscape, 10));
    std::unique_ptr<QVTPrintOperation> printing = overview.printOperationWithSettings(letter, &error);
    ASSERT_TRUE(printing);
    EXPECT_FALSE(error);
    EXPECT_EQ(printing->printInfo().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(printing->printInfo().margins(QPageLayout::Point), last.margins(QPageLayout::Point));

    const QString path = printToFile(*printing, QStringLiteral("overview.pdf"));
    const ReadBack read = readPdf(path);
    EXPECT_EQ(read.pages, int(overview.pageView()->numberOfPages()));
    EXPECT_EQ(printing->pageCount(), read.pages);
    const QSizeF a5 = QPageSize(QPageSize::A5).size(QPageSize::Point);
    // A5 is 148 by 210 mm, about 419.5 by 595.3 points, so one point of tolerance covers the
    // rounding to whole points.
    EXPECT_NEAR(read.firstPageSize.width(), a5.width(), 1.0);
    EXPECT_NEAR(read.firstPageSize.height(), a5.height(), 1.0);
    // The overview's own parts, not a page of name and balance.
    for (const char *part : {"Asset", "Allocation", "Net Asset", "Return On Investment"})
        EXPECT_TRUE(read.text.contains(QString::fromLatin1(part))) << part << "\n" << read.text.toStdString();
    // Its cash now, as the ledger sums it: 2500 - 900 - 84.20.
    ASSERT_FALSE(overview.profolioReport()->cashAssets().empty());
    EXPECT_EQ(overview.profolioReport()->cashAssets().back(), D("1515.80"));
}

TEST_F(OverviewTest, InTheAccountViewThePageFollowsTheRegisterAndPrintsWithTheDocumentsSettings)
{
    Error error;
    ASSERT_TRUE(package->save(&error));
    QVTAccountViewController accountView;
    accountView.setAccountsPackage(package);
    accountView.setRepresentedObject(checking);
    const QPageLayout documentSettings = layoutOf(QPageSize::A4, QPageLayout::Portrait, 72);
    accountView.setPrintInfo(documentSettings);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(accountView.buttonBarView());
    layout->addWidget(accountView.view(), 1);
    window.resize(760, 560);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    accountView.setAspect(QVTAccountViewController::OverviewAspect);
    auto *shown = dynamic_cast<QVTAccountOverview *>(accountView.currentViewController());
    ASSERT_TRUE(shown);
    EXPECT_TRUE(window.findChild<QScrollArea *>(QStringLiteral("accountOverview")));
    ASSERT_TRUE(shown->profolioReport());
    EXPECT_EQ(shown->profolioReport()->account(), checking);
    EXPECT_TRUE(accountView.selectedLineItems().isEmpty());
    ASSERT_TRUE(laidOut(*shown));

    // With no settings passed in, the operation has to take the page setup given to the account
    // view, A4 with margins of 72.
    std::unique_ptr<QVTPrintOperation> printing = accountView.printOperationWithSettings({}, &error);
    ASSERT_TRUE(printing);
    EXPECT_EQ(printing->printInfo().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(printing->printInfo().margins(QPageLayout::Point), documentSettings.margins(QPageLayout::Point));
    // Leaves the window a moment to paint before it is grabbed.
    QTest::qWait(30);
    saveScreenshot(&window, QStringLiteral("account-overview"));

    // A change of the register brings a fresh page, though it lists no line items.
    QVTProtfolioReport *before = shown->profolioReport();
    payment("-15.80");
    // A different report object shows that the page was made anew; its layout has to be waited for
    // again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->profolioReport() && shown->profolioReport() != before; }));
    ASSERT_TRUE(laidOut(*shown));
    ASSERT_FALSE(shown->profolioReport()->cashAssets().empty());
    // 1515.80 less the new payment of 15.80.
    EXPECT_EQ(shown->profolioReport()->cashAssets().back(), D("1500"));
    accountView.setSearchString(QStringLiteral("Landlord"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !accountView.isSearchPending(); }));
    // The overview has no rows to show, yet it still answers which line items the search finds:
    // here only the Landlord payment.
    EXPECT_EQ(shown->visibleLineItems().size(), 1);
}

