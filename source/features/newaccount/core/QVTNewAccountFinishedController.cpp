/*
 * Turns a typed balance into an adjusting transaction, settles and saves the account, and adds the
 * portfolio report to the document. The functions keep no state of their own and reach the
 * package, its calendar and its undo manager through the account or document passed in. The
 * opening balance belongs before the commit, because the commit counts the line items and then
 * saves.
 */
#include "QVTNewAccountFinishedController.h"

#include "calendar/Calendar.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "reports/QVTReport.h"
#include "reports/QVTReportsFeaturePackage.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

using mirvo::Decimal;

namespace QVTNewAccountFinishedController {

namespace {

QDateTime startOfToday(QVTAccountsPackage *package)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Without a package there is no calendar to ask; an invalid QTime makes QDateTime use midnight
    // of the date.
    return package ? package->packageCalendar().startOfDay(now) : QDateTime(now.date(), QTime());
}

} // namespace

QDateTime dayBeforeFirstLineItem(QVTPrimaryAccount *account)
{
    QVTAccountsPackage *package = account->accountsPackage();
    const QList<QVTLineItem *> items = account->orderedLineItems();
    // A first line item without a transaction has no date to step back from, so it is treated like
    // an empty account.
    if (items.isEmpty() || !items.first()->transaction())
        return startOfToday(package);
    const QDateTime first = items.first()->transaction()->date();
    if (!package)
        return first.addDays(-1);
    mirvo::DateComponents back;
    back.day = -1;
    return package->packageCalendar().dateByAddingComponents(back, first);
}

QVTLineItem *createLineItemForBalance(const std::optional<Decimal> &balance, const QDateTime &date,
                                      QVTPrimaryAccount *account)
{
    // NaN has to be stopped here, since a difference made from it would not count as zero and
    // would end up as an amount.
    if (!balance || !account || balance->isNaN())
        return nullptr;
    // A fresh account has no total yet: all of the typed balance is new.
    account->settleBalances();
    // Only the gap is booked: with a total of 100.00, a balance of 250.00 gives 150.00 and a
    // balance of 40.00 gives -60.00. Balances are settled first so that the total is current.
    const Decimal difference = *balance - account->totalBalance();
    if (difference.isZero())
        return nullptr;
    const QDateTime when = date.isValid() ? date : dayBeforeFirstLineItem(account);
    QVTLineItem *item = account->insertNewTransaction(when);
    QVTTransaction *transaction = item ? item->transaction() : nullptr;
    if (!transaction)
        return nullptr;
    transaction->beginEditing();
    item->setAccountAmount(difference);
    // The sign of the difference picks the type, not the sign of the balance: going from 100.00 to
    // 40.00 is a withdrawal although the balance stays positive.
    if (QVTAccountsPackage *package = account->accountsPackage())
        transaction->setTransactionType(package->transactionTypeForIdentifier(
            difference.isNegative() ? QStringLiteral("Withdrawal") : QStringLiteral("Deposit")));
    transaction->setTitle(qvtLocalizedString(QStringLiteral("Balance Adjust")));
    transaction->endEditing();
    // The balance the account opens with comes before whatever else its day holds.
    account->placeLineItemFirstInItsDay(item);
    return item;
}

bool commitAccount(QVTPrimaryAccount *account, mirvo::Error *error)
{
    if (!account || !account->accountsPackage()) {
        mirvo::setError(error, mirvo::Error(QStringLiteral("QVTNewAccountDomain"), 1,
                                            QStringLiteral("There is no account to commit.")));
        return false;
    }
    account->settleBalances();
    // An account holding only its balance adjustment has one line item and gets no import date;
    // from two on it does.
    if (account->orderedLineItems().size() > 1)
        account->setLastImportDate(QDateTime::currentDateTimeUtc());
    return account->accountsPackage()->save(error);
}

bool addPortfolioReportIfNeeded(QVTAccountsPackage &document, qint32 accountType)
{
    // Other account types leave before the reports package is even asked for.
    if (accountType != 4 && accountType != 13)
        return false;
    auto *reports = QVTAccountsPackageReports::reportsFeaturePackage(document);
    if (!reports)
        return false;
    // It comes with the account, which no Undo takes back either.
    const mirvo::UndoRegistrationPause quiet(document.managedObjectContext() ? document.managedObjectContext()->undoManager()
                                                                             : nullptr);
    const bool added = reports->insertPortfolioReportIfMissing() != nullptr;
    // The pause lasts until the function returns, so pending changes are processed while it still
    // holds; left for later, they would be handled with undo registration on again.
    if (document.managedObjectContext())
        document.managedObjectContext()->processPendingChanges();
    return added;
}

} // namespace QVTNewAccountFinishedController
