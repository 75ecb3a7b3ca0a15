/*
 * Sorts line items by several keys without reading a key during the comparisons. Related objects
 * are fetched first, then one KeyColumn per sort descriptor copies that key of the rows into a
 * typed vector, and finally a list of row indexes is sorted by looking into those columns. The
 * columns and the index list share the row positions of the incoming list, which must therefore
 * stay unchanged until the sorted pointers are collected. The line items are dereferenced without
 * a check, so the list must hold no null pointers.
 */
#include "QVTRegisterRowArranger.h"

#include "QVTLineItemFeatureDisplay.h"
#include "QVTLineItemPrefetch.h"

#include "primary/QVTAccount.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include "predicate/KeyValueCoding.h"
#include "predicate/PredicateValues.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

using mirvo::Decimal;
namespace predicates = mirvo::predicates;

namespace {

// Gives -1, 0 or 1, with a missing value below a present one and two missing values equal: nothing
// against 0 gives -1. Only operator< is asked of T, so equality means that neither value is less.
template <typename T>
int compareOptional(const std::optional<T> &a, const std::optional<T> &b)
{
    if (!a || !b)
        return a.has_value() == b.has_value() ? 0 : (a ? 1 : -1);
    return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

// Tells a null text from an empty one: null counts as missing and sorts before "", which is an
// ordinary value. The accessors' fallback QString() is null, so rows without a transaction come
// before those with an empty title.
int compareText(const QString &a, const QString &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    return predicates::compareCodePoints(a, b);
}

int compareVariant(const QVariant &a, const QVariant &b)
{
    // Nil is settled here first, so compareValues() sees only two real values.
    const bool nilA = predicates::valueKind(a) == predicates::ValueKind::Nil;
    const bool nilB = predicates::valueKind(b) == predicates::ValueKind::Nil;
    if (nilA || nilB)
        return nilA == nilB ? 0 : (nilA ? -1 : 1);
    // Two values without a defined order count as equal, which leaves the decision to the next
    // descriptor.
    return predicates::compareValues(a, b).value_or(0);
}

// Milliseconds since the epoch make dates from different time zones comparable as plain integers;
// an invalid date becomes a missing value instead of some arbitrary instant.
std::optional<qint64> instant(const QDateTime &date)
{
    return date.isValid() ? std::optional<qint64>(date.toMSecsSinceEpoch()) : std::nullopt;
}

// One sort key of every row, in the form that compares cheapest. Keys the
// model answers directly are read through their accessors; every other key
// (those that libraries add to line items) through key-value coding.
class KeyColumn
{
public:
    KeyColumn(const QString &keyPath, const QList<QVTLineItem *> &rows) { fill(keyPath, rows); }

    // Takes row positions in the list the column was built from, not sorted positions. The
    // direction is left to the caller: the result is always for ascending order.
    int compare(size_t a, size_t b) const
    {
        switch (m_kind) {
        case Kind::Integer:
            return compareOptional(m_integers[a], m_integers[b]);
        case Kind::Decimal:
            return compareOptional(m_decimals[a], m_decimals[b]);
        case Kind::Text:
            return compareText(m_texts[a], m_texts[b]);
        case Kind::Variant:
            return compareVariant(m_variants[a], m_variants[b]);
        }
        // Reached by no enumerator, since each case above returns; it gives the function a value
        // on every path.
        return 0;
    }

private:
    enum class Kind { Integer, Decimal, Text, Variant };

    // The three typed fillers push exactly one entry per row, missing values included. Skipping a
    // row would shift the later entries and compare the wrong line items.
    template <typename F>
    void integers(const QList<QVTLineItem *> &rows, F f)
    {
        m_kind = Kind::Integer;
        m_integers.reserve(size_t(rows.size()));
        for (const QVTLineItem *l : rows)
            m_integers.push_back(f(*l));
    }
    template <typename F>
    void decimals(const QList<QVTLineItem *> &rows, F f)
    {
        m_kind = Kind::Decimal;
        m_decimals.reserve(size_t(rows.size()));
        for (const QVTLineItem *l : rows)
            m_decimals.push_back(f(*l));
    }
    template <typename F>
    void texts(const QList<QVTLineItem *> &rows, F f)
    {
        m_kind = Kind::Text;
        m_texts.reserve(size_t(rows.size()));
        for (const QVTLineItem *l : rows)
            m_texts.push_back(f(*l));
    }

    // Chooses the column's form by the exact key path. A key needs a branch here only for speed:
    // without one it is still sorted, through the variant form. A new branch must yield the same
    // order as that form, including for missing values.
    void fill(const QString &key, const QList<QVTLineItem *> &rows)
    {
        using OptionalDecimal = std::optional<Decimal>;
        if (key == QLatin1String("transaction.date")) {
            integers(rows, [](const QVTLineItem &l) {
                const QVTTransaction *t = l.transaction();
                // A row without a transaction and one with an invalid date are both missing here,
                // so they tie and later keys decide.
                return t ? instant(t->date()) : std::nullopt;
            });
        } else if (key == QLatin1String("intraDaySortIndex")) {
            integers(rows, [](const QVTLineItem &l) { return l.integerValue(QStringLiteral("intraDaySortIndex")); });
        } else if (key == QLatin1String("creationTime")) {
            integers(rows, [](const QVTLineItem &l) { return instant(l.creationTime()); });
        } else if (key == QLatin1String("transaction.checkNumber")) {
            integers(rows, [](const QVTLineItem &l) {
                const QVTTransaction *t = l.transaction();
                return t ? t->checkNumber() : std::nullopt;
            });
        } else if (key == QLatin1String("reconciledState")) {
            integers(rows, [](const QVTLineItem &l) { return std::optional<qint64>(l.reconciledState()); });
        } else if (key == QLatin1String("cleared")) {
            integers(rows, [](const QVTLineItem &l) {
                // Keeps three cases apart: missing sorts before false (0), and false before true
                // (1).
                const std::optional<bool> cleared = l.cleared();
                return cleared ? std::optional<qint64>(*cleared ? 1 : 0) : std::nullopt;
            });
        } else if (key == QLatin1String("accountAmount")) {
            decimals(rows, [](const QVTLineItem &l) { return OptionalDecimal(l.accountAmount()); });
        } else if (key == QLatin1String("transactionAmount")) {
            decimals(rows, [](const QVTLineItem &l) { return OptionalDecimal(l.transactionAmount()); });
        } else if (key == QLatin1String("exchangeRate")) {
            decimals(rows, [](const QVTLineItem &l) { return l.exchangeRate(); });
        } else if (key == QLatin1String("runningBalance")) {
            decimals(rows, [](const QVTLineItem &l) { return l.runningBalance(); });
        } else if (key == QLatin1String("securityPricePerShare")) {
            decimals(rows, [](const QVTLineItem &l) { return l.securityPricePerShare(); });
        } else if (key == QLatin1String("securityCommission")) {
            decimals(rows, [](const QVTLineItem &l) { return l.securityCommission(); });
        } else if (key == QLatin1String("securityShares")) {
            decimals(rows, [](const QVTLineItem &l) { return l.securityShares(); });
        } else if (key == QLatin1String("securityIncome")) {
            decimals(rows, [](const QVTLineItem &l) { return l.securityIncome(); });
        } else if (key == QLatin1String("transaction.title")) {
            texts(rows, [](const QVTLineItem &l) {
                const QVTTransaction *t = l.transaction();
                return t ? t->title() : QString();
            });
        } else if (key == QLatin1String("transaction.note")) {
            texts(rows, [](const QVTLineItem &l) {
                const QVTTransaction *t = l.transaction();
                return t ? t->note() : QString();
            });
        } else if (key == QLatin1String("transaction.transactionType.localizedName")) {
            texts(rows, [](const QVTLineItem &l) {
                const QVTTransaction *t = l.transaction();
                const QVTTransactionType *type = t ? t->transactionType() : nullptr;
                return type ? type->localizedName() : QString();
            });
        } else if (key == QLatin1String("fullyQualifiedCategoryDisplayName")) {
            texts(rows, [](const QVTLineItem &l) { return QVTLineItemFeatureDisplay::fullyQualifiedCategoryDisplayName(l); });
        } else if (key == QLatin1String("account.name")) {
            texts(rows, [](const QVTLineItem &l) {
                const QVTAccount *a = l.account();
                return a ? a->name() : QString();
            });
        } else {
            // The key "security.displayNameShort" of the sort order table, for instance, ends up
            // here. The name is resolved anew for each row, which costs more than an accessor but
            // happens once per row, not per comparison.
            m_kind = Kind::Variant;
            m_variants.reserve(size_t(rows.size()));
            for (const QVTLineItem *l : rows)
                m_variants.push_back(mirvo::valueForKeyPath(*l, key));
        }
    }

    // Says which one of the four vectors is filled; the other three stay empty, so compare() must
    // never index them.
    Kind m_kind = Kind::Variant;
    std::vector<std::optional<qint64>> m_integers;
    std::vector<std::optional<Decimal>> m_decimals;
    std::vector<QString> m_texts;
    std::vector<QVariant> m_variants;
};

// A key path through the transaction, account or security reads that
// object of every row, the category display name every row's other sides.
void prefetchRelationships(const QList<QVTLineItem *> &lineItems, const QList<mirvo::SortDescriptor> &sortDescriptors)
{
    QStringList relationships;
    for (const mirvo::SortDescriptor &descriptor : sortDescriptors) {
        if (descriptor.keyPath == QLatin1String("fullyQualifiedCategoryDisplayName")) {
            // This key has no dot and would name no relationship below, yet it depends on the
            // other line items of the transaction, so it has its own prefetch.
            QVTLineItemPrefetch::prefetchTransactionsWithLineItems(lineItems);
            continue;
        }
        // Only the first step of the path counts: "transaction.date" and
        // "transaction.transactionType.localizedName" both give "transaction", which is fetched
        // once. A key without a dot, such as "accountAmount", is read from the line item itself
        // and adds nothing.
        const QString first = descriptor.keyPath.section(QLatin1Char('.'), 0, 0);
        if (descriptor.keyPath.contains(QLatin1Char('.')) && !relationships.contains(first))
            relationships.append(first);
    }
    for (const QString &relationship : std::as_const(relationships))
        QVTLineItemPrefetch::prefetchRelationship(lineItems, relationship);
}

} // namespace

namespace QVTRegisterRowArranger {

QList<QVTLineItem *> arrangedLineItems(const QList<QVTLineItem *> &lineItems,
                                       const QList<mirvo::SortDescriptor> &sortDescriptors)
{
    // With no keys or fewer than two rows there is nothing to order, so the prefetching and column
    // building are skipped as well.
    if (sortDescriptors.isEmpty() || lineItems.size() < 2)
        return lineItems;
    // Keys such as the category display name are answered through them.
    QVTLineItemFeatureDisplay::registerDisplayKeys();
    // Has to come before the columns are built, as their constructors already read the keys;
    // afterwards it would save nothing.
    prefetchRelationships(lineItems, sortDescriptors);
    std::vector<KeyColumn> columns;
    columns.reserve(size_t(sortDescriptors.size()));
    for (const mirvo::SortDescriptor &descriptor : sortDescriptors)
        columns.emplace_back(descriptor.keyPath, lineItems);

    // Indexes are sorted instead of the pointers because the columns are addressed by row
    // position.
    std::vector<size_t> order(size_t(lineItems.size()));
    std::iota(order.begin(), order.end(), size_t(0));
    // The first key that differs decides. Amounts of 5, missing and 3 at positions 0, 1 and 2 give
    // the order 1, 2, 0 ascending and 0, 2, 1 descending, so missing values come last when
    // descending.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (size_t i = 0; i < columns.size(); ++i) {
            const int c = columns[i].compare(a, b);
            if (c != 0)
                return sortDescriptors[qsizetype(i)].ascending ? c < 0 : c > 0;
        }
        // Equal rows must answer false in both directions, as the sort requires a strict ordering;
        // the stable sort then leaves them as they were.
        return false;
    });
    QList<QVTLineItem *> arranged;
    arranged.reserve(lineItems.size());
    for (size_t index : order)
        arranged.append(lineItems[qsizetype(index)]);
    return arranged;
}

} // namespace QVTRegisterRowArranger
