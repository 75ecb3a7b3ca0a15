/*
 * Keeps three things in step: the account's data source, the coordinator that lays it out and the
 * page widget that shows the result. The account and the view may arrive in either order, and
 * whichever comes second connects the coordinator to the page. The coordinator outlives a released
 * view, so a page made again picks it up together with the last page setup.
 */
#include "QVTAccountOverview.h"

#include "QVTReportPagesPrintOperation.h"
#include "QVTProtfolioReport.h"
#include "QVTReportCoordinator.h"
#include "QVTReportDataTypes.h"
#include "QVTReportLayout.h"
#include "QVTReportMultiPageView.h"

#include "primary/QVTPrimaryAccount.h"

#include <QScrollArea>

namespace {

constexpr auto kOverviewLayout = "account_overview_report_layout";

} // namespace

QVTAccountOverview::QVTAccountOverview() : m_printInfo(qvtDefaultPrintInfo()) { }

QVTAccountOverview::~QVTAccountOverview()
{
    // The page lets go of the coordinator before it goes.
    releaseViews();
    m_coordinator.reset();
}

QWidget *QVTAccountOverview::makeView()
{
    auto *scrollView = new QScrollArea;
    scrollView->setObjectName(QStringLiteral("accountOverview"));
    scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollView->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scrollView->setBackgroundRole(QPalette::Dark);
    QPalette palette = scrollView->palette();
    palette.setColor(QPalette::Dark, Qt::darkGray);
    scrollView->setPalette(palette);
    auto *page = new QVTReportMultiPageView;
    page->setObjectName(QStringLiteral("accountOverviewPages"));
    page->setPrintInfo(m_printInfo);
    // Null until the first account arrives; setPrimaryAccount then hands the new coordinator to
    // this page.
    page->setReportCoordinator(m_coordinator.get());
    scrollView->setWidget(page);
    m_pageView = page;
    return scrollView;
}

QVTReportMultiPageView *QVTAccountOverview::pageView()
{
    // view() is called for its side effect: makeView sets m_pageView.
    if (!m_pageView)
        view();
    return m_pageView;
}

void QVTAccountOverview::setPrimaryAccount(QVTPrimaryAccount *account)
{
    QVTAccountAspectViewController::setPrimaryAccount(account);
    // Nothing of the previous page is kept: its figures may be old.
    std::shared_ptr<QVTProtfolioReport> previous = std::exchange(m_profolioReport, nullptr);
    if (account)
        m_profolioReport = std::make_shared<QVTProtfolioReport>(account);
    if (!m_coordinator && m_profolioReport) {
        m_coordinator = std::make_unique<QVTReportCoordinator>();
        if (m_pageView)
            m_pageView->setReportCoordinator(m_coordinator.get());
    }
    if (!m_coordinator)
        return;
    // `previous` holds the old data source until this method returns, so it is still alive while
    // the coordinator changes its root.
    if (m_profolioReport)
        m_coordinator->setRootReportLayout(qvtShippedReportLayout(QString::fromLatin1(kOverviewLayout)), m_profolioReport);
    else
        m_coordinator->setRootReportLayout(nullptr, nullptr);
}

void QVTAccountOverview::setPrintInfo(const QPageLayout &printInfo)
{
    if (!printInfo.isValid())
        return;
    m_printInfo = printInfo;
    // Stored first because pageView() may build the page here, and makeView reads m_printInfo.
    if (QVTReportMultiPageView *page = pageView())
        page->setPrintInfo(printInfo);
}

std::unique_ptr<QVTPrintOperation> QVTAccountOverview::printOperationWithSettings(const QVariantMap &, mirvo::Error *)
{
    QVTReportMultiPageView *page = pageView();
    // Laid out before the job is made, since the job's page setup is read from the pages.
    if (page)
        page->layoutIfNeeded();
    return std::make_unique<QVTReportPagesPrintOperation>(
        page ? QVTReportPagesPrintOperation::printInfoOfPages(*page) : m_printInfo, page);
}

void QVTAccountOverview::releaseViews()
{
    // The page is detached while it still exists; m_coordinator stays for the next one.
    if (m_pageView)
        m_pageView->setReportCoordinator(nullptr);
    QVTAccountAspectViewController::releaseViews();
}
