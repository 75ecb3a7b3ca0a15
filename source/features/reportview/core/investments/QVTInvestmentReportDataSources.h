#pragma once

// The parameters the investment tables ask of whoever embeds or opens them:
// the investment summary for its drill-downs and return table, the holdings
// table for a security's detail page. Each question passes the asker.

#include "reports/QVTReportDataSources.h"

class QVTCapitalGainsReportTableDataSource
{
public:
    virtual ~QVTCapitalGainsReportTableDataSource() = default;
    virtual QList<QVTPrimaryAccount *> sourceAccountsForCapitalGainsReport(QVTReportAsker report) = 0;
    virtual mirvo::Calendar calendarForCapitalGainsReport(QVTReportAsker report) = 0;
    virtual QVTCurrency *currencyForCapitalGainsReport(QVTReportAsker report) = 0;
    virtual QDateTime endDateForCapitalGainsReport(QVTReportAsker report) = 0;
    virtual QDateTime startDateForCapitalGainsReport(QVTReportAsker report) = 0;
};

class QVTROISummaryReportTableDataSource
{
public:
    virtual ~QVTROISummaryReportTableDataSource() = default;
    virtual QList<QVTPrimaryAccount *> sourceAccountsForROISummaryReport(QVTReportAsker report) = 0;
    virtual mirvo::Calendar calendarForROISummaryReport(QVTReportAsker report) = 0;
    virtual QVTCurrency *currencyForROISummaryReport(QVTReportAsker report) = 0;
    virtual QDateTime endDateForROISummaryReport(QVTReportAsker report) = 0;
    virtual QDateTime startDateForROISummaryReport(QVTReportAsker report) = 0;
};

class QVTSecurityIncomeReportTableDataDataSource
{
public:
    virtual ~QVTSecurityIncomeReportTableDataDataSource() = default;
    virtual QList<QVTPrimaryAccount *> sourceAccountsForSecurityIncomeReport(QVTReportAsker report) = 0;
    virtual mirvo::Calendar calendarForSecurityIncomeReport(QVTReportAsker report) = 0;
    virtual QVTCurrency *currencySecurityIncomeReport(QVTReportAsker report) = 0;
    virtual QDateTime endDateForSecurityIncomeReport(QVTReportAsker report) = 0;
    virtual QDateTime startDateForSecurityIncomeReport(QVTReportAsker report) = 0;
};

class QVTSecurityDetailReportDataSource
{
public:
    virtual ~QVTSecurityDetailReportDataSource() = default;
    // The source account of that id; none for an account outside the report.
    virtual QVTPrimaryAccount *securityDetailReportPrimaryAccountForId(QVTReportAsker report, const QString &accountID) = 0;
    virtual QDateTime startDateForSecurityDetail(QVTReportAsker report) = 0;
    virtual QDateTime endDateForSecurityDetail(QVTReportAsker report) = 0;
    virtual mirvo::Calendar calendarForSecurityDetail(QVTReportAsker report) = 0;
    virtual QVTCurrency *currencyForSecurityDetail(QVTReportAsker report) = 0;
};
