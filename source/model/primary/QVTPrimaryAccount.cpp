/*
 * Derives an account's behaviour from its stored type number through one table, and keeps its
 * details, its parent and its place among its siblings. Setters for the currency, threshold, bank
 * name and web address also stamp the modification date. moveToGroupAccount is the one place here
 * that numbers siblings, and insertNewPrimaryAccount ends with it, so a new account gets its index
 * the same way as a moved one. The static methods fetch accounts from a context and answer an
 * empty list or null when there is none.
 */
#include "primary/QVTPrimaryAccount.h"

#include "primary/QVTAccountInsertion.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTGroupAccount.h"
#include "primary/QVTModelImages.h"
#include "primary/QVTTransactionType.h"

#include "base/QVTFLogging.h"
#include "base/QVTFPredicateUtilities.h"
#include "store/EntityKeys.h"
#include "store/ManagedObjectContext.h"
#include "store/ObjectCast.h"

#include <algorithm>

using namespace mirvo;

namespace {

// Read at every posting (the type through the account's role), so looked up
// once per entity.
struct PrimaryAccountKeys
{
    explicit PrimaryAccountKeys(const EntityDescription *e = nullptr)
        : type(keyNamed(e, QStringLiteral("type")))
        , currency(keyNamed(e, QStringLiteral("currency")))
    {
    }

    const PropertyDescription *type, *currency;
};

const PrimaryAccountKeys &keysOf(const QVTPrimaryAccount *account)
{
    return entityKeys<PrimaryAccountKeys>(account->entity());
}

// The fixed traits of one account type. The position of a row is the number stored in accounts, so
// rows may be added at the end but not moved or taken out.
struct AccountTypeInfo
{
    // The untranslated name; displayNameForAccountType passes it through qvtLocalizedString.
    const char *displayName;
    qint32 role;
    bool debit;
    bool securities;
    // Predicate text that validTransactionTypes parses. Transaction types with securityRelated
    // equal to 1 pass both filters, so they are offered to cash and to investment accounts.
    const char *transactionTypes; // null: every type
    const char *imageName;
};

// Indexed by account type.
constexpr AccountTypeInfo kAccountTypes[] = {
    {"Checking", 1, false, false, "securityRelated <= 1", "checking"},
    {"Savings", 1, false, false, "securityRelated <= 1", "savings"},
    {"Credit Card", 1, true, false, "securityRelated <= 1", "credit_card"},
    {"Other", 1, false, false, "securityRelated <= 1", "account"},
    {"Investment", 1, false, true, "securityRelated >= 1", "investments"},
    {"Smart", -1, false, false, nullptr, "smart_account"},
    {"Group", -1, false, false, nullptr, "categories"},
    {"Asset", 1, false, false, "securityRelated <= 1", "asset"},
    {"Liability", 1, true, false, "securityRelated <= 1", "liability"},
    {"Cash", 1, false, false, "securityRelated <= 1", "cash_account"},
    {"Loan", 1, true, false, "securityRelated <= 1", "account"},
    {"Money Market", 1, false, false, "securityRelated <= 1", "money_market"},
    {"Line of Credit", 1, true, false, "securityRelated <= 1", "line_of_credit"},
    {"401K", 1, false, true, "securityRelated >= 1", "investments"},
};
// Taken from the table, so a new row widens the range check in typeInfo by itself;
// sourceAccountTypes is a separate list and has to be extended by hand.
constexpr qint32 kAccountTypeCount = qint32(std::size(kAccountTypes));
constexpr qint32 kGroupType = 6;

// Null for a number outside 0 to 13, which a stored type may hold; each caller picks its own
// fallback.
const AccountTypeInfo *typeInfo(qint32 type)
{
    return type >= 0 && type < kAccountTypeCount ? &kAccountTypes[type] : nullptr;
}

// Keeps the order of the fetch and drops objects of another class.
template <typename T>
QList<T *> objectsOf(const QList<ManagedObject *> &objects)
{
    QList<T *> result;
    for (ManagedObject *object : objects)
        if (auto *typed = dynamic_cast<T *>(object))
            result.append(typed);
    return result;
}

const Predicate &activePredicate()
{
    // An account whose hidden flag was not set counts as active, hence the test for nil. The
    // predicate is parsed once and shared.
    static const Predicate active = Predicate::parse(QStringLiteral("((hidden = NO) || (hidden = nil))"));
    return active;
}

} // namespace

qint32 QVTPrimaryAccount::accountType() const
{
    // An account without a stored type reads as 0, Checking.
    return qint32(integerValue(keysOf(this).type).value_or(0));
}

qint32 QVTPrimaryAccount::accountRole() const
{
    if (const AccountTypeInfo *info = typeInfo(accountType()))
        return info->role;
    // The check is soft, so an unknown type goes on and gets the role of smart and group accounts.
    QVTFCheck(false, QStringLiteral("We should know all account types here."));
    return -1;
}

bool QVTPrimaryAccount::debit() const
{
    const AccountTypeInfo *info = typeInfo(accountType());
    return info && info->debit;
}

bool QVTPrimaryAccount::supportsSecurityLineItems() const
{
    const AccountTypeInfo *info = typeInfo(accountType());
    return info && info->securities;
}

QList<QVTTransactionType *> QVTPrimaryAccount::validTransactionTypes() const
{
    const AccountTypeInfo *info = typeInfo(accountType());
    if (!info)
        QVTFCheck(false, QStringLiteral("Unknown account type %1").arg(accountType()));
    // An unknown type is treated like one without a filter and gets the unrestricted list.
    const Predicate filter = info && info->transactionTypes ? Predicate::parse(QString::fromLatin1(info->transactionTypes))
                                                            : Predicate();
    return QVTTransactionType::transactionTypesMatchingPredicate(filter, managedObjectContext());
}

QVTCurrency *QVTPrimaryAccount::currency() const
{
    return objectCast<QVTCurrency>(toOne(keysOf(this).currency));
}

void QVTPrimaryAccount::setCurrency(QVTCurrency *currency)
{
    // Leaving here keeps the modification date as it was when nothing changes.
    if (currency == this->currency())
        return;
    setToOne(QStringLiteral("currency"), currency);
    markAsModified();
}

void QVTPrimaryAccount::setThresholdBalance(const std::optional<Decimal> &balance)
{
    // The threshold is kept under the key minBalance; an empty optional is passed on as it is.
    setDecimalValue(QStringLiteral("minBalance"), balance);
    markAsModified();
}

void QVTPrimaryAccount::setBankName(const QString &name)
{
    setStringValue(QStringLiteral("bankName"), name);
    markAsModified();
}

QUrl QVTPrimaryAccount::bankWebSiteURL() const
{
    const QString text = stringValue(QStringLiteral("webAddress"));
    return text.isEmpty() ? QUrl() : QUrl(text);
}

void QVTPrimaryAccount::setBankWebSiteURL(const QUrl &url)
{
    // An empty URL is stored as a null string, which bankWebSiteURL turns back into an empty URL.
    setStringValue(QStringLiteral("webAddress"), url.isEmpty() ? QString() : url.toString(QUrl::FullyEncoded));
    markAsModified();
}

void QVTPrimaryAccount::setBankWebSiteURLText(const QString &text)
{
    // The text is not parsed here, so bankWebSiteURL may answer an invalid URL for it.
    setStringValue(QStringLiteral("webAddress"), text);
    markAsModified();
}

QList<ManagedObject *> QVTPrimaryAccount::orderedStatements() const
{
    const std::vector<ManagedObject *> &statements = toMany(QStringLiteral("statements"));
    // The sort works on a copy, because toMany hands out a reference to the relationship's own
    // list.
    QList<ManagedObject *> ordered(statements.cbegin(), statements.cend());
    std::stable_sort(ordered.begin(), ordered.end(), [](const ManagedObject *a, const ManagedObject *b) {
        const QDateTime da = a->dateValue(QStringLiteral("startDate"));
        const QDateTime db = b->dateValue(QStringLiteral("startDate"));
        // Two statements without a date count as equal, which std::stable_sort needs for a
        // consistent order; they then keep the order they had.
        if (!da.isValid() || !db.isValid())
            return !da.isValid() && db.isValid(); // nil first
        return da < db;
    });
    return ordered;
}

QVTGroupAccount *QVTPrimaryAccount::parentGroup() const
{
    // Null at the top level, and also for a parent that is not a group.
    return dynamic_cast<QVTGroupAccount *>(parentAccount());
}

bool QVTPrimaryAccount::validateName(QString *name, Error *error) const
{
    return QVTAccount::validateName(name, this, nullptr, true, managedObjectContext(), error);
}

bool QVTPrimaryAccount::validateLoanDetails(const ManagedObject *loanDetails, Error *error) const
{
    // Type 10 is Loan. Having no loan details is valid for each type, so they can be cleared on
    // any account.
    if (!loanDetails || accountType() == 10)
        return true;
    setError(error, qvtMakeInternalError(QVTInternalErrorLoanDetailsAccountType));
    return false;
}

// Takes the siblings at the destination as they stand before the move, puts this account at its
// place in that list, changes the parent and then writes the indexes from the list. The index
// counts positions in the list as it was, with this account still in it when the parent stays the
// same.
bool QVTPrimaryAccount::moveToGroupAccount(QVTGroupAccount *group, quint64 index, Error *error)
{
    QVTAccount *current = parentAccount();
    // Already in place: no sibling is renumbered and no total refreshed.
    if (current == group && this->index() == index)
        return true;
    // Has to come before the first change, so that a refused move leaves both groups untouched.
    if (group && !validateParentAccount(group, error))
        return false;
    // Stays null for a move within one group, so that group is renumbered and totalled once, not
    // twice.
    QVTGroupAccount *oldGroup = current != group ? dynamic_cast<QVTGroupAccount *>(current) : nullptr;

    QList<QVTPrimaryAccount *> siblings = group ? group->orderedChildAccounts()
                                                : orderedPrimaryAccountsWithParent(nullptr, false, managedObjectContext());
    // Taking the account out shifts the later siblings down by one, so a target behind it shifts
    // too. With A, B, C, D, moving A from 0 to 2 lowers the index to 1 and gives B, A, C, D: A
    // stands before C, which was at 2. Moving D from 3 to 1 needs no shift and gives A, D, B, C.
    if (current == group) {
        if (index >= this->index() && index > 0)
            --index;
        siblings.removeAll(this);
    }
    // Compared as unsigned, before the cast: kAppendIndex, even lowered by one above, is past the
    // end and leads to the append.
    if (index < quint64(siblings.size()))
        siblings.insert(qsizetype(index), this);
    else
        siblings.append(this);
    if (current != group)
        setParentAccount(group);
    // The whole list is renumbered, which closes gaps and settles equal indexes left from before.
    for (qsizetype i = 0; i < siblings.size(); ++i)
        siblings[i]->setIndex(quint64(i));
    if (oldGroup) {
        // Read after the parent has changed, so that the list is without this account and the
        // numbers close over its place.
        const QList<QVTPrimaryAccount *> remaining = oldGroup->orderedChildAccounts();
        for (qsizetype i = 0; i < remaining.size(); ++i)
            remaining[i]->setIndex(quint64(i));
        oldGroup->refreshGroupTotalBalance();
    }
    // The total is refreshed once the account belongs to the group, so that its balance can be
    // counted.
    if (group)
        group->refreshGroupTotalBalance();
    return true;
}

QVariant QVTPrimaryAccount::valueForKey(const QString &key) const
{
    // These two keys are worked out from the type, not stored under their names, so they are
    // answered before the base class is asked.
    if (key == QLatin1String("debit"))
        return debit();
    if (key == QLatin1String("accountTypeDisplayName"))
        return accountTypeDisplayName();
    return QVTAccount::valueForKey(key);
}

QList<qint32> QVTPrimaryAccount::sourceAccountTypes()
{
    // Leaves out 5 and 6, Smart and Group, whose role in the table is -1.
    return {0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13};
}

QString QVTPrimaryAccount::displayNameForAccountType(qint32 type)
{
    // An unknown type shows the name of type 0, though its role and debit flag are not taken from
    // that row.
    const AccountTypeInfo *info = typeInfo(type);
    return qvtLocalizedString(QString::fromLatin1(info ? info->displayName : kAccountTypes[0].displayName));
}

QString QVTPrimaryAccount::imageNameForAccountType(qint32 type)
{
    const AccountTypeInfo *info = typeInfo(type);
    return QString::fromLatin1(info ? info->imageName : kAccountTypes[0].imageName);
}

QString QVTPrimaryAccount::imageURLForAccountType(qint32 type)
{
    // Groups show the folder image of the desktop's theme as a file; the
    // application carries its own copy under that name.
    const QString name = type == kGroupType ? QStringLiteral("GenericFolderIcon") : imageNameForAccountType(type);
    // Type 2 gives ":/model/images/credit_card.png", type 6
    // ":/model/images/GenericFolderIcon.png".
    return QVTModelImages::resourcePath(name);
}

QImage QVTPrimaryAccount::imageForAccountType(qint32 type)
{
    // Groups and smart accounts are folders the desktop theme draws too.
    const QString theme = type == kGroupType ? QStringLiteral("folder")
                          : type == 5        ? QStringLiteral("folder-saved-search")
                                             : QString();
    // The other types pass an empty theme name and so get the application's own picture.
    return QVTModelImages::image(imageNameForAccountType(type), theme);
}

QList<QVTPrimaryAccount *> QVTPrimaryAccount::orderedPrimaryAccountsWithParent(const QVTGroupAccount *group, bool active,
                                                                               ManagedObjectContext *context)
{
    if (!context)
        return {};
    const QString format = active ? QStringLiteral("((parentAccount = %@) && ((hidden = NO) || (hidden = nil)))")
                                  : QStringLiteral("(parentAccount = %@)");
    // Accounts with the same index fall back to their creation time, which keeps the order steady
    // until a move renumbers them.
    const FetchRequest request(QStringLiteral("PrimaryAccount"),
                               Predicate::parse(format, {ObjectReference::toVariant(group)}),
                               {{QStringLiteral("index"), true}, {QStringLiteral("creationTime"), true}});
    Error error;
    return objectsOf<QVTPrimaryAccount>(context->executeFetchRequest(request, &error));
}

QList<QVTPrimaryAccount *> QVTPrimaryAccount::orderedSourceAccountsLimitToActive(bool active,
                                                                                 ManagedObjectContext *context)
{
    if (!context)
        return {};
    FetchRequest request(QStringLiteral("PrimaryAccount"), active ? activePredicate() : Predicate(),
                         {{QStringLiteral("name"), true}});
    // Group and smart accounts are kinds of PrimaryAccount, so the fetch has to leave subentities
    // out to answer source accounts alone.
    request.includesSubentities = false;
    Error error;
    return objectsOf<QVTPrimaryAccount>(context->executeFetchRequest(request, &error));
}

QVTPrimaryAccount *QVTPrimaryAccount::primaryAccountForName(const QString &name, ManagedObjectContext *context)
{
    if (!context)
        return nullptr;
    Error error;
    const QList<QVTPrimaryAccount *> found = objectsOf<QVTPrimaryAccount>(context->executeFetchRequest(
        FetchRequest(QStringLiteral("PrimaryAccount"), qvtfStringEqualsPredicateWithKey(QStringLiteral("name"), true, true, name)),
        &error));
    // Names are validated as unique, so a second match is reported; the check is soft and the last
    // match is then answered.
    QVTFCheck(found.size() <= 1, QStringLiteral("We should have at most one match"));
    return found.isEmpty() ? nullptr : found.last();
}

QVTPrimaryAccount *QVTPrimaryAccount::insertNewPrimaryAccount(const QString &name, qint32 type, QVTCurrency *currency,
                                                              ManagedObjectContext *context, Error *error)
{
    // The name is dealt with before anything is set, so a refused one ends here with null and no
    // account to clean up.
    auto *account = qvtInsertNewNamedAccount<QVTPrimaryAccount>(QStringLiteral("PrimaryAccount"), name, nullptr, true,
                                                                context, error);
    if (!account)
        return nullptr;
    account->setAccountType(type);
    account->setCurrency(currency);
    account->setIncludeInAccountTotals(true);
    account->setNeedsBalanceRecalcForDate(QDateTime()); // a new account: balance 0
    account->markAsCreated();
    // A new account has no parent, so this counts as a move within the top level: it is taken out
    // of the list if the fetch already shows it, and then appended. After three accounts numbered
    // 0 to 2 it gets index 3.
    account->moveToGroupAccount(nullptr, kAppendIndex);
    return account;
}
