/*
 * Resolves category and account names for an import batch from in-memory indexes, and decides
 * which kind a newly made category gets. Each index is filled by one fetch at its first look-up
 * and then answers by folded name. The category list and the bookings are evidence gathered
 * beforehand, so they must be noted before the categories they decide are made.
 */
#include "QVTImportCachedAccounts.h"

#include "QVTImportDictionaryKeys.h"
#include "QVTPrimaryAccountImport.h"

#include "base/QVTFPredicateUtilities.h"
#include "predicate/PredicateValues.h"
#include "store/ManagedObjectContext.h"

QString QVTImportCachedAccounts::foldedName(const QString &name)
{
    return mirvo::predicates::foldText(name, kQVTFStringEqualsPredicateOptions);
}

template <typename T, typename NameOf, typename Fallback>
T *QVTImportCachedAccounts::lookUp(mirvo::ManagedObjectContext *context, const QString &entity, const QString &name,
                                   NameIndex<T> *index, NameOf nameOf, Fallback fallback)
{
    if (!context)
        return nullptr;
    if (!index->made) {
        mirvo::Error error;
        const QList<mirvo::ManagedObject *> all = context->executeFetchRequest(mirvo::FetchRequest(entity), &error);
        // `made` stays false after a failed fetch, so this name goes to the store's own look-up
        // and the next call tries to build the index again.
        if (error)
            return fallback();
        // In the fetch's order, the later of two equal names wins, as the
        // store's look-up answers its last match.
        for (mirvo::ManagedObject *object : all) {
            // Objects with a null name are left out; an empty but non-null name is still indexed.
            if (auto *typed = dynamic_cast<T *>(object); typed && !nameOf(typed).isNull())
                index->byName.insert(foldedName(nameOf(typed)), typed);
        }
        index->made = true;
    }
    // A miss is not fetched again. Objects made after the index was built are found only if
    // noteMadeCategory() or noteMadeAccount() added them.
    T *found = index->byName.value(foldedName(name));
    // The index keeps plain pointers and is not told of deletions elsewhere, so each hit is
    // checked; a deleted or invalidated object counts as not found.
    return found && !found->isDeleted() && !found->isInvalid() ? found : nullptr;
}

QVTCategory *QVTImportCachedAccounts::categoryForFullName(mirvo::ManagedObjectContext *context, const QString &fullName)
{
    return lookUp(
        context, QStringLiteral("Category"), fullName, &m_categories,
        [](const QVTCategory *category) { return category->fullName(); },
        [&] { return QVTCategory::categoryForFullName(fullName, context); });
}

QVTPrimaryAccount *QVTImportCachedAccounts::primaryAccountForName(mirvo::ManagedObjectContext *context, const QString &name)
{
    return lookUp(
        context, QStringLiteral("PrimaryAccount"), name, &m_primaryAccounts,
        [](const QVTPrimaryAccount *account) { return account->name(); },
        [&] { return QVTPrimaryAccount::primaryAccountForName(name, context); });
}

void QVTImportCachedAccounts::noteCategoryList(const QList<QVariantMap> &entries)
{
    // A list entry carries "I" for income, "E" (or nothing) for expense,
    // and "T" when it is tax related.
    for (const QVariantMap &entry : entries) {
        const QString name = entry.value(QVTImportKey::name).toString().trimmed();
        if (name.isEmpty())
            continue;
        // False is stored for expense entries too, so a listed expense category is told apart from
        // an unlisted one and overrides the bookings. When a name repeats, the last entry decides
        // income, while a tax mark from any of them stays.
        m_listedIncome.insert(foldedName(name), entry.contains(QStringLiteral("I")));
        if (entry.contains(QStringLiteral("T")))
            m_listedTaxable.insert(foldedName(name));
    }
}

bool QVTImportCachedAccounts::makesTaxableCategory(const QString &fullName) const
{
    return m_listedTaxable.contains(foldedName(fullName));
}

void QVTImportCachedAccounts::noteBookings(const QList<QVariantMap> &items)
{
    // Counted by the category as written first: a book names few categories
    // in many items, so each name is trimmed, cut and folded once.
    QHash<QString, Bookings> byText;
    auto book = [&byText](const QVariant &category, const QVariant &amount) {
        const std::optional<mirvo::Decimal> value = QVTImportValues::decimalValue(amount);
        // Missing, unreadable and zero amounts say nothing about direction and are not counted.
        if (!value || value->isZero())
            return;
        Bookings &counted = byText[category.toString()];
        (value->sign() > 0 ? counted.deposits : counted.payments) += 1;
    };
    for (const QVariantMap &item : items) {
        const QVariantList splits = item.value(QVTImportKey::splits).toList();
        // An item with splits is counted through its split lines alone; its own category and
        // amount are passed over.
        if (splits.isEmpty()) {
            book(item.value(QVTImportKey::category), item.value(QVTImportKey::amount));
            continue;
        }
        for (const QVariant &split : splits) {
            const QVariantMap line = split.toMap();
            book(line.value(QVTImportKey::category), line.value(QVTImportKey::amount));
        }
    }
    for (auto it = byText.cbegin(); it != byText.cend(); ++it) {
        const QString name = it.key().trimmed();
        if (name.isEmpty())
            continue;
        // Each level counts what is booked below it: "Salary:Bonus" is also Salary's.
        QString prefix;
        // With 2 deposits in "Salary:Bonus" and 3 payments in "Salary", "Salary" ends at 2 against
        // 3 and "Salary:Bonus" at 2 against 0, so only the latter is income.
        for (const QString &level : name.split(QLatin1Char(':'))) {
            prefix = prefix.isEmpty() ? level : prefix + QLatin1Char(':') + level;
            Bookings &counted = m_bookings[foldedName(prefix)];
            counted.deposits += it->deposits;
            counted.payments += it->payments;
        }
    }
}

bool QVTImportCachedAccounts::makesIncomeCategory(const QString &fullName) const
{
    const QString folded = foldedName(fullName);
    if (const auto listed = m_listedIncome.constFind(folded); listed != m_listedIncome.cend())
        return listed.value();
    const Bookings counted = m_bookings.value(folded);
    // Compares how many amounts there are, not their size: one deposit of 500 against two payments
    // of 5 makes an expense category. A tie, or a name with no bookings, is expense as well.
    return counted.deposits > counted.payments;
}
