#include "RowsTestSupport.h"

#include "QVTAccountOverview.h"
#include "QVTAccountOverviewPageView.h"
#include "QVTAccountOverviewPrintOperation.h"
#include "QVTAccountViewController.h"
#include "QVTPrintOperation.h"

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

void saveScreenshot(QWidget *widget, const QString &name)
{
    QDir().mkpath(QStringLiteral(MIRVO_SCREENSHOT_DIR));
    const QString path = QDir(QStringLiteral(MIRVO_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"));
    EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
}

QPageLayout layoutOf(QPageSize::PageSizeId size, QPageLayout::Orientation orientation, qreal margin)
{
    return QPageLayout(QPageSize(size), orientation, QMarginsF(margin, margin, margin, margin), QPageLayout::Point);
}

} // namespace

class OverviewTest : public RowsTest
{
protected:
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
        EXPECT_EQ(printer.pageLayout().pageSize().id(), operation.printInfo().pageSize().id());
        return path;
    }

    QVTAccountOverview overview;

private:
    QTemporaryDir m_printFolder;
};

TEST_F(OverviewTest, ThePageShowsTheAccountsNameAndBalanceAndIsMadeAnewForEachAccount)
{
    overview.setPrimaryAccount(checking);
    ASSERT_TRUE(overview.profolioReport());
    EXPECT_EQ(overview.profolioReport()->accountName(), QStringLiteral("Checking"));
    EXPECT_EQ(overview.profolioReport()->balance(), D("1515.80"));
    EXPECT_EQ(overview.profolioReport()->formattedBalance(), money("1515.80"));
    ASSERT_TRUE(overview.pageView()->report());
    EXPECT_EQ(overview.pageView()->report()->formattedBalance(), money("1515.80"));

    // The account view hands the account over again after every change.
    payment("-15.80");
    overview.setPrimaryAccount(checking);
    EXPECT_EQ(overview.pageView()->report()->balance(), D("1500"));

    overview.setPrimaryAccount(savings);
    EXPECT_EQ(overview.pageView()->report()->accountName(), QStringLiteral("Savings"));
    EXPECT_EQ(overview.pageView()->report()->balance(), D("0"));
    overview.setPrimaryAccount(nullptr);
    EXPECT_FALSE(overview.profolioReport());
    EXPECT_FALSE(overview.pageView()->report()) << "no account, an empty page";

    // It shows no line items, whatever it is given.
    overview.setVisibleLineItems(checking->orderedLineItems());
    EXPECT_FALSE(overview.selectLineItems(checking->orderedLineItems()));
    EXPECT_TRUE(overview.selectedLineItems().isEmpty());
    EXPECT_TRUE(overview.operationalLineItems().isEmpty());
}

TEST_F(OverviewTest, PrintingUsesThePrintSettingsLastGivenNotThoseOfThePrintCall)
{
    overview.setPrimaryAccount(checking);
    overview.setPrintInfo(layoutOf(QPageSize::A4, QPageLayout::Landscape, 30));
    const QPageLayout last = layoutOf(QPageSize::Letter, QPageLayout::Portrait, 54);
    overview.setPrintInfo(last);
    EXPECT_EQ(overview.pageView()->printInfo(), last);
    EXPECT_EQ(overview.pageView()->size().width(), last.fullRectPoints().width() + 40) << "the paper at a pixel a point";

    Error error;
    const QVariantMap a5 = qvtPrintSettingsFromPrintInfo(layoutOf(QPageSize::A5, QPageLayout::Landscape, 10));
    std::unique_ptr<QVTPrintOperation> printing = overview.printOperationWithSettings(a5, &error);
    ASSERT_TRUE(printing);
    EXPECT_FALSE(error);
    EXPECT_EQ(printing->printInfo(), last);
    auto *page = dynamic_cast<QVTAccountOverviewPrintOperation *>(printing.get());
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->report());
    EXPECT_EQ(page->report()->accountName(), QStringLiteral("Checking"));

    const QString path = printToFile(*printing, QStringLiteral("overview.pdf"));
    EXPECT_EQ(printing->pageCount(), 1);
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_GT(QFileInfo(path).size(), 0);
}

TEST_F(OverviewTest, WithoutAnAccountTheEmptyPagePrints)
{
    Error error;
    std::unique_ptr<QVTPrintOperation> printing = overview.printOperationWithSettings({}, &error);
    ASSERT_TRUE(printing);
    EXPECT_EQ(printing->printInfo(), qvtDefaultPrintInfo());
    const QString path = printToFile(*printing, QStringLiteral("empty.pdf"));
    EXPECT_EQ(printing->pageCount(), 1);
    EXPECT_GT(QFileInfo(path).size(), 0);
}

TEST_F(OverviewTest, InTheAccountViewThePageFollowsTheRegisterAndPrintsWithTheDocumentsSettings)
{
    Error error;
    ASSERT_TRUE(package->save(&error));
    QVTAccountViewController accountView;
    accountView.setAccountsPackage(package);
    accountView.setRepresentedObject(checking);
    const QPageLayout documentSettings = layoutOf(QPageSize::A4, QPageLayout::Portrait, 36);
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
    EXPECT_EQ(shown->profolioReport()->balance(), D("1515.80"));
    EXPECT_TRUE(accountView.selectedLineItems().isEmpty());

    std::unique_ptr<QVTPrintOperation> printing = accountView.printOperationWithSettings({}, &error);
    ASSERT_TRUE(dynamic_cast<QVTAccountOverviewPrintOperation *>(printing.get()));
    EXPECT_EQ(printing->printInfo(), documentSettings);
    QTest::qWait(30);
    saveScreenshot(&window, QStringLiteral("account-overview"));

    // A change of the register brings a fresh page, though it lists no line items.
    payment("-15.80");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->profolioReport() && shown->profolioReport()->balance() == D("1500"); }));
    accountView.setSearchString(QStringLiteral("Landlord"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !accountView.isSearchPending(); }));
    EXPECT_EQ(shown->visibleLineItems().size(), 1);
    EXPECT_EQ(shown->pageView()->report()->balance(), D("1500"));
}
