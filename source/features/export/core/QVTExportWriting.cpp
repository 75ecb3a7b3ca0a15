/*
 * Turns the choices in a QVTExportInfo into QIF or TXF text and saves it. writeToPath() is the way
 * through: it picks qifText() or txfText() by export type, looks at the missing exchange rates in
 * the returned Output, and only then hands the text to QVTExportFileSaver. The whole text is built
 * in memory first, so a refusal for missing rates never touches the disk. QIF registers come
 * either as rows or as objects, depending on what is already loaded; TXF works on objects and is
 * the only type that reports missing rates.
 */
#include "QVTExportWriting.h"

#include "QVTExportErrors.h"
#include "QVTExportFileSaver.h"
#include "QVTExportStepRules.h"
#include "QVTQIFRegisterRows.h"
#include "QVTQIFWriter.h"
#include "QVTTXFWriter.h"

#include "portfolio/QVTAccountPortfolio.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"

#include "store/ManagedObjectContext.h"

#include <algorithm>

namespace {

// A register read in full already (drawn, searched, exported) shows it in
// its first, middle and last entries.
bool isLoaded(const QList<QVTLineItem *> &lineItems)
{
    // The fault check comes first so that a line item not yet read counts as not loaded without
    // being asked for its transaction.
    const auto loaded = [](const QVTLineItem *lineItem) {
        const QVTTransaction *transaction = lineItem->isFault() ? nullptr : lineItem->transaction();
        return transaction && !transaction->isFault();
    };
    // Three samples stand for the whole register: of 5 entries, those at 0, 2 and 4. It is a cheap
    // guess that only steers how data is read. The empty check must stay first, as first() and
    // last() need an entry.
    return lineItems.isEmpty()
        || (loaded(lineItems.first()) && loaded(lineItems.at(lineItems.size() / 2)) && loaded(lineItems.last()));
}

// Every register kept in order and read in full: its objects are at hand.
bool registersLoaded(const QList<QVTPrimaryAccount *> &accounts)
{
    // The order check comes first, so orderedLineItems() is not called for an account that keeps
    // no order. With no accounts at all the result is true.
    return std::all_of(accounts.cbegin(), accounts.cend(), [](QVTPrimaryAccount *account) {
        return account->keepsLineItemOrder() && isLoaded(account->orderedLineItems());
    });
}

} // namespace

// Reads a register in batches, so that the writer need not load its objects one by one. The order
// matters: the line items first, then their transactions and securities, and last the line items
// of those transactions, which hold the other sides of each entry.
void QVTExportWriting::loadRegister(QVTPrimaryAccount *account, const QList<QVTLineItem *> &lineItems)
{
    mirvo::ManagedObjectContext *context = account->managedObjectContext();
    if (!context || lineItems.isEmpty() || isLoaded(lineItems))
        return;
    account->loadOrderedLineItemsFrom(lineItems, 0);
    const QList<mirvo::ManagedObject *> objects(lineItems.cbegin(), lineItems.cend());
    context->prefetchRelationship(objects, QStringLiteral("transaction"), nullptr);
    context->prefetchRelationship(objects, QStringLiteral("security"), nullptr);
    QList<mirvo::ManagedObject *> transactions;
    transactions.reserve(objects.size());
    // Collecting the transactions has to wait for the prefetch above; before it, each
    // transaction() call could cause a load of its own.
    for (const QVTLineItem *lineItem : lineItems) {
        if (QVTTransaction *transaction = lineItem->transaction())
            transactions.append(transaction);
    }
    context->prefetchRelationship(transactions, QStringLiteral("lineItems"), nullptr);
}

QVTCurrency *QVTExportWriting::exportCurrency(const QVTExportInfo &info)
{
    // Falls back step by step: the default currency, the display currency, then that of the first
    // exported account. The result is null without a package or when none of these exists, so
    // callers must be ready for null.
    QVTAccountsPackage *package = info.accountsPackage();
    if (!package)
        return nullptr;
    if (QVTCurrency *currency = package->defaultCurrencyCreate(false))
        return currency;
    if (QVTCurrency *currency = package->displayCurrency())
        return currency;
    return info.exportAccounts().isEmpty() ? nullptr : info.exportAccounts().first()->currency();
}

QVTExportWriting::Output QVTExportWriting::qifText(const QVTExportInfo &info, const mirvo::Locale &locale,
                                                   const QTimeZone &timeZone)
{
    // The order of the writer calls is the order of the file: accounts, categories, register
    // entries, then securities.
    QVTQIFWriter writer(locale, timeZone);
    const QList<QVTPrimaryAccount *> &accounts = info.exportAccounts();
    writer.writeQIFDataForAccounts(accounts);
    writer.writeQIFDataForCategories(QVTExportStepRules::activeCategories(info.accountsPackage()));
    // A saved document's registers are read as rows, in a query per
    // entity; one with unsaved changes or securities, or whose registers
    // are read in full already, as objects.
    QVTAccountsPackage *package = info.accountsPackage();
    // No value here means the object path below, either because the registers are already loaded
    // or because read() declined.
    const std::optional<QVTQIFRegisterRows> rows =
        package && !registersLoaded(accounts)
        ? QVTQIFRegisterRows::read(package->managedObjectContext(), accounts, info.startDate(), info.endDate())
        : std::nullopt;
    if (rows) {
        writer.reserve(rows->entryCount());
        // Rows are found by the account's position, so this must be the same list, in the same
        // order, that was given to read().
        for (qsizetype i = 0; i < accounts.size(); ++i)
            writer.writeQIFDataForRegisterRows(*rows, i, accounts.at(i));
    } else {
        QList<QList<QVTLineItem *>> registers;
        qsizetype entries = 0;
        // All registers are collected before any is written, because the total is needed to
        // reserve space once. The heavier loading waits until each register's turn.
        for (QVTPrimaryAccount *account : accounts) {
            registers.append(account->orderedLineItemsBetweenStartDate(info.startDate(), info.endDate()));
            entries += registers.last().size();
        }
        writer.reserve(entries);
        for (qsizetype i = 0; i < accounts.size(); ++i) {
            loadRegister(accounts.at(i), registers.at(i));
            writer.writeQIFDataForLineItems(registers.at(i), accounts.at(i));
        }
    }
    QList<QVTSecurity *> securities;
    if (!accounts.isEmpty() && info.accountsPackage()) {
        // The accounts of a QIF export share one currency, so the last account's decides which
        // securities belong in the file.
        const QVTCurrency *currency = accounts.last()->currency();
        for (QVTSecurity *security : info.accountsPackage()->orderedActiveSecurities()) {
            if (security->currency() == currency)
                securities.append(security);
        }
    }
    writer.writeQIFDataForSecurities(securities);
    return Output{writer.qifString(), {}};
}

QVTExportWriting::Output QVTExportWriting::txfText(const QVTExportInfo &info, const mirvo::Calendar &calendar,
                                                   const QDateTime &today, const mirvo::Locale &locale)
{
    // Must not be null once categories are chosen, as it is used below without a check.
    QVTAccountsPackage *package = info.accountsPackage();
    QVTTXFWriter writer(package, calendar, today, locale);
    QVTCurrency *currency = exportCurrency(info);
    // Always holds a list, even an empty one, so lineItemsFromAccount() is never called with the
    // optional unset.
    const std::optional<QList<QVTPrimaryAccount *>> accounts = info.exportAccounts();
    for (QVTCategory *category : info.exportCategories()) {
        const QList<QVTLineItem *> lineItems =
            package->lineItemsFromAccount(category, info.startDate(), info.endDate(), accounts);
        if (!lineItems.isEmpty())
            writer.writeTXFDataForLineItems(lineItems, currency, 1);
    }
    for (QVTPrimaryAccount *account : info.exportAccounts()) {
        if (!account->supportsSecurityLineItems())
            continue;
        QVTAccountPortfolio portfolio(account);
        // The portfolio has to be loaded before its items are asked for. Loading takes no dates;
        // the range goes to the writer instead.
        portfolio.loadData();
        writer.writeTXFDataForPortfolioSecurityItems(portfolio.orderedSecurityItems(), currency, info.startDate(),
                                                     info.endDate());
    }
    // Nothing of the year to report is still a valid file: its header.
    writer.writeHeaderIfNeeded();
    // Has to come after all the writing, so that the rates found missing on the way are included.
    return Output{writer.txfString(), writer.missingRates()};
}

// Gives a list for the error message, such as "USD to EUR, GBP to EUR".
QString QVTExportWriting::describeMissingRates(const QVTMissingExchangeRates &missing)
{
    QStringList pairs;
    for (const QVTMissingExchangeRates::Pair &pair : missing.pairs())
        pairs.append(qvtLocalizedString(QStringLiteral("%1 to %2")).arg(pair.first, pair.second));
    return pairs.join(QLatin1String(", "));
}

bool QVTExportWriting::writeToPath(const QVTExportInfo &info, const QString &path, bool allowMissingRates,
                                   const mirvo::Calendar &calendar, const QDateTime &today, const mirvo::Locale &locale,
                                   qint64 *bytes, QVTMissingExchangeRates *missingRates, mirvo::Error *error)
{
    const Output output = info.exportType() == QVTExportInfo::TXF ? txfText(info, calendar, today, locale)
                                                                   : qifText(info, locale, calendar.timeZone());
    // Filled in before the decision below, so the caller learns the missing rates on refusal and
    // also when the file is written despite them. It can then ask the user and call again with
    // allowMissingRates set.
    if (missingRates)
        *missingRates = output.missingRates;
    if (!output.missingRates.isEmpty() && !allowMissingRates) {
        if (error)
            *error = mirvo::Error(QString::fromLatin1(kQVTExportErrorDomain), QVTExportMissingExchangeRatesError,
                                  qvtLocalizedString(QStringLiteral("No exchange rate is known for %1."))
                                      .arg(describeMissingRates(output.missingRates)));
        return false;
    }
    return QVTExportFileSaver::saveString(output.text, path, bytes, error);
}
