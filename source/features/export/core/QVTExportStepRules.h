#pragma once
// The rules of the export assistant's steps, without their windows: the
// type descriptions, the tax years, the default date range, and which
// accounts and categories are listed, ticked and enabled.

#include "QVTExportInfo.h"

#include "calendar/Calendar.h"

#include <QList>
#include <QString>

class QVTAccountsPackage;
class QVTCategory;
class QVTPrimaryAccount;

class QVTExportStepRules
{
public:
    // The type step's description of an export type (empty for an unknown one).
    static QString fileTypeDescription(qint32 exportType);

    // The date of the first line item in register order of every active
    // source account, the earliest of them; `now` when there is none.
    static QDateTime firstDate(QVTAccountsPackage *package, const QDateTime &now);
    // One year per whole year from the first date to now, plus one, from the
    // first date's year on: the current year once its anniversary passed.
    static QList<int> taxYears(const QDateTime &firstDate, const QDateTime &now, const mirvo::Calendar &calendar);
    // Year Y is [1 January Y, 1 January Y + 1) in the calendar.
    static void chooseTaxYear(QVTExportInfo &info, int year, const mirvo::Calendar &calendar);
    // The date step's defaults, set only the first time (later visits keep them).
    static void prepareDateRange(QVTExportInfo &info, const QDateTime &now);

    // Account step.
    static QList<QVTPrimaryAccount *> listedAccounts(const QVTExportInfo &info);
    static void preselectAccounts(QVTExportInfo &info);
    // A QIF file holds one currency: while the list is not empty, accounts
    // in another currency than its last account's are disabled.
    static bool isAccountEnabled(const QVTExportInfo &info, const QVTPrimaryAccount *account);
    // False (and nothing changes) for a disabled account.
    static bool setAccountTicked(QVTExportInfo &info, QVTPrimaryAccount *account, bool ticked);

    // Category step (tax export): the active categories that have a tax code.
    static QList<QVTCategory *> listedCategories(const QVTExportInfo &info);
    static void preselectCategories(QVTExportInfo &info);
    static bool setCategoryTicked(QVTExportInfo &info, QVTCategory *category, bool ticked);

    // Every active category of the document, in the document's order.
    static QList<QVTCategory *> activeCategories(QVTAccountsPackage *package);

private:
    // Takes out the accounts a QIF export cannot hold beside the last one.
    static void dropAccountsInOtherCurrencies(QVTExportInfo &info);
};
