// Counterparts of objects in another package of the same document, and the
// deep copy of a transaction between an editor's scratch pad and the main
// package.
#include "primary/QVTContextCopying.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTStatement.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include "store/ManagedObjectContext.h"

using namespace mirvo;

namespace {

// Steps shared by every kind: nothing for an unsaved object, else the same
// stored row seen through the destination's context.
ManagedObject *sameRow(ManagedObject *object, QVTAccountsPackage *package)
{
    // An inserted object has no stored row yet that another context could share, so the callers go
    // on to search by unique id and by name.
    if (object->isInserted() || !package->managedObjectContext())
        return nullptr;
    return package->managedObjectContext()->objectWithID(object->objectID());
}

bool isOwnPackage(const ManagedObject *object, const QVTAccountsPackage *package)
{
    return object->managedObjectContext() == package->managedObjectContext();
}

// Giving the copy the source's unique id is what lets the next lookup find it by id, instead of
// making a second copy.
void takeIdentity(QVTModelObject *copy, const QVTModelObject *source, bool creationTime)
{
    if (creationTime)
        copy->setDateValue(QStringLiteral("creationTime"), source->creationTime());
    copy->setUniqueID(source->uniqueID());
}

// Searches from the surest match to the loosest: the same row, the unique id, the code, then the
// name. Empty codes and names are skipped, as they would match on nothing meaningful. Only when
// all fail and create is set is a new currency made.
QVTCurrency *equivalentCurrency(QVTCurrency *currency, QVTAccountsPackage *package, bool create, Error *error)
{
    // An object of the destination package is its own counterpart. Without this test an unsaved
    // one would skip the row lookup for no reason.
    if (isOwnPackage(currency, package))
        return currency;
    ManagedObjectContext *context = package->managedObjectContext();
    auto *found = dynamic_cast<QVTCurrency *>(sameRow(currency, package));
    if (!found)
        found = package->currencyForId(currency->uniqueID());
    if (!found && !currency->code().isEmpty())
        found = QVTCurrency::currencyForCurrencyCode(currency->code(), context, nullptr);
    if (!found && !currency->name().isEmpty())
        found = QVTCurrency::currencyForCurrencyName(currency->name(), context, nullptr);
    if (found || !create)
        return found;
    QVTCurrency *made = QVTCurrency::insertNewCurrency(currency->code(), currency->name(), currency->symbol(), context, error);
    if (made)
        takeIdentity(made, currency, true);
    return made;
}

// Falls back to the full name, not the plain one, because two categories may share a name under
// different parents.
QVTCategory *equivalentCategory(QVTCategory *category, QVTAccountsPackage *package, bool create, Error *error)
{
    if (isOwnPackage(category, package))
        return category;
    ManagedObjectContext *context = package->managedObjectContext();
    auto *found = dynamic_cast<QVTCategory *>(sameRow(category, package));
    if (!found)
        found = package->categoryForId(category->uniqueID());
    if (!found)
        found = QVTCategory::categoryForFullName(category->fullName(), context);
    if (found || !create)
        return found;
    QVTCategory *parent = nullptr;
    // The parents come first, by recursion. For "Food:Dining:Lunch" in a package that has only
    // Food, the call for Lunch asks for Dining, which asks for Food and finds it; then Dining is
    // made under Food, and Lunch under Dining. If a parent cannot be made the category is not made
    // either, so it never lands at the wrong level.
    if (QVTCategory *sourceParent = category->parentCategory()) {
        parent = equivalentCategory(sourceParent, package, create, error);
        if (!parent)
            return nullptr;
    }
    QVTCategory *made = QVTCategory::insertNewCategory(category->name(), parent, context, error);
    if (!made)
        return nullptr;
    takeIdentity(made, category, true);
    // The remaining fields are filled in after insertion; name and parent were already given
    // there.
    QVTAccountsPackage::copyCategory(category, made, error);
    return made;
}

// Looks for the same row, then the unique id, then the full name, before it makes an account.
QVTPrimaryAccount *equivalentPrimaryAccount(QVTPrimaryAccount *account, QVTAccountsPackage *package, bool create,
                                            Error *error)
{
    if (isOwnPackage(account, package))
        return account;
    ManagedObjectContext *context = package->managedObjectContext();
    auto *found = dynamic_cast<QVTPrimaryAccount *>(sameRow(account, package));
    if (!found)
        found = package->primaryAccountForId(account->uniqueID());
    if (!found)
        found = QVTPrimaryAccount::primaryAccountForName(account->fullName(), context);
    if (found || !create)
        return found;
    // The currency is looked up or made on the way, and its error is not passed on: when none can
    // be had, the account is still attempted with a null currency. A security in the same position
    // is not made at all.
    QVTCurrency *currency = account->currency() ? equivalentCurrency(account->currency(), package, true, nullptr) : nullptr;
    QVTPrimaryAccount *made =
        QVTPrimaryAccount::insertNewPrimaryAccount(account->name(), account->accountType(), currency, context, error);
    if (!made)
        return nullptr;
    takeIdentity(made, account, true);
    QVTAccountsPackage::copyPrimaryAccount(account, made, error);
    return made;
}

// The symbol is tried before the name, and either is skipped when it is empty.
QVTSecurity *equivalentSecurity(QVTSecurity *security, QVTAccountsPackage *package, bool create, Error *error)
{
    if (isOwnPackage(security, package))
        return security;
    ManagedObjectContext *context = package->managedObjectContext();
    auto *found = dynamic_cast<QVTSecurity *>(sameRow(security, package));
    if (!found)
        found = package->securityForId(security->uniqueID());
    if (!found && !security->symbol().isEmpty())
        found = QVTSecurity::securityWithSymbol(security->symbol(), context);
    if (!found && !security->name().isEmpty())
        found = QVTSecurity::securityWithName(security->name(), context);
    if (found || !create)
        return found;
    QVTCurrency *currency = security->currency() ? equivalentCurrency(security->currency(), package, true, error) : nullptr;
    // A security needs a currency here, so one whose source has none gets no counterpart, and in
    // that case error is left untouched.
    if (!currency)
        return nullptr;
    QVTSecurity *made = QVTSecurity::insertNewSecurity(security->name(), security->symbol(), currency, context, error);
    if (!made)
        return nullptr;
    // A new creation time: the security was made here and now.
    takeIdentity(made, security, false);
    QVTAccountsPackage::copySecurity(security, made, error);
    return made;
}

// Asks the destination for the counterpart and casts it back to the asked type. A null object
// gives null, so an empty relation on the source arrives as an empty one on the copy.
template <typename T>
T *lookUp(QVTAccountsPackage *package, T *object, bool create, Error *error)
{
    return dynamic_cast<T *>(package->objectForForeignObject(object, create, error));
}

} // namespace

// Sends the object to the search for its kind. Currencies, categories, accounts and securities can
// be matched by id or name and made when missing.
ManagedObject *qvtEquivalentObjectInForeignPackage(ManagedObject *object, QVTAccountsPackage *package, bool create,
                                                   Error *error)
{
    if (!object || !package)
        return nullptr;
    if (auto *category = dynamic_cast<QVTCategory *>(object))
        return equivalentCategory(category, package, create, error);
    if (auto *account = dynamic_cast<QVTPrimaryAccount *>(object))
        return equivalentPrimaryAccount(account, package, create, error);
    if (auto *currency = dynamic_cast<QVTCurrency *>(object))
        return equivalentCurrency(currency, package, create, error);
    if (auto *security = dynamic_cast<QVTSecurity *>(object))
        return equivalentSecurity(security, package, create, error);
    // Transactions, line items, statements and transaction types have no search of their own: they
    // are matched by stored row alone, and create has no effect on them.
    return sameRow(object, package);
}

ManagedObject *QVTAccountsPackage::objectForForeignObject(ManagedObject *object, bool create, Error *error)
{
    return qvtEquivalentObjectInForeignPackage(object, this, create, error);
}

// Looks up only: nothing is made in this package, and no error is reported.
ManagedObject *QVTAccountsPackage::objectForForeignObject(ManagedObject *object)
{
    return objectForForeignObject(object, false, nullptr);
}

bool QVTAccountsPackage::copyCategory(const QVTCategory *source, QVTCategory *destination, Error *)
{
    destination->setDebit(source->debit());
    // This setter passes the value on to the destination's children, whereas the debit flag above
    // stays with the one category.
    destination->setTaxable(source->taxable());
    destination->setTaxCode(source->taxCode());
    // The image file is the document's own; only a plain file name travels.
    const QString imageID = QVTCategory::sanitizedImageID(source->imageID());
    destination->setStringValue(QStringLiteral("imageID"), imageID.isEmpty() ? QString() : imageID);
    // The archived bytes are copied as they are. Going through setColor would recolour the
    // destination's children as well.
    destination->setDataValue(QStringLiteral("colorData"), source->dataValue(QStringLiteral("colorData")));
    destination->setNote(source->note());
    return true;
}

// Copies the descriptive fields only. Name, type and currency are not touched, as
// equivalentPrimaryAccount hands them over when it inserts the account.
bool QVTAccountsPackage::copyPrimaryAccount(const QVTPrimaryAccount *source, QVTPrimaryAccount *destination, Error *)
{
    destination->setBankName(source->bankName());
    destination->setBankWebSiteURL(source->bankWebSiteURL());
    destination->setNote(source->note());
    destination->setBankAccountNumber(source->bankAccountNumber());
    destination->setBankRoutingNumber(source->bankRoutingNumber());
    destination->setInterestRate(source->interestRate());
    destination->setThresholdBalance(source->thresholdBalance());
    return true;
}

// The currency is not copied; a new security received its own at insertion.
bool QVTAccountsPackage::copySecurity(const QVTSecurity *source, QVTSecurity *destination, Error *)
{
    destination->setSymbol(source->symbol());
    destination->setName(source->name());
    destination->setSecurityType(source->securityType());
    destination->setSecurityRiskType(source->securityRiskType());
    destination->setNote(source->note());
    return true;
}

namespace {

// Each assignment of the copy is made only when it changes something: a
// transaction copied onto itself through another package (the editor's
// scratch pad) then stays unchanged, marks nothing as modified and asks no
// account for running balances, which would make a scratch pad read a whole
// register for an edit that has not happened yet.
template <typename Value, typename Setter>
void assignIfChanged(const Value &current, const Value &wanted, Setter set)
{
    if (!(current == wanted))
        set(wanted);
}

// The three values are compared and set together, since one setter takes them all. If only the
// rate differs, say 1.1 against 1.2, the amount and account amount are passed again with it.
void copyAmounts(const QVTLineItem *from, QVTLineItem *to)
{
    const Decimal amount = from->transactionAmount();
    const std::optional<Decimal> rate = from->exchangeRate();
    const Decimal accountAmount = from->accountAmount();
    if (to->transactionAmount() == amount && to->exchangeRate() == rate && to->accountAmount() == accountAmount)
        return;
    to->setTransactionAmount(amount, rate, accountAmount);
}

} // namespace

// Makes the destination's transaction match the source's: first the transaction's own fields and
// those of the given line item, then the siblings one by one. With deep set, missing currencies,
// securities and accounts are made in the destination's package; otherwise a relation without a
// counterpart becomes null. Returns false before any change when a line item, a transaction or the
// destination's package is missing.
bool QVTAccountsPackage::copyTransactionForLineItem(QVTLineItem *source, QVTLineItem *destination, bool deep,
                                                    Error *error)
{
    if (!source || !destination || !source->transaction() || !destination->transaction())
        return false;
    // The destination decides which package receives the copy; the package the method is called on
    // plays no part.
    QVTAccountsPackage *package = destination->accountsPackage();
    if (!package)
        return false;
    QVTTransaction *from = source->transaction();
    QVTTransaction *to = destination->transaction();
    QVTLineItem *d = destination;

    // One editing bracket surrounds all the changes, and from here every path runs through to
    // endEditing.
    to->beginEditing();
    // Transaction types are never made here, even for a deep copy; a type with no stored row in
    // common leaves the destination without one.
    assignIfChanged(to->transactionType(), lookUp(package, from->transactionType(), false, error),
                    [to](QVTTransactionType *type) { to->setTransactionType(type); });
    assignIfChanged(to->currency(), lookUp(package, from->currency(), deep, error),
                    [to](QVTCurrency *currency) { to->setCurrency(currency); });

    assignIfChanged(d->security(), lookUp(package, source->security(), deep, error),
                    [d](QVTSecurity *security) { d->setSecurity(security); });
    assignIfChanged(d->securityPricePerShare(), source->securityPricePerShare(),
                    [d](const std::optional<Decimal> &v) { d->setSecurityPricePerShare(v); });
    assignIfChanged(d->securityShares(), source->securityShares(),
                    [d](const std::optional<Decimal> &v) { d->setSecurityShares(v); });
    assignIfChanged(d->securityCommission(), source->securityCommission(),
                    [d](const std::optional<Decimal> &v) { d->setSecurityCommission(v); });
    assignIfChanged(d->securityIncome(), source->securityIncome(),
                    [d](const std::optional<Decimal> &v) { d->setSecurityIncome(v); });
    assignIfChanged(d->securityDistribution(), source->securityDistribution(),
                    [d](qint32 v) { d->setSecurityDistribution(v); });

    to->setDate(from->date());
    assignIfChanged(to->title(), from->title(), [to](const QString &v) { to->setTitle(v); });
    assignIfChanged(to->checkNumber(), from->checkNumber(), [to](std::optional<qint64> v) { to->setCheckNumber(v); });
    // Comes after the security fields, so the amounts copied from the source are the last word on
    // this line item.
    copyAmounts(source, destination);
    assignIfChanged(to->note(), from->note(), [to](const QString &v) { to->setNote(v); });
    // The statement is matched by its stored row only, so a statement not yet saved leaves the
    // line item without one.
    assignIfChanged(d->statement(), lookUp(package, source->statement(), false, error),
                    [d](QVTStatement *statement) { d->setStatement(statement); });
    assignIfChanged(d->cleared(), source->cleared(), [d](std::optional<bool> v) { d->setCleared(v); });

    // Starts as all the destination's siblings; each one matched below is struck off, and what
    // remains has no partner in the source. With A and B here and A and a new C in the source, A
    // is updated, C is inserted and B is left over for deletion.
    QList<QVTLineItem *> surplus = destination->orderedSiblingLineItems();
    for (QVTLineItem *sibling : source->orderedSiblingLineItems()) {
        // The same stored line item is kept; one that is not a line item of
        // this transaction is never taken over from another.
        QVTLineItem *copy = lookUp(package, sibling, deep, error);
        // removeOne both tests whether the match belongs to this transaction and strikes it off,
        // so one line item cannot serve two source siblings.
        if (!copy || !surplus.removeOne(copy))
            copy = to->insertNewLineItem();
        // Siblings take account, memo and amounts only; security fields, statement and cleared
        // state are copied just for the given line item.
        assignIfChanged(copy->account(), lookUp(package, sibling->account(), deep, error),
                        [copy](QVTAccount *account) { copy->setAccount(account); });
        assignIfChanged(copy->memo(), sibling->memo(), [copy](const QString &v) { copy->setMemo(v); });
        copyAmounts(sibling, copy);
    }

    bool result = true;
    // The surplus is deleted last, when the kept and new siblings already hold their values. A
    // refused deletion stops the loop and makes the result false, but the fields copied so far
    // stay.
    for (QVTLineItem *lineItem : surplus) {
        if (!to->deleteLineItem(lineItem, error)) {
            result = false;
            break;
        }
    }
    // Closes the bracket after a refused deletion as well, which is why the loop breaks instead of
    // returning.
    to->endEditing();
    return result;
}
