#pragma once

#include "QVTAccountAspectViewController.h"

#include <QPointer>

#include <memory>

class QVTProtfolioReport;
class QVTReportCoordinator;
class QVTReportMultiPageView;

// A report page about the account instead of its line items, laid out by
// the report engine from the "account_overview_report_layout" layout and
// filled by the account's overview data (what it holds, its value through
// the last year, its buys and sells), on paper of the document's page setup,
// and printed as it is shown. The data is made anew for every account handed
// over, which the account view does on each refill of the register. It
// selects nothing, has no operational line items and keeps no state.
class QVTAccountOverview : public QVTAccountAspectViewController
{
public:
    QVTAccountOverview();
    ~QVTAccountOverview() override;

    // The scroll view's page; asking for it loads the view.
    QVTReportMultiPageView *pageView();
    // The page's data source; none without an account.
    QVTProtfolioReport *profolioReport() const { return m_profolioReport.get(); }
    // Made with the first data source.
    QVTReportCoordinator *reportCoordinator() const { return m_coordinator.get(); }

    // The aspect.
    void setPrimaryAccount(QVTPrimaryAccount *account) override;
    void setPrintInfo(const QPageLayout &printInfo) override;
    bool canPrintContent() const override { return true; }
    // The overview edits nothing: a new entry opens in the register.
    NewTransactionEntry newTransactionEntry() const override { return NewTransactionEntry::InRegister; }
    // The page with its own page setup (the one last given to setPrintInfo,
    // landscape where the layout asks for it); the dictionary is not used
    // and the error never set.
    std::unique_ptr<QVTPrintOperation> printOperationWithSettings(const QVariantMap &settings,
                                                                  mirvo::Error *error) override;
    void releaseViews() override;

protected:
    QWidget *makeView() override;

private:
    std::shared_ptr<QVTProtfolioReport> m_profolioReport;
    std::unique_ptr<QVTReportCoordinator> m_coordinator;
    // Kept here too: a page made again after releaseViews lays out alike.
    QPageLayout m_printInfo;
    QPointer<QVTReportMultiPageView> m_pageView;
};
