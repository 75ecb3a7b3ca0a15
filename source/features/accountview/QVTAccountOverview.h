#pragma once

#include "QVTAccountAspectViewController.h"
#include "QVTAccountOverviewFigures.h"

#include <QPointer>

#include <optional>

class QVTAccountOverviewPageView;

// A page about the account instead of its line items: its name and
// balance, on paper sized by the print settings, and printed as it is
// shown. The page is made anew for every account handed over, which the
// account view does on each refill of the register. It selects nothing,
// has no operational line items and keeps no state.
class QVTAccountOverview : public QVTAccountAspectViewController
{
public:
    QVTAccountOverview();
    ~QVTAccountOverview() override;

    // The scroll view's page; asking for it loads the view.
    QVTAccountOverviewPageView *pageView();
    // The figures of the page; none without an account.
    const std::optional<QVTAccountOverviewFigures> &profolioReport() const { return m_profolioReport; }

    // The aspect.
    void setPrimaryAccount(QVTPrimaryAccount *account) override;
    void setPrintInfo(const QPageLayout &printInfo) override;
    bool canPrintContent() const override { return true; }
    // The page with the print settings last given to setPrintInfo; the
    // dictionary is not used and the error never set.
    std::unique_ptr<QVTPrintOperation> printOperationWithSettings(const QVariantMap &settings,
                                                                  mirvo::Error *error) override;

protected:
    QWidget *makeView() override;

private:
    std::optional<QVTAccountOverviewFigures> m_profolioReport;
    // Kept here too: a page made again after releaseViews prints alike.
    QPageLayout m_printInfo;
    QPointer<QVTAccountOverviewPageView> m_pageView;
};
