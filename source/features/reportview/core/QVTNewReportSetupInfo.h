#pragma once

#include "predicate/Predicate.h"
#include "securities/QVTCurrencyInfo.h"

#include "core/Error.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QVTAccount;
class QVTAccountsPackage;
class QVTPrimaryAccount;
class QVTReport;

// Every choice of the new-report assistant, filled step by step; the name
// step commits it into a new report of the document.
class QVTNewReportSetupInfo
{
public:
    explicit QVTNewReportSetupInfo(std::shared_ptr<QVTAccountsPackage> accountsPackage);
    ~QVTNewReportSetupInfo();

    QVTAccountsPackage *accountsPackage() const { return m_accountsPackage.get(); }
    // The package the rules editors' rows are made from; made on first use.
    QVTAccountsPackage *scratchPadAccountsPackage();

    QVTReport *createdReport = nullptr;
    qint32 reportType = 0;
    // The source accounts the report covers; none yet before the first step.
    std::optional<QList<QVTPrimaryAccount *>> excludedAccounts;
    bool useAccountSmartCriteria = false;
    mirvo::Predicate accountRulesPredicate;
    // 3: no category step was taken.
    qint32 accountsFilterOption = 3;
    QList<QVTAccount *> destinationAccounts;
    mirvo::Predicate destinationAccountsPredicate;
    bool includeUncategorizedTransactions = false;
    bool includeScheduledTransactions = false;
    qint32 dateOption = 12;
    qint64 customDateIntervalCount = 0;
    qint32 customIntervalType = 0;
    bool customDateGoesForward = false;
    QDateTime reportDate;
    bool durationOccursBeforeDate = false;
    // Null: never entered.
    QString reportName;
    std::optional<QVTCurrencyInfo> currencyInfo;

    // Inserts the report with every choice. A currency the document does
    // not hold yet is added to it, so the report reports in the currency
    // the user chose. The document is not saved.
    bool commitReport(mirvo::Error *error);

private:
    std::shared_ptr<QVTAccountsPackage> m_accountsPackage;
    std::shared_ptr<QVTAccountsPackage> m_scratchPadAccountsPackage;
};
