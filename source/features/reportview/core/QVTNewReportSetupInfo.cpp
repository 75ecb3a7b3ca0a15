/*
 * Holds the assistant's choices and turns them into a report in one call. commitReport() first
 * settles the currency, then inserts the report through the reports package, copies the choices
 * onto it and names the undo step. A failure returns false and fills in the error when the caller
 * passed one. createdReport is set only after the choices are written.
 */
#include "QVTNewReportSetupInfo.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTUndoStepName.h"
#include "reports/QVTReport.h"
#include "reports/QVTReportsFeaturePackage.h"

QVTNewReportSetupInfo::QVTNewReportSetupInfo(std::shared_ptr<QVTAccountsPackage> accountsPackage)
    : m_accountsPackage(std::move(accountsPackage))
{
}

QVTNewReportSetupInfo::~QVTNewReportSetupInfo() = default;

QVTAccountsPackage *QVTNewReportSetupInfo::scratchPadAccountsPackage()
{
    // The package is kept after the first call, so later callers work in the same one. Without an
    // accounts package the result is null.
    if (!m_scratchPadAccountsPackage && m_accountsPackage)
        m_scratchPadAccountsPackage = m_accountsPackage->makeScratchPadAccountsPackage();
    return m_scratchPadAccountsPackage.get();
}

bool QVTNewReportSetupInfo::commitReport(mirvo::Error *error)
{
    QVTAccountsPackage *package = m_accountsPackage.get();
    auto *reports = package ? QVTAccountsPackageReports::reportsFeaturePackage(*package) : nullptr;
    if (!reports) {
        if (error)
            *error = mirvo::Error(QStringLiteral("QVTReportErrorDomain"), 1,
                                  qvtLocalizedString(QStringLiteral("The report could not be created.")));
        return false;
    }
    // Stays null when no currency was chosen. Finding or adding the currency before the report
    // means that a failure here returns with no report inserted.
    QVTCurrency *currency = nullptr;
    if (currencyInfo && !currencyInfo->code.isEmpty()) {
        currency = package->currencyForCurrencyCode(currencyInfo->code);
        if (!currency) {
            // Left out, the report would silently use the default currency.
            mirvo::Error insertError;
            currency = QVTCurrency::insertNewCurrency(currencyInfo->code, currencyInfo->name, currencyInfo->symbol,
                                                      package->managedObjectContext(), &insertError);
            if (!currency) {
                if (error)
                    *error = insertError;
                return false;
            }
        }
    }
    QVTReport *report = reports->insertNewReportName(reportName, reportType, currency);
    if (!report) {
        if (error)
            *error = mirvo::Error(QStringLiteral("QVTReportErrorDomain"), 1,
                                  qvtLocalizedString(QStringLiteral("The report could not be created.")));
        return false;
    }
    report->setIncludeUncategorizedLineItems(includeUncategorizedTransactions);
    report->setIncludeScheduledTransactions(includeScheduledTransactions);
    report->setUseAccountSmartCriteria(useAccountSmartCriteria);
    const QList<QVTPrimaryAccount *> sources = package->useHiddenAccountsInCalculations()
                                                   ? package->orderedAllSourceAccounts()
                                                   : package->orderedActiveSourceAccounts();
    // An unset list counts as empty. The accounts are stored only when their number differs from
    // the available ones: 3 of 5 are written, 5 of 5 are not. Only counts are compared, so the
    // list must hold no duplicates.
    const QList<QVTPrimaryAccount *> covered = excludedAccounts.value_or(QList<QVTPrimaryAccount *>());
    if (covered.size() != sources.size())
        report->setStoredSourceAccounts(covered);
    report->setCategoryFilterOption(accountsFilterOption);
    report->setStoredDestinationAccounts(destinationAccounts);
    report->setCategoryPredicate(destinationAccountsPredicate);
    report->setAccountPredicate(accountRulesPredicate);
    // Must come before the test below, which reads the option back from the report.
    report->setSemanticDateOption(dateOption);
    // Writing the custom option keeps the attributes of the option before
    // it, which still read as that option: the user's range is written
    // whenever the custom option was chosen.
    if (dateOption == 13 || report->semanticDateOption() == 13) {
        report->setDurationOccursBeforeDate(durationOccursBeforeDate);
        // The sign carries the direction: 3 intervals forward are stored as -3 with round
        // direction 2, while 3 back are stored as 3.
        if (customDateGoesForward && customDateIntervalCount > 0) {
            report->setDateIntervalCount(-customDateIntervalCount);
            report->setDateRoundDirection(2);
        } else {
            report->setDateIntervalCount(customDateIntervalCount);
        }
        report->setDateIntervalType(customIntervalType);
        report->setDurationIntervalType(customIntervalType);
        report->setDate(reportDate);
        // A range up to today is the count of intervals back or forward
        // from today, as the report editor writes it: the inserted
        // report's one-interval duration would make it a single interval
        // that many intervals away.
        if (!reportDate.isValid())
            report->setDurationIntervalCount(0);
    }
    createdReport = report;
    qvtNameUndoStep(package->managedObjectContext(), "New Report");
    return true;
}
