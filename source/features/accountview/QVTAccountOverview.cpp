#include "QVTAccountOverview.h"

#include "QVTAccountOverviewPageView.h"
#include "QVTAccountOverviewPrintOperation.h"

#include "QVTPrintOperation.h"

#include "primary/QVTPrimaryAccount.h"

#include <QScrollArea>

QVTAccountOverview::QVTAccountOverview() : m_printInfo(qvtDefaultPrintInfo()) { }

QVTAccountOverview::~QVTAccountOverview() = default;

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
    auto *page = new QVTAccountOverviewPageView;
    page->setReport(m_profolioReport);
    page->setPrintInfo(m_printInfo);
    scrollView->setWidget(page);
    m_pageView = page;
    return scrollView;
}

QVTAccountOverviewPageView *QVTAccountOverview::pageView()
{
    if (!m_pageView)
        view();
    return m_pageView;
}

void QVTAccountOverview::setPrimaryAccount(QVTPrimaryAccount *account)
{
    QVTAccountAspectViewController::setPrimaryAccount(account);
    // Nothing of the previous page is kept: its figures may be old.
    m_profolioReport.reset();
    if (account)
        m_profolioReport.emplace(*account);
    if (QVTAccountOverviewPageView *page = pageView()) {
        page->setReport(m_profolioReport);
        page->setNeedsLayout();
    }
}

void QVTAccountOverview::setPrintInfo(const QPageLayout &printInfo)
{
    m_printInfo = printInfo;
    if (QVTAccountOverviewPageView *page = pageView())
        page->setPrintInfo(printInfo);
}

std::unique_ptr<QVTPrintOperation> QVTAccountOverview::printOperationWithSettings(const QVariantMap &, mirvo::Error *)
{
    return std::make_unique<QVTAccountOverviewPrintOperation>(m_printInfo, m_profolioReport);
}
