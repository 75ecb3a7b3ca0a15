/*
 * Ties a report's account and category items to their report and to the account each stands for.
 * The report is a real to-one relationship, while the account is kept only as its ID string and
 * looked up in the accounts package on every read. The getters therefore give null without a
 * package or a stored ID.
 */
#include "reports/QVTReport.h"
#include "reports/QVTReportAccountItem.h"
#include "reports/QVTReportCategoryItem.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTPrimaryAccount.h"

#include "base/QVTFLogging.h"

QVTReport *QVTReportAccountItem::report() const
{
    return dynamic_cast<QVTReport *>(toOne(QStringLiteral("report")));
}

void QVTReportAccountItem::setReport(QVTReport *report)
{
    setToOne(QStringLiteral("report"), report);
}

QVTPrimaryAccount *QVTReportAccountItem::primaryAccount() const
{
    const QString id = accountID();
    QVTAccountsPackage *package = accountsPackage();
    return package && !id.isEmpty() ? package->primaryAccountForId(id) : nullptr;
}

void QVTReportAccountItem::setPrimaryAccount(const QVTPrimaryAccount *account)
{
    // An empty ID would read back as no account, so the setter logs a warning and leaves the
    // earlier link in place.
    if (account && account->uniqueID().isEmpty()) {
        qCWarning(qvtfLogCategory).noquote()
            << QStringLiteral("account %1 didn't have permanent id to set on ReportAccountItem").arg(account->name());
        return;
    }
    // Null clears the link by storing an empty string.
    setStringValue(QStringLiteral("accountID"), account ? account->uniqueID() : QString());
}

QVTReport *QVTReportCategoryItem::report() const
{
    return dynamic_cast<QVTReport *>(toOne(QStringLiteral("report")));
}

void QVTReportCategoryItem::setReport(QVTReport *report)
{
    setToOne(QStringLiteral("report"), report);
}

QVTAccount *QVTReportCategoryItem::category() const
{
    const QString id = categoryID();
    QVTAccountsPackage *package = accountsPackage();
    if (!package || id.isEmpty())
        return nullptr;
    // Categories win when both lookups know the ID; the fallback is needed because setCategory()
    // takes any QVTAccount.
    if (QVTCategory *found = package->categoryForId(id))
        return found;
    return package->primaryAccountForId(id);
}

void QVTReportCategoryItem::setCategory(const QVTAccount *category)
{
    // Returns before the write, so a category without an ID doesn't erase the one already set.
    if (category && category->uniqueID().isEmpty()) {
        qCWarning(qvtfLogCategory).noquote()
            << QStringLiteral("category %1 didn't have permanent id to set on ReportCategoryItem").arg(category->name());
        return;
    }
    setStringValue(QStringLiteral("categoryID"), category ? category->uniqueID() : QString());
}
