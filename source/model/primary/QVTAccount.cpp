/*
 * Maintains an account's name, parent and derived full name, and decides whether a proposed name
 * or parent is acceptable. The setters store what they are given without checking it, then rebuild
 * full names from the account down through its children. Checking is separate: validateValue()
 * sends names and parents to their rules and passes the trimmed name back. One form of
 * validateName() searches the store for clashes, while the other compares the account with its
 * siblings.
 */
#include "primary/QVTAccount.h"

#include "primary/QVTAccountModelErrors.h"

#include "base/QVTFLogging.h"
#include "base/QVTFPredicateUtilities.h"
#include "locale/TextFolding.h"
#include "store/ManagedObjectContext.h"

using namespace mirvo;

namespace {

// The base rule and the parent check compare names this way; fetches use
// the name-equality predicate instead.
bool sameName(const QString &a, const QString &b)
{
    // Names that differ only in case count as the same, so "Cash" and "cash" cannot share a
    // parent.
    return stringsEqual(a, b, FoldOption::CaseInsensitive);
}

// The name is free when nothing was found, or exactly the account itself.
// Two or more matches always fail, even with the account among them.
bool nameIsFree(const QList<ManagedObject *> &matches, const QVTAccount *account)
{
    // Without an account to compare, a single match already means that the name is taken.
    return matches.isEmpty() || (matches.size() == 1 && account && matches.first() == account);
}

QList<ManagedObject *> fetchNamed(ManagedObjectContext *context, const QString &entity, const Predicate &predicate)
{
    Error error;
    const QList<ManagedObject *> found = context->executeFetchRequest(FetchRequest(entity, predicate), &error);
    return error ? QList<ManagedObject *>() : found; // a failed fetch finds nothing
}

} // namespace

void QVTAccount::setName(const QString &name)
{
    // The name is stored first because refreshFullName() reads it back.
    setStringValue(QStringLiteral("name"), name);
    refreshFullName();
    markAsModified();
}

void QVTAccount::setHidden(bool hidden)
{
    setBoolValue(QStringLiteral("hidden"), hidden);
    markAsModified();
}

// The new parent must already have passed validateParentAccount(). If an account became its own
// ancestor, refreshFullName() would go round the loop without end.
void QVTAccount::setParentAccount(QVTAccount *parent)
{
    setToOne(QStringLiteral("parentAccount"), parent);
    refreshFullName();
    markAsModified();
}

QList<QVTAccount *> QVTAccount::childAccounts() const
{
    QList<QVTAccount *> children;
    for (ManagedObject *child : toMany(QStringLiteral("childAccounts")))
        if (auto *account = dynamic_cast<QVTAccount *>(child))
            children.append(account);
    return children;
}

// Subclasses must override this. Calling the base version reports a failed check and returns 0.
qint32 QVTAccount::accountRole() const
{
    QVTFCheck(false, QStringLiteral("This should not be called on the base class"));
    return 0;
}

void QVTAccount::setFullName(const QString &fullName)
{
    // Refreshing a parent visits its whole subtree, and this test limits the writes to accounts
    // whose full name has really changed.
    if (stringValue(QStringLiteral("fullName")) != fullName)
        setStringValue(QStringLiteral("fullName"), fullName);
}

void QVTAccount::refreshFullName()
{
    QVTAccount *parent = parentAccount();
    // Accounts of role 1 use just their own name, even below a parent. Others put the parent's
    // full name in front: "Fuel" under "Car" becomes "Car", the separator, then "Fuel".
    if (accountRole() != 1 && parent)
        setFullName(parent->fullName() + QLatin1String(kQVTAccountFullNameSeperator) + name());
    else
        setFullName(name());
    // Children come last because each one builds on the full name just stored in its parent.
    for (QVTAccount *child : childAccounts())
        child->refreshFullName();
}

QString QVTAccount::normalizeAccountName(const QString &name)
{
    return name.trimmed();
}

// A null parent asks for the top-level accounts. Without a context the list is empty, so a sibling
// check based on it finds no clash.
QList<QVTAccount *> QVTAccount::accountsWithParent(const QVTAccount *parent, bool active, ManagedObjectContext *context)
{
    QList<QVTAccount *> accounts;
    if (!context)
        return accounts;
    // An account whose hidden flag was never set counts as active.
    const QString format = active ? QStringLiteral("((parentAccount = %@) && ((hidden = NO) || (hidden = nil)))")
                                  : QStringLiteral("(parentAccount = %@)");
    Error error;
    const QList<ManagedObject *> found = context->executeFetchRequest(
        FetchRequest(QStringLiteral("Account"), Predicate::parse(format, {ObjectReference::toVariant(parent)})), &error);
    for (ManagedObject *object : found)
        if (auto *account = dynamic_cast<QVTAccount *>(object))
            accounts.append(account);
    return accounts;
}

bool QVTAccount::validateName(QString *name, const QVTAccount *account, const QVTAccount *parent, bool global,
                              ManagedObjectContext *context, Error *error)
{
    // A null name is treated as empty and refused below, so the write through the pointer at the
    // end is never reached with null. The caller's string changes only on success.
    const QString given = name ? *name : QString();
    const QString normalized = normalizeAccountName(given);
    if (normalized.isEmpty()) {
        setError(error, qvtMakeErrorEmptyAccountName(given, account));
        return false;
    }
    // Full names are joined with this separator, so a name containing it would look like two
    // levels of the path.
    if (normalized.contains(QLatin1String(kQVTAccountFullNameSeperator))) {
        setError(error, qvtMakeErrorInvalidAccountName(given, account));
        return false;
    }
    // Without a context only the rules about the text itself apply.
    if (context) {
        const Predicate named = qvtfStringEqualsPredicateWithKey(QStringLiteral("name"), true, true, normalized);
        // A global check looks at accounts under every parent, the other only at those under the
        // given one.
        const Predicate scope =
            global ? named
                   : Predicate::andPredicate(
                         {named, Predicate::parse(QStringLiteral("parentAccount == %@"), {ObjectReference::toVariant(parent)})});
        if (!nameIsFree(fetchNamed(context, QStringLiteral("Account"), scope), account)) {
            setError(error, qvtMakeErrorNonUniqueAccountName(given, account, global));
            return false;
        }
        // Categories must also differ from every source, group and smart account.
        if (!global && !nameIsFree(fetchNamed(context, QStringLiteral("PrimaryAccount"), named), account)) {
            setError(error, qvtMakeErrorNonUniqueAccountName(given, account, true));
            return false;
        }
    }
    *name = normalized;
    return true;
}

bool QVTAccount::validateName(QString *name, Error *error) const
{
    const QString given = name ? *name : QString();
    const QString trimmed = normalizeAccountName(given);
    if (trimmed.isEmpty()) {
        setError(error, qvtMakeErrorEmptyAccountName(given, this));
        return false;
    }
    if (trimmed.contains(QLatin1String(kQVTAccountFullNameSeperator))) {
        setError(error, qvtMakeErrorInvalidAccountName(trimmed, this));
        return false;
    }
    const QVTAccount *parent = parentAccount();
    // Hidden accounts are included, so a name stays taken while its account is hidden.
    const QList<QVTAccount *> siblings = parent ? parent->childAccounts()
                                                : accountsWithParent(nullptr, false, managedObjectContext());
    for (const QVTAccount *sibling : siblings) {
        // The account is usually among its own siblings and must not clash with itself.
        if (sibling != this && sameName(sibling->name(), trimmed)) {
            setError(error, qvtMakeErrorNonUniqueAccountName(trimmed, this, false));
            return false;
        }
    }
    *name = trimmed;
    return true;
}

QString QVTAccount::validNameForBaseName(const QString &baseName) const
{
    QString candidate = baseName;
    // A refusal is an expected answer here, so no error is collected. On success the candidate
    // holds the trimmed name.
    if (validateName(&candidate, nullptr))
        return candidate;
    QString base = baseName.isNull() ? QString(QLatin1String("")) : baseName;
    // A separator left in the base would make every numbered candidate fail validation, and the
    // loop would run to its bound.
    base.replace(QLatin1String(kQVTAccountFullNameSeperator), QLatin1String("-"), Qt::CaseInsensitive);
    base.remove(QChar(0x2022), Qt::CaseInsensitive);
    // Every number is eventually free; the bound only keeps a broken
    // store (a failing fetch) from spinning for ever.
    constexpr int kMaxSuffix = 1000000;
    for (int n = 1; n <= kMaxSuffix; ++n) {
        // When "Cash" is taken this tries "Cash 1", then "Cash 2". An empty base gives " 1", which
        // validation trims to "1".
        candidate = QStringLiteral("%1 %2").arg(base).arg(n);
        if (validateName(&candidate, nullptr))
            return candidate;
    }
    // A null string tells the caller that no candidate passed.
    return QString();
}

bool QVTAccount::validateParentAccount(QVTAccount *parent, Error *error) const
{
    // Walks up from the proposed parent; meeting this account means the move would close a loop.
    // With A above B above C, moving A under C visits C, B and then A, and is refused. Choosing
    // the account itself fails at the first step.
    for (const QVTAccount *up = parent; up; up = up->parentAccount()) {
        if (up == this) {
            setError(error, qvtMakeErrorInvaidParentAccount(parent, this));
            return false;
        }
    }
    const QList<QVTAccount *> siblings = parent ? parent->childAccounts()
                                                : accountsWithParent(nullptr, false, managedObjectContext());
    // A move can cause a name clash without any renaming, so the current name is compared with the
    // future siblings.
    const QString own = name();
    for (const QVTAccount *sibling : siblings) {
        if (sibling != this && sameName(sibling->name(), own)) {
            setError(error, qvtMakeErrorNonUniqueAccountName(own, this, false));
            return false;
        }
    }
    return true;
}

QVariant QVTAccount::valueForKey(const QString &key) const
{
    // These keys are answered by calling the methods, so a lookup by key gives the subclass's own
    // result.
    if (key == QLatin1String("accountRole"))
        return qint64(accountRole());
    if (key == QLatin1String("canBeUsedByLineItems"))
        return canBeUsedByLineItems();
    if (key == QLatin1String("fullyQualifiedDisplayName"))
        return fullyQualifiedDisplayName();
    if (key == QLatin1String("supportsSecurityLineItems"))
        return supportsSecurityLineItems();
    return QVTModelObject::valueForKey(key);
}

bool QVTAccount::validatesValue(const PropertyDescription *attribute) const
{
    return attribute->name() == QLatin1String("name");
}

bool QVTAccount::validateValue(const QString &key, QVariant &value, Error *error)
{
    if (key == QLatin1String("name")) {
        // A save validates every attribute of a changed object; a stored
        // name passed this rule when it was set, so only new names pay for it.
        if (!isInserted() && value.toString() == name() && !changedKeys().contains(key))
            return true;
        // Works on a copy, so a refused name leaves the value as it was, and an accepted one is
        // handed back trimmed.
        QString name = value.toString();
        if (!validateName(&name, error))
            return false;
        value = name;
        return true;
    }
    if (key == QLatin1String("parentAccount")) {
        const ObjectReference reference = value.value<ObjectReference>();
        const auto *object = dynamic_cast<const ManagedObject *>(reference.object());
        // The reference yields a const object, while validateParentAccount() and the error it may
        // create take a plain pointer.
        auto *parent = const_cast<QVTAccount *>(dynamic_cast<const QVTAccount *>(object));
        // An object that is not an account is refused. No object at all is valid and means moving
        // to the top level.
        if (object && !parent) {
            setError(error, qvtMakeErrorInvaidParentAccount(nullptr, this));
            return false;
        }
        return validateParentAccount(parent, error);
    }
    return QVTModelObject::validateValue(key, value, error);
}
