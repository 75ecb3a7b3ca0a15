/*
 * Turns one import dictionary into a transaction of an account, with its other side, splits,
 * security details and price, and looks after the account's import and OFX settings records. The
 * leading function resolves the category through the shared account cache, then either makes a
 * plain transaction whole or opens an editing bracket in which the split and security helpers fill
 * the line items. Order matters inside the bracket: the security step reads the type and note
 * already set on the transaction, and the price step reads what the security step stored.
 * Unresolved names and refused values are logged and the import goes on.
 */
#include "QVTPrimaryAccountImport.h"

#include "QVTImportDictionaryKeys.h"
#include "QVTImportLogging.h"
#include "settings/AccountImportAttributes.h"

#include "securities/QVTSecurityPrice.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include "base/QVTFAssertionHandler.h"
#include "calendar/Calendar.h"
#include "predicate/KeyValueCoding.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

using mirvo::Decimal;
using mirvo::Error;
using mirvo::ManagedObject;

namespace QVTImportValues {

std::optional<Decimal> decimalValue(const QVariant &value)
{
    // An absent key and a stored null both mean "missing", which callers must be able to tell from
    // a real zero: a missing price stays unset, while a price of 0 is a value.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.metaType() == QMetaType::fromType<Decimal>()) {
        const Decimal number = value.value<Decimal>();
        // NaN is turned into a missing value here, so that it can't spread through the sums and
        // sign tests that follow.
        if (number.isNaN())
            return std::nullopt;
        return number;
    }
    // Text, and any other value by its text: a number the decimal cannot
    // hold exactly is missing, as text that is no number is.
    if (value.metaType() == QMetaType::fromType<QString>())
        return Decimal::fromStringExactly(value.toString().trimmed());
    return Decimal::fromStringExactly(value.toString());
}

// For places that need a number whatever the file holds: missing or unreadable input counts as 0.
// Use decimalValue where missing and zero have to stay apart.
Decimal amountValue(const QVariant &value)
{
    return decimalValue(value).value_or(Decimal(0));
}

} // namespace QVTImportValues

namespace QVTPrimaryAccountImportDetail {

// These identifiers serve both to look types up in the package and to compare against a
// transaction's type as exact text, so they have to match the package's spelling, including case
// and spaces.
const QString kSellType = QStringLiteral("Sell");
const QString kSplitType = QStringLiteral("Split");
const QString kDepositType = QStringLiteral("Deposit");
const QString kWithdrawalType = QStringLiteral("Withdrawal");
const QString kMoveSharesType = QStringLiteral("Move Shares");

// Yields an empty string for a null transaction or one without a type, so callers can compare the
// result with the type names without checking for null first.
QString typeIdentifier(const QVTTransaction *transaction)
{
    const QVTTransactionType *type = transaction ? transaction->transactionType() : nullptr;
    return type ? type->identifier() : QString();
}

bool hasValue(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    return value.isValid() && !value.isNull();
}

QString errorText(const Error &error)
{
    return error.localizedDescription();
}

// The account a transfer names when neither the document nor the file
// brought it yet: a transfer stays a transfer, so the account is made (a
// checking account unless the file's section tells its type). Null when the
// name is refused (a category holds it), which the category road then finds.
QVTAccount *accountForTransfer(QVTPrimaryAccount &account, const QString &name, const QVariant &accountType,
                               QVTImportCachedAccounts &cache)
{
    QVTAccountsPackage *package = account.accountsPackage();
    if (!package || name.trimmed().isEmpty())
        return nullptr;
    // A missing account type is passed on as 0. The new account takes the currency of the account
    // being imported into, and its name is trimmed, whereas the log line shows the name as it
    // came.
    Error error;
    QVTPrimaryAccount *made = package->insertNewPrimaryAccount(
        name.trimmed(), accountType.isValid() ? accountType.toInt() : 0, account.currency(), &error);
    if (!made)
        qCInfo(qvtImportLog).noquote()
            << QStringLiteral("Couldn't make account for transfer to %1 error is %2").arg(name, errorText(error));
    cache.noteMadeAccount(made);
    return made;
}

// A category or account of that name, for the single-category road.
QVTAccount *resolveCategory(QVTPrimaryAccount &account, const QString &name, QVTImportCachedAccounts &cache,
                            bool isTransfer, const QVariant &transferAccountType)
{
    // The order of the attempts decides what a name means: the cache, then an existing account,
    // then (for transfers) a new account, and last a category, which is made if need be. An
    // account therefore wins over a category of the same name here, even when the line isn't
    // marked as a transfer.
    if (QVTAccount *cached = cache.accountForName(name))
        return cached;
    QVTAccountsPackage *package = account.accountsPackage();
    QVTAccount *result = package ? cache.primaryAccountForName(package->managedObjectContext(), name) : nullptr;
    if (!result && isTransfer)
        result = accountForTransfer(account, name, transferAccountType, cache);
    Error error;
    if (!result)
        result = QVTPrimaryAccountImport::categoryForBaseName(account, name, &error, &cache);
    if (!result)
        qCInfo(qvtImportLog).noquote()
            << QStringLiteral("Couldn't make category for name %1 error is %2").arg(name, errorText(error));
    // The outcome is filed under the name as the file wrote it. The category made may carry
    // another name, such as "Food 1" when "Food" was refused, so filing it under its own name
    // would not serve the next "Food" line.
    cache.cacheAccount(name, result);
    return result;
}

// The same for a split, which tries a category first.
QVTAccount *resolveSplitCategory(QVTPrimaryAccount &account, const QVariantMap &split, QVTImportCachedAccounts &cache)
{
    const QString name = split.value(QVTImportKey::category).toString();
    if (QVTAccount *cached = cache.accountForName(name))
        return cached;
    QVTAccountsPackage *package = account.accountsPackage();
    if (!package || name.isEmpty())
        return nullptr;
    const bool isTransfer = split.value(QVTImportKey::transfer).toBool();
    // A transfer names an account first; a category of its name is found
    // only when no account can have it.
    QVTAccount *result = isTransfer ? nullptr : cache.categoryForFullName(package->managedObjectContext(), name);
    if (!result)
        result = cache.primaryAccountForName(package->managedObjectContext(), name);
    if (!result && isTransfer)
        result = accountForTransfer(account, name, split.value(QVTImportKey::transferAccountType), cache);
    Error error;
    if (!result)
        result = QVTPrimaryAccountImport::categoryForBaseName(account, name, &error, &cache);
    if (!result)
        qCInfo(qvtImportLog).noquote()
            << QStringLiteral("Couldn't make category for name %1 error is %2").arg(name, errorText(error));
    cache.cacheAccount(name, result);
    return result;
}

void applyTransferInfo(QVTAccountsPackage *package, const QVariantMap &info, QVTLineItem *lineItem)
{
    QVTTransaction *transaction = lineItem->transaction();
    // The type belongs to the whole transaction, so one split carrying this name changes it for
    // all line items. The function that made the transaction notices this by comparing the type
    // before and after the splits.
    if (info.value(QVTImportKey::transactionTypeName).toString() == kMoveSharesType) {
        if (QVTTransactionType *type = package->transactionTypeForIdentifier(kMoveSharesType))
            transaction->setTransactionType(type);
    }
    const QString securityName = info.value(QVTImportKey::securityName).toString();
    if (!securityName.isEmpty()) {
        QVTSecurity *security = package->securityWithName(securityName);
        Error error;
        // A security the package doesn't know ends in the same log line as one the validation
        // refuses; in the first case the error text comes from an untouched Error. Either way the
        // split stays, without the security being set.
        if (security && lineItem->validateSecurity(security, &error))
            lineItem->setSecurity(security);
        else
            qCInfo(qvtImportLog).noquote()
                << QStringLiteral("error setting security on split. error is %1").arg(errorText(error));
    }
    // Shares and commission are written even when missing, which hands the line item an empty
    // value. The price is written only when the file gives one, so that a missing price leaves the
    // line item's own value alone.
    lineItem->setSecurityShares(QVTImportValues::decimalValue(info.value(QVTImportKey::numberOfShares)));
    lineItem->setSecurityCommission(QVTImportValues::decimalValue(info.value(QVTImportKey::commission)));
    if (hasValue(info, QVTImportKey::price))
        lineItem->setSecurityPricePerShare(QVTImportValues::decimalValue(info.value(QVTImportKey::price)));
}

// The shares of the security the account holds in its other line items.
Decimal sharesHeldElsewhere(QVTPrimaryAccount &account, const QVTSecurity *security, const QVTLineItem *except)
{
    Decimal held(0);
    mirvo::ManagedObjectContext *context = account.managedObjectContext();
    if (!context || !security)
        return held;
    // The query runs on the account's own context and matches line items by account and security
    // together, so holdings of the same security in other accounts don't count.
    const mirvo::FetchRequest request(
        QStringLiteral("LineItem"),
        mirvo::Predicate::parse(QStringLiteral("account == %@ AND security == %@"),
                                {mirvo::ObjectReference::toVariant(&account),
                                 mirvo::ObjectReference::toVariant(security)}));
    Error error;
    for (ManagedObject *object : context->executeFetchRequest(request, &error)) {
        const auto *lineItem = dynamic_cast<const QVTLineItem *>(object);
        // The line being imported is left out because its shares may already be set from the file
        // and would be counted as held before the split. A line without shares adds 0.
        if (lineItem && lineItem != except)
            held = held + lineItem->securityShares().value_or(Decimal(0));
    }
    return held;
}

const QString kOFXSettingsEntity = QStringLiteral("OFXSettings");
// The predicate in recordForAccount spells this attribute name out, so the two must change
// together or stored records will no longer be found.
const QString kAccountIDKey = QStringLiteral("accountID");

ManagedObject *recordForAccount(const QVTPrimaryAccount &account, const QString &entity)
{
    mirvo::ManagedObjectContext *context = account.managedObjectContext();
    const QString accountID = account.uniqueID();
    // An account without an id has no record to find. Going on would match any record whose
    // accountID is empty too.
    if (!context || accountID.isEmpty())
        return nullptr;
    mirvo::FetchRequest request(entity, mirvo::Predicate::parse(QStringLiteral("accountID == %@"), {accountID}));
    request.fetchLimit = 1;
    Error error;
    const QList<ManagedObject *> records = context->executeFetchRequest(request, &error);
    return records.isEmpty() ? nullptr : records.first();
}

void replaceRecordForAccount(QVTPrimaryAccount &account, const QString &entity, ManagedObject *record)
{
    mirvo::ManagedObjectContext *context = account.managedObjectContext();
    if (!context)
        return;
    // Keeps one record per account: the old one is deleted before the new one takes its id.
    // Passing the record already in place keeps it, and passing null only removes what is there.
    if (ManagedObject *present = recordForAccount(account, entity); present && present != record)
        context->deleteObject(present);
    if (record)
        record->setStringValue(kAccountIDKey, account.uniqueID());
}

} // namespace QVTPrimaryAccountImportDetail

namespace QVTPrimaryAccountImport {

using namespace QVTPrimaryAccountImportDetail;

// Gives the root line item, the one on the account's own side, or null when the account has no
// package or context or the transaction can't be made. All these early returns come before
// beginEditing, so no bracket is left open. The caller's cache is shared by the lines of a run, so
// a name made for one line is found again by the next.
QVTLineItem *insertNewTransactionFromImportDictionary(QVTPrimaryAccount &account, const QVariantMap &dictionary,
                                                      QVTImportCachedAccounts &cachedAccounts)
{
    QVTAccountsPackage *package = account.accountsPackage();
    if (!package || !account.managedObjectContext())
        return nullptr;

    const QDateTime dated = dictionary.value(QVTImportKey::date).toDateTime();
    // A missing or unreadable date becomes the present moment in UTC, so the line is still
    // imported.
    const QDateTime date = dated.isValid() ? dated : QDateTime::currentDateTimeUtc();
    const Decimal amount = QVTImportValues::amountValue(dictionary.value(QVTImportKey::amount));
    const QVariantList splits = dictionary.value(QVTImportKey::splits).toList();
    const QString typeName = dictionary.value(QVTImportKey::transactionTypeName).toString();
    // An unknown or absent type name is no failure. The null pointer later selects the type by the
    // sign of the amount, unless a security or a split settles the matter.
    QVTTransactionType *namedType = package->transactionTypeForIdentifier(typeName);
    if (!namedType)
        qCDebug(qvtImportLog).noquote() << QStringLiteral("didn't get a transaction type for identifier %1").arg(typeName);
    auto typeOfFlow = [package](const Decimal &accountAmount) {
        // Zero counts as a deposit: -12.50 gives a withdrawal, 12.50 and 0 both give a deposit.
        return package->transactionTypeForIdentifier(accountAmount < Decimal(0) ? kWithdrawalType : kDepositType);
    };

    // A line without splits names its other side by category, found (or
    // made) once for either way of making the transaction below.
    QVTAccount *counterAccount = nullptr;
    if (splits.isEmpty()) {
        const QString categoryName = dictionary.value(QVTImportKey::category).toString();
        counterAccount = categoryName.isEmpty()
                             ? nullptr
                             : resolveCategory(account, categoryName, cachedAccounts,
                                               dictionary.value(QVTImportKey::categoryIsTransfer).toBool(),
                                               dictionary.value(QVTImportKey::transferAccountType));
    }
    // Most statement lines are one amount against one category (or none) in
    // an account without securities: such a transaction is made whole at
    // once, as the editing bracket below would leave it, typed by its name
    // or else by the sign of its amount.
    QVTLineItem *root = nullptr;
    if (splits.isEmpty() && !account.supportsSecurityLineItems()) {
        // A category name can resolve to the very account being imported into. A transaction can't
        // usefully have that account on both sides, so the other side is then left without one,
        // and the bracketed road below does the same.
        QVTAccount *otherSide = counterAccount == &account ? nullptr : counterAccount;
        // The sign is taken after rounding to the currency, so a tiny negative amount that rounds
        // to 0 is typed as a deposit. If rounding gives no result, the raw amount decides.
        QVTTransactionType *type = namedType ? namedType : typeOfFlow(QVTCurrency::round(amount).value_or(amount));
        // The other side gets the negated amount so the two cancel out: a payment of -40 is stored
        // as -40 here and 40 against the category. A null result isn't final, as the general road
        // below then gets its turn.
        root = account.insertNewPlainTransaction(date, amount, {{otherSide, -amount, std::nullopt}}, -1, type);
    }
    // Remembers which road made the transaction. A plain one already has its type, amounts and
    // other side, so the steps guarded by this flag, the editing bracket among them, must be
    // skipped for it.
    const bool plain = root != nullptr;
    if (!root)
        root = account.insertNewTransaction(date);
    if (!root)
        return nullptr;
    QVTTransaction *transaction = root->transaction();

    // Has to come before the security step, which builds the line item's memo from the
    // transaction's note.
    transaction->setTitleAndNote(dictionary.value(QVTImportKey::payee).toString(),
                                 dictionary.value(QVTImportKey::memo).toString());
    root->setCleared(true);

    if (hasValue(dictionary, QVTImportKey::checkNumber)) {
        bool readable = false;
        const qint64 number = dictionary.value(QVTImportKey::checkNumber).toLongLong(&readable);
        // Text that is no integer and the number 0 both leave the check number unset.
        if (readable && number != 0)
            transaction->setCheckNumber(number);
    }

    bool typeWasSet = plain;
    if (namedType && !plain) {
        // Set before the security step, because processSecurityInfoForImportDict reads the type
        // from the transaction to decide on the sign of a sale and on how a split is treated.
        transaction->setTransactionType(namedType);
        typeWasSet = true;
    }

    // A plain transaction is balanced already; the others balance when
    // their bracket closes.
    if (!plain) {
        // From here to endEditing the amounts may disagree for a while, for instance when the root
        // has its amount and the splits don't yet. Every path that opens the bracket must reach
        // its close.
        transaction->beginEditing();
        if (root->canVaryTransactionAmount())
            root->setTransactionAmount(amount, Decimal(1), std::nullopt);

        if (!splits.isEmpty()) {
            // A type a split's transfer carried ("Move Shares") counts as set,
            // so the fallback by sign below does not undo it.
            const QVTTransactionType *typeBefore = transaction->transactionType();
            lineItemsForImportSplits(account, splits, root, cachedAccounts);
            typeWasSet = typeWasSet || transaction->transactionType() != typeBefore;
        } else {
            const QList<QVTLineItem *> siblings = root->orderedSiblingLineItems();
            // More than one sibling is reported through the assertion handler. If that returns,
            // the last sibling is used as the other side.
            if (siblings.size() >= 2)
                QVTFAssertionHandler::customHandler()->handleFailure(
                    QStringLiteral("siblings.size() < 2"), QStringLiteral("we should only have a total of 2 line items"));
            if (!siblings.isEmpty()) {
                QVTLineItem *otherSide = siblings.last();
                otherSide->setTransactionAmount(-amount, Decimal(1), std::nullopt);
                // Without a category, or when it resolved to this same account, the sibling keeps
                // the account it was created with.
                if (counterAccount && counterAccount != &account)
                    otherSide->setAccount(counterAccount);
            }
        }

        if (account.supportsSecurityLineItems()) {
            processSecurityInfoForImportDict(account, dictionary, root);
            // Must follow the security step, since it reads the security and price per share from
            // the root line item rather than from the dictionary.
            recordSecurityPrice(root);
        }
    }

    // Repeated for all line items because the splits may have added some since the root was
    // marked, and the other side of a plain transaction hasn't been marked at all.
    for (QVTLineItem *lineItem : transaction->orderedLineItems())
        lineItem->setCleared(true);

    if (root->security()) {
        if (dictionary.value(QVTImportKey::OFXReinvestment).toBool()) {
            root->setSecurityDistribution(3);
            root->setSecurityIncome(amount);
        }
        // Comes after the reinvestment case so that a distribution the file states outright
        // replaces the 3 set just above; the income set there remains.
        if (hasValue(dictionary, QVTImportKey::securityDistribution))
            root->setSecurityDistribution(dictionary.value(QVTImportKey::securityDistribution).toInt());
    } else if (!typeWasSet) {
        // Reached only without a security and without a type from the file or a split. It uses the
        // root's amount as the account now holds it, not the figure from the file.
        if (QVTTransactionType *type = typeOfFlow(root->accountAmount()))
            transaction->setTransactionType(type);
    }

    // Closed last, so that balancing sees the final type, accounts, amounts and security values
    // together.
    if (!plain)
        transaction->endEditing();
    return root;
}

// Gives the filled line items in the order of the splits. A split for which no line item could be
// made is passed over, so the result can be shorter than the input and its positions need not
// match.
QList<QVTLineItem *> lineItemsForImportSplits(QVTPrimaryAccount &account, const QVariantList &splits,
                                              QVTLineItem *rootLineItem, QVTImportCachedAccounts &cachedAccounts)
{
    QList<QVTLineItem *> lineItems;
    QVTAccountsPackage *package = account.accountsPackage();
    if (!rootLineItem || !package)
        return lineItems;
    QVTTransaction *transaction = rootLineItem->transaction();
    const qsizetype count = splits.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QVariantMap split = splits.at(i).toMap();
        QVTLineItem *lineItem = nullptr;
        // With two or more splits the first one takes over the sibling the new transaction already
        // has, which would otherwise remain as an extra line. Three splits thus fill one existing
        // line item and insert two. A single split always inserts its own.
        if (count > 1 && i == 0) {
            const QList<QVTLineItem *> siblings = rootLineItem->orderedSiblingLineItems();
            lineItem = siblings.isEmpty() ? nullptr : siblings.last();
        }
        if (!lineItem)
            lineItem = transaction->insertNewLineItem();
        if (!lineItem)
            continue;

        const QVariant amountValue = split.value(QVTImportKey::amount);
        // Split amounts carry the sign of the root, so they are negated for the other side: a root
        // of -100 with splits of -70 and -30 gives line items of 70 and 30. A missing amount is
        // logged and leaves the line item's amount as it was; unreadable text counts as 0.
        if (amountValue.isValid() && !amountValue.isNull())
            lineItem->setTransactionAmount(-QVTImportValues::amountValue(amountValue), Decimal(1), std::nullopt);
        else
            qCInfo(qvtImportLog) << "Got nil amount for split from imported file";

        QVTAccount *splitAccount = resolveSplitCategory(account, split, cachedAccounts);
        if (splitAccount && splitAccount != &account)
            lineItem->setAccount(splitAccount);

        lineItem->setMemo(split.value(QVTImportKey::memo).toString());

        const QVariantMap transferInfo = split.value(QVTImportKey::transferInfo).toMap();
        // Runs after the amount and account are set, so the security is validated against a line
        // item that already has them.
        if (!transferInfo.isEmpty())
            applyTransferInfo(package, transferInfo, lineItem);

        lineItems.append(lineItem);
    }
    return lineItems;
}

void processSecurityInfoForImportDict(QVTPrimaryAccount &account, const QVariantMap &dictionary,
                                      QVTLineItem *lineItem)
{
    QVTAccountsPackage *package = account.accountsPackage();
    if (!lineItem || !package)
        return;
    QVTTransaction *transaction = lineItem->transaction();
    // Read once and kept as text, so the tests below all go by the type the transaction had on
    // entry.
    const QString type = typeIdentifier(transaction);

    const QString symbol = dictionary.value(QVTImportKey::symbol).toString();
    // A symbol takes precedence. When one is given but not known to the package, the security's
    // name isn't tried and the line item gets no security here.
    QVTSecurity *security = symbol.isEmpty()
                                ? package->securityWithName(dictionary.value(QVTImportKey::securityName).toString())
                                : package->securityWithSymbol(symbol);
    Error error;
    if (security) {
        if (lineItem->validateSecurity(security, &error))
            lineItem->setSecurity(security);
        else
            qCInfo(qvtImportLog).noquote()
                << QStringLiteral("error setting security. error is %1").arg(errorText(error));
    }

    std::optional<Decimal> commission = QVTImportValues::decimalValue(dictionary.value(QVTImportKey::commission));
    error = Error();
    // The validation receives the variable's address, and what is stored is the variable after the
    // check, so a value adjusted there is the one that counts. The shares below work the same way.
    if (lineItem->validateSecurityCommission(&commission, &error))
        lineItem->setSecurityCommission(commission);
    else
        qCInfo(qvtImportLog).noquote()
            << QStringLiteral("had error setting commission. error is %1").arg(errorText(error));

    std::optional<Decimal> shares = QVTImportValues::decimalValue(dictionary.value(QVTImportKey::numberOfShares));
    // Shares leaving the account are negative. Files may state a sale as 10 or as -10; both end as
    // -10, because only positive numbers are turned round.
    if (shares && type == kSellType && *shares > Decimal(0))
        shares = -*shares;
    error = Error();
    if (lineItem->validateSecurityShares(&shares, &error))
        lineItem->setSecurityShares(shares);
    else
        qCInfo(qvtImportLog).noquote() << QStringLiteral("had error setting shares. error is %1").arg(errorText(error));

    if (dictionary.value(QVTImportKey::calculateStockSplitQuantity).toBool() && type == kSplitType) {
        // Works out the shares a split adds to those already held. With 20 in the file the ratio
        // is 20 / 10 - 1 = 1, so 100 held shares gain another 100; with 15 it is 0.5 and they gain
        // 50. The result replaces the share count stored above, and it relies on the security
        // having been set first.
        const Decimal ratio =
            QVTImportValues::amountValue(dictionary.value(QVTImportKey::numberOfShares)) / Decimal(10) - Decimal(1);
        std::optional<Decimal> splitShares = sharesHeldElsewhere(account, lineItem->security(), lineItem) * ratio;
        error = Error();
        if (lineItem->validateSecurityShares(&splitShares, &error))
            lineItem->setSecurityShares(splitShares);
        else
            qCInfo(qvtImportLog).noquote()
                << QStringLiteral("had error setting split shares. error is %1").arg(errorText(error));
    }

    lineItem->setSecurityPricePerShare(QVTImportValues::decimalValue(dictionary.value(QVTImportKey::price)));

    if (lineItem->security()) {
        error = Error();
        // The security is validated a second time because the first check ran before shares,
        // commission and price were in place. A deposit with neither shares nor price then gives
        // its security up and goes on as a plain deposit; other types keep it and the problem is
        // only logged.
        if (!lineItem->validateSecurity(lineItem->security(), &error)) {
            qCInfo(qvtImportLog).noquote() << QStringLiteral("Potential security error %1").arg(errorText(error));
            if (!lineItem->securityShares() && !lineItem->securityPricePerShare() && type == kDepositType)
                lineItem->setSecurity(nullptr);
            error = Error();
            if (lineItem->security() && !lineItem->validateSecurity(lineItem->security(), &error))
                qCInfo(qvtImportLog).noquote() << QStringLiteral("Possible additional error %1").arg(errorText(error));
        }
    }

    const QVTTransactionType *transactionType = transaction->transactionType();
    const qint32 distribution = lineItem->securityDistribution();
    // The file's amount becomes income only when the type can reinvest, the security amount is
    // exactly 0 and the distribution is neither 0 nor 3. The distribution tested is the one the
    // line item already has, since insertNewTransactionFromImportDictionary applies the file's own
    // value after this function.
    if (transactionType && transactionType->canReinvestSecurityValue() && distribution != 0 && distribution != 3
        && lineItem->securityAmount() == Decimal(0) && hasValue(dictionary, QVTImportKey::amount))
        lineItem->setSecurityIncome(QVTImportValues::amountValue(dictionary.value(QVTImportKey::amount)));

    if (type == kSplitType) {
        // A split changes the share count but moves no money, so both values are forced to 0 over
        // anything set before. The zero price also keeps recordSecurityPrice from storing one for
        // the split.
        lineItem->setSecurityPricePerShare(Decimal(0));
        lineItem->setAccountAmount(Decimal(0));
    }

    if (!lineItem->security() && type == kMoveSharesType)
        qCInfo(qvtImportLog) << "transaction type is move shares, but there is no security.  this is probably in a "
                                "mutual fund account.";

    if (!symbol.isEmpty())
        lineItem->setMemo(transaction->note() + QLatin1Char(' ') + symbol);
}

// Stores the trade's price as the security's closing price for that day, unless the day has one.
// It accepts a null line item, and does nothing without a security, a valid date or a price above
// 0.
void recordSecurityPrice(QVTLineItem *lineItem)
{
    QVTSecurity *security = lineItem ? lineItem->security() : nullptr;
    const QVTTransaction *transaction = lineItem ? lineItem->transaction() : nullptr;
    const std::optional<Decimal> price = lineItem ? lineItem->securityPricePerShare() : std::nullopt;
    mirvo::ManagedObjectContext *context = lineItem ? lineItem->managedObjectContext() : nullptr;
    QVTAccountsPackage *package = lineItem ? lineItem->accountsPackage() : nullptr;
    if (!security || !transaction || !price || !(*price > Decimal(0)) || !context || !package
        || !transaction->date().isValid())
        return;
    // Only a trade's price is the market's: shares moved in or out carry
    // their cost, which may be years old.
    const QVTTransactionType *type = transaction->transactionType();
    if (!type || type->movesSecurityPosition() || !(type->opensSecurityPosition() || type->closesSecurityPosition()))
        return;
    const QDateTime date = transaction->date();
    const mirvo::Calendar &calendar = package->packageCalendar();
    QVTSecurityPrice *emptyOfThatDay = nullptr;
    for (QVTSecurityPrice *known : QVTSecurityPrice::pricesForSecurityWithID(security->uniqueID(), context)) {
        // Days are compared by the package's calendar, not by exact time, so a trade at 10:00 and
        // a price recorded at 16:00 belong together.
        if (!calendar.isDate(known->date(), date))
            continue;
        // A price the document holds for the day (downloaded, entered or an
        // earlier trade's) stays.
        if (known->closingPrice())
            return;
        // A record for the day without a closing price is remembered and filled below, which
        // avoids a second record for the same day. The loop continues, as a later record may still
        // hold a price and end the matter.
        emptyOfThatDay = known;
    }
    QVTSecurityPrice *target = emptyOfThatDay ? emptyOfThatDay
                                              : QVTSecurityPrice::insertNewSecurityPriceForSecurityWithID(
                                                    security->uniqueID(), date, context);
    if (target)
        target->setClosingPrice(price);
}

// Finds or makes a category from a path with levels parted by colons. For "Auto:Fuel" with only
// "Auto" present, the first level is found and becomes the parent, and "Fuel" is made beneath it.
// The cache and the error pointer may both be null. If a lower level fails the result is null, but
// levels made before it remain.
QVTCategory *categoryForBaseName(QVTPrimaryAccount &account, const QString &fullName, Error *error,
                                 QVTImportCachedAccounts *cachedAccounts)
{
    QVTAccountsPackage *package = account.accountsPackage();
    if (!package)
        return nullptr;
    auto categoryForFullName = [&](const QString &name) {
        return cachedAccounts ? cachedAccounts->categoryForFullName(package->managedObjectContext(), name)
                              : package->categoryForFullName(name);
    };
    if (QVTCategory *existing = categoryForFullName(fullName))
        return existing;

    QVTCategory *parent = nullptr;
    const QStringList levels = fullName.split(QLatin1Char(':'));
    for (qsizetype level = 0; level < levels.size(); ++level) {
        const QString &levelName = levels.at(level);
        // The top level can go through the full-name lookup because its name is its whole path.
        // Lower names such as "Fuel" may occur under several parents, so they are looked up within
        // the parent reached so far.
        QVTCategory *found = level == 0 ? categoryForFullName(levelName)
                                        : package->categoryForName(levelName, parent);
        if (found) {
            parent = found;
            continue;
        }
        Error attemptError;
        QVTCategory *made = package->insertNewCategory(levelName, parent, &attemptError);
        // A name refused by a sibling or a source account gets a number; an
        // empty one would never be accepted, so it stops at the first free
        // number the same way.
        for (int suffix = 1; !made && suffix < 10000; ++suffix) {
            // Cleared before each attempt, so a success after refusals doesn't report an earlier
            // refusal. With "Food" refused, "Food 1" is tried next, then "Food 2", up to 9999.
            attemptError = Error();
            made = package->insertNewCategory(QStringLiteral("%1 %2").arg(levelName).arg(suffix), parent,
                                              &attemptError);
        }
        if (error)
            *error = attemptError;
        if (!made)
            return nullptr;
        // Built from the path as requested, without any number added on the way, because the cache
        // is asked about income and tax by the file's names. If "Auto" had to become "Auto 1", its
        // child is still asked about as "Auto:Fuel".
        const QString madeName = levels.mid(0, level + 1).join(QLatin1Char(':'));
        // New categories are debit ones unless the cache lists the path as income; without a cache
        // they all are.
        made->setDebit(!(cachedAccounts && cachedAccounts->makesIncomeCategory(madeName)));
        if (cachedAccounts && cachedAccounts->makesTaxableCategory(madeName))
            made->setTaxable(true);
        if (cachedAccounts)
            cachedAccounts->noteMadeCategory(made);
        parent = made;
    }
    return parent;
}

mirvo::ManagedObject *importAttributes(const QVTPrimaryAccount &account)
{
    return AccountImportAttributes::recordForAccount(&account);
}

mirvo::ManagedObject *ofxSettings(const QVTPrimaryAccount &account)
{
    return recordForAccount(account, kOFXSettingsEntity);
}

void setImportAttributes(QVTPrimaryAccount &account, mirvo::ManagedObject *record)
{
    mirvo::ManagedObjectContext *context = account.managedObjectContext();
    if (!context)
        return;
    // The present record goes first, so the account never ends up with two. Handing in the one
    // already attached keeps it.
    if (AccountImportAttributes *present = AccountImportAttributes::recordForAccount(&account);
        present && present != record)
        context->deleteObject(present);
    // Records of the dedicated class are tied to the account through their own setter; any other
    // kind of managed object only gets the account's id written in.
    if (auto *attributes = dynamic_cast<AccountImportAttributes *>(record))
        attributes->setPrimaryAccount(&account);
    else if (record)
        record->setStringValue(kAccountIDKey, account.uniqueID());
}

void setOfxSettings(QVTPrimaryAccount &account, mirvo::ManagedObject *record)
{
    replaceRecordForAccount(account, kOFXSettingsEntity, record);
}

mirvo::ManagedObject *ofxSettingsByCreatingItIfNecessary(QVTPrimaryAccount &account)
{
    // An existing record is returned untouched, so repeated calls don't pile up records or reset
    // settings.
    if (ManagedObject *present = ofxSettings(account))
        return present;
    mirvo::ManagedObjectContext *context = account.managedObjectContext();
    if (!context)
        return nullptr;
    ManagedObject *record = context->insertNewObject(kOFXSettingsEntity);
    // The id is what recordForAccount searches by; without it the next call would miss this record
    // and insert another.
    if (record)
        record->setStringValue(kAccountIDKey, account.uniqueID());
    return record;
}

} // namespace QVTPrimaryAccountImport
