#pragma once

#include "primary/QVTFeaturePackage.h"
#include "primary/QVTFeaturePackages.h"
#include "reports/QVTReportRowsCache.h"

#include "notifications/ObserverList.h"
#include "notifications/ObserverToken.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace mirvo {
class ManagedObjectContext;
}

class QVTCurrency;
class QVTReport;

// The reports of one accounts package: the name-ordered list the source
// list shows, inserting and deleting reports. Each package (main, scratch
// pad, background) has its own and sees only its own context.
class QVTReportsFeaturePackage : public QVTFeaturePackageOf<QVTReportsFeaturePackage>
{
public:
    QVTReportsFeaturePackage();

    // Every report by name. Kept until anything in the context changes, or
    // the package loads.
    QList<QVTReport *> orderedReports() const;
    // Told whenever the list is dropped, so a bound view asks again.
    [[nodiscard]] mirvo::ObserverToken addOrderedReportsObserver(std::function<void()> handler) const;

    // A new report in the package's context; the caller then sets its date
    // option and the rest.
    QVTReport *insertNewReportName(const QString &name, qint32 type, QVTCurrency *currency);
    // Deletes the report from its context. Always succeeds, also for a
    // report deleted already.
    bool deleteReport(QVTReport *report, mirvo::Error *error = nullptr);

    // "Portfolio" (portfolio summary, last 12 months) in the currency of
    // the user's locale when the document holds it, else in none; nothing
    // when the document has a portfolio summary already. The one road for
    // every place that gives a document its portfolio report. Answers the
    // report made, or null.
    QVTReport *insertPortfolioReportIfMissing();

    // The reports a document starts with once it is set up, in this order:
    // "Portfolio" (portfolio summary, last 12 months) when no portfolio
    // summary exists yet and an active source account holds securities;
    // "This Year's Expenses", "Last Month to Date Expenses" (income and
    // expense) and "My Worth" (net worth, last 12 months) when the document
    // has no report at all. Each in the currency of the user's locale when
    // the document holds it, else in none. Answers the reports added.
    QList<QVTReport *> insertStarterReports();

    // Drops the list and tells the observers.
    void invaidateCachedData() const;

    void accountsPackageDidLoad(const mirvo::Notification &notification) override;

    // The rows a report read from the saved store, for the next report of
    // any scratch pad: the main package's serves every pad of its document.
    const std::shared_ptr<QVTReportRowsCache> &savedRowsCache() const { return m_savedRowsCache; }

private:
    mirvo::ManagedObjectContext *context() const;
    // Watches the package's current context; a new context drops the list.
    void observeContext() const;

    mutable std::optional<QList<QVTReport *>> m_orderedReports;
    mutable const mirvo::ManagedObjectContext *m_observedContext = nullptr;
    mutable mirvo::ObserverToken m_contextChanges;
    struct EveryDrop
    {
        bool matches(const bool &) const { return true; }
    };
    std::shared_ptr<mirvo::detail::ObserverList<EveryDrop, bool>> m_listObservers;
    std::shared_ptr<QVTReportRowsCache> m_savedRowsCache = std::make_shared<QVTReportRowsCache>();
};

// The category of the accounts package that hands out its reports feature.
namespace QVTAccountsPackageReports {
// Null when the package has no reports feature registered.
QVTReportsFeaturePackage *reportsFeaturePackage(const QVTAccountsPackage &package);
}
