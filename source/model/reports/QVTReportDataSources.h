#pragma once

// The parameters each report data class asks of whoever shows it: a stored
// report definition for a report from the source list, or a parent data
// object for its drill-downs and embedded tables. Every question passes the
// asking data object first; an answerer may ignore it. Data objects live in
// the report view above this layer, so they are passed untyped.

#include "base/QVTFCalendarInterval.h"
#include "calendar/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QString>

class QVTAccount;
class QVTCategory;
class QVTCurrency;
class QVTPrimaryAccount;

using QVTReportAsker = const void *;

// The name a report's main title carries; answered by a stored report.
// A data object shown for anything else (an account's overview, a
// drill-down) is titled by its kind alone.
class QVTReportTitleSource
{
public:
    virtual ~QVTReportTitleSource() = default;
    virtual QString reportTitleName(QVTReportAsker report) = 0;
};

class QVTNetWorthReportDataSource
{
public:
    virtual ~QVTNetWorthReportDataSource() = default;
    virtual QList<QVTPrimaryAccount *> sourceAccountsForNetWorthReport(QVTReportAsker report) = 0;
    virtual mirvo::Calendar calendarForNetWorthReport(QVTReportAsker report) = 0;
    virtual QVTCurrency *currencyForNetWorthReport(QVTReportAsker report) = 0;
    virtual QDateTime endDateForNetWorthReport(QVTReportAsker report) = 0;
    virtual QDateTime startDateForNetWorthReport(QVTReportAsker report) = 0;
};

class QVTExpenseReportDataSource
{
public:
    virtual ~QVTExpenseReportDataSource() = default;
    virtual QList<QVTPrimaryAccount *> sourceAccountsForExpenseReport(QVTReportAsker report) = 0;
    virtual QList<QVTAccount *> destinationAccountsForExpenseReport(QVTReportAsker report) = 0;
    virtual bool includeUncategorizedLineItemsExpenseReport(QVTReportAsker report) = 0;
    virtual QVTCurrency *currencyForExpenseReport(QVTReportAsker report) = 0;
    virtual mirvo::Calendar calendarForExpenseReport(QVTReportAsker report) = 0;
    // Null: the report starts at the top of the category tree.
    virtual QVTCategory *rootCategoryForExpenseReport(QVTReportAsker report) = 0;
    virtual QDateTime startDateForExpenseReport(QVTReportAsker report) = 0;
    virtual QDateTime endDateForExpenseReport(QVTReportAsker report) = 0;
    virtual QString titleForExpenseReport(QVTReportAsker report) = 0;
    virtual QVTFCalendarIntervalType durationIntervalForExpenseReport(QVTReportAsker report) = 0;
    virtual quint64 durationIntervalCountForExpenseReport(QVTReportAsker report) = 0;
};

class QVTInvestmentReportDataSource
{
public:
    virtual ~QVTInvestmentReportDataSource() = default;
    virtual QList<QVTPrimaryAccount *> sourceAccountsForInvestmentReport(QVTReportAsker report) = 0;
    virtual mirvo::Calendar calendarForInvestmentReport(QVTReportAsker report) = 0;
    virtual QVTCurrency *currencyForInvestmentReport(QVTReportAsker report) = 0;
    virtual QDateTime endDateForInvestmentReport(QVTReportAsker report) = 0;
    virtual QDateTime startDateForInvestmentReport(QVTReportAsker report) = 0;
};

class QVTLiabilityReportDataSource
{
public:
    virtual ~QVTLiabilityReportDataSource() = default;
    // The debts among the report's accounts: liabilities by type, and any
    // other account owing money at the end of the period.
    virtual QList<QVTPrimaryAccount *> sourceAccountsForLiabilityReport(QVTReportAsker report) = 0;
    virtual mirvo::Calendar calendarForLiabilityReport(QVTReportAsker report) = 0;
    virtual QVTCurrency *currencyForLiabilityReport(QVTReportAsker report) = 0;
    virtual QDateTime endDateForLiabilityReport(QVTReportAsker report) = 0;
    virtual QDateTime startDateForLiabilityReport(QVTReportAsker report) = 0;
};

class QVTSecurityReportTableDataSource
{
public:
    virtual ~QVTSecurityReportTableDataSource() = default;
    virtual QList<QVTPrimaryAccount *> sourceAccountsForSecurityTable(QVTReportAsker report) = 0;
    virtual QDateTime startDateForSecurityTable(QVTReportAsker report) = 0;
    virtual QDateTime endDateForSecurityTable(QVTReportAsker report) = 0;
    virtual QVTCurrency *currencyForSecurityTable(QVTReportAsker report) = 0;
    virtual mirvo::Calendar calendarForSecurityTable(QVTReportAsker report) = 0;
};

class QVTPayeeReportTableDataSource
{
public:
    virtual ~QVTPayeeReportTableDataSource() = default;
    virtual QList<QVTPrimaryAccount *> sourceAccountsForPayeeReport(QVTReportAsker report) = 0;
    virtual mirvo::Calendar calendarForPayeeReport(QVTReportAsker report) = 0;
    virtual QVTCurrency *currencyForPayeeReport(QVTReportAsker report) = 0;
    virtual QDateTime endDateForPayeeReport(QVTReportAsker report) = 0;
    virtual QDateTime startDateForPayeeReport(QVTReportAsker report) = 0;
};

class QVTUSTaxReportDataSource
{
public:
    virtual ~QVTUSTaxReportDataSource() = default;
    virtual QList<QVTPrimaryAccount *> sourceAccountsForUSTaxReport(QVTReportAsker report) = 0;
    virtual QList<QVTAccount *> destinationAccountsForUSTaxReport(QVTReportAsker report) = 0;
    virtual mirvo::Calendar calendarForUSTaxReport(QVTReportAsker report) = 0;
    virtual QVTCurrency *currencyForUSTaxReport(QVTReportAsker report) = 0;
    virtual QDateTime startDateForUSTaxReport(QVTReportAsker report) = 0;
    virtual QDateTime endDateForUSTaxReport(QVTReportAsker report) = 0;
    virtual bool includeUncategorizedLineItemsForUSTaxReport(QVTReportAsker report) = 0;
};

class QVTExpenseTableReportDataDataSource
{
public:
    virtual ~QVTExpenseTableReportDataDataSource() = default;
    virtual QList<QVTPrimaryAccount *> sourceAccountsForExpenseTableReport(QVTReportAsker report) = 0;
    virtual QList<QVTAccount *> destinationAccountsForExpenseTableReport(QVTReportAsker report) = 0;
    virtual QVTCurrency *currencyForExpenseTableReport(QVTReportAsker report) = 0;
    virtual QDateTime startDateForExpenseTableReport(QVTReportAsker report) = 0;
    virtual QDateTime endDateForExpenseTableReport(QVTReportAsker report) = 0;
    virtual bool includeUncategorizedLineItemsForExpenseTableReport(QVTReportAsker report) = 0;
    // The most data columns one table may have.
    virtual quint64 maxNumberOfDataColumnsForExpenseTableReport(QVTReportAsker report) = 0;
};

// The uncategorized flag is asked under the expense timeline's name, as the
// category detail shares that table's loading.
class QVTCategoryDetailReportDataDataSource
{
public:
    virtual ~QVTCategoryDetailReportDataDataSource() = default;
    virtual QList<QVTPrimaryAccount *> sourceAccountsForCategoryDetailReport(QVTReportAsker report) = 0;
    virtual QList<QVTAccount *> destinationAccountsForCategoryDetailReport(QVTReportAsker report) = 0;
    virtual QVTCurrency *currencyForCategoryDetailReport(QVTReportAsker report) = 0;
    virtual QDateTime startDateForCategoryDetailReport(QVTReportAsker report) = 0;
    virtual QDateTime endDateForCategoryDetailReport(QVTReportAsker report) = 0;
    virtual bool includeUncategorizedLineItemsForExpenseTableReport(QVTReportAsker report) = 0;
};

class QVTForecastReportDataDataSource
{
public:
    virtual ~QVTForecastReportDataDataSource() = default;
    virtual QList<QVTPrimaryAccount *> sourceAccountsForForecastReport(QVTReportAsker report) = 0;
    virtual QVTCurrency *currencyForForecastReport(QVTReportAsker report) = 0;
    virtual QDateTime startDateForForecastReport(QVTReportAsker report) = 0;
    virtual QDateTime endDateForForecastReport(QVTReportAsker report) = 0;
    virtual bool includeUncategorizedLineItemsForForecastReport(QVTReportAsker report) = 0;
};
