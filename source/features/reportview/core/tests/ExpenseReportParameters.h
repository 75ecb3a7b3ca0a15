/*
 * Answers the expense report's questions from public fields or with a constant, so a test fills in
 * the fields and passes the object's address to setDataSource(). The getters read the fields when
 * called, so dates and accounts must be set before the report loads.
 */
#pragma once

// The parameters of an income and expense report as a test chooses them:
// in UTC, by year, without a root category.
#include "QVTExpenseReportData.h"

#include <QTimeZone>

class ExpenseReportParameters : public QVTExpenseReportDataSource
{
public:
    QList<QVTPrimaryAccount *> sources;
    QList<QVTAccount *> destinations;
    QVTCurrency *currency = nullptr;
    QDateTime start;
    QDateTime end;
    bool uncategorized = false;

    QList<QVTPrimaryAccount *> sourceAccountsForExpenseReport(QVTReportAsker) override { return sources; }
    QList<QVTAccount *> destinationAccountsForExpenseReport(QVTReportAsker) override { return destinations; }
    bool includeUncategorizedLineItemsExpenseReport(QVTReportAsker) override { return uncategorized; }
    QVTCurrency *currencyForExpenseReport(QVTReportAsker) override { return currency; }
    // Start and end should be built in UTC too, as the ledger tests do. Midnight in another zone
    // would not fall on this calendar's month boundaries, and line items near them could land in a
    // neighbouring month.
    mirvo::Calendar calendarForExpenseReport(QVTReportAsker) override { return mirvo::Calendar(QTimeZone::utc()); }
    QVTCategory *rootCategoryForExpenseReport(QVTReportAsker) override { return nullptr; }
    QDateTime startDateForExpenseReport(QVTReportAsker) override { return start; }
    QDateTime endDateForExpenseReport(QVTReportAsker) override { return end; }
    QString titleForExpenseReport(QVTReportAsker) override { return QStringLiteral("Household"); }
    QVTFCalendarIntervalType durationIntervalForExpenseReport(QVTReportAsker) override
    {
        return QVTFCalendarIntervalYear;
    }
    quint64 durationIntervalCountForExpenseReport(QVTReportAsker) override { return 1; }
};
