/*
 * Orders the table's templates by a single key and translates between sort orders and header
 * fields. sorted reads each template's key once through sortKeyOf, sorts the pairs with
 * compareKeys and hands back the same pointers in a new order, leaving the templates untouched.
 * The direction is applied inside the comparison, not by reversing the result, so equal templates
 * keep their given order both ways.
 */
#include "QVTTransactionTemplateTableSort.h"

#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateDisplay.h"

#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransactionType.h"

#include <QDateTime>

#include <algorithm>
#include <compare>
#include <optional>
#include <variant>
#include <vector>

using mirvo::Decimal;

namespace {

// One key, read once per template: a sort compares each key many times.
using SortKey = std::variant<std::monostate, QDateTime, QString, Decimal>;

struct KeyedTemplate {
    SortKey key;
    QVTTransactionTemplate *transactionTemplate;
};

// The empty variant stands for an absent value. A given order yields one kind of value or the
// empty one, so a sort never compares a date with a text. An empty title that is not null still
// counts as a text and sorts after the absent ones.
SortKey sortKeyOf(const QVTTransactionTemplate &t, qint32 order)
{
    using namespace QVTTransactionTemplateTableSort;
    switch (order) {
    case ByNextDate: {
        const QDateTime date = t.nextDate();
        return date.isValid() ? SortKey(date) : SortKey();
    }
    case ByTitle: {
        const QString title = t.title();
        return title.isNull() ? SortKey() : SortKey(title);
    }
    case ByWithdrawal:
    case ByDeposit: {
        const std::optional<Decimal> amount = t.amount();
        // A NaN has no place among ordered numbers, so it is grouped with the missing amounts.
        return amount && !amount->isNaN() ? SortKey(*amount) : SortKey();
    }
    case ByCategory:
        return QVTTransactionTemplateDisplay::fullyQualifiedCategoryDisplayName(t);
    case ByMemo: {
        const QString note = t.note();
        return note.isNull() ? SortKey() : SortKey(note);
    }
    case ByAccount: {
        const QVTPrimaryAccount *account = t.defaultAccount();
        return account ? SortKey(account->fullyQualifiedDisplayName()) : SortKey();
    }
    case ByType: {
        const QVTTransactionType *type = t.transactionType();
        return type ? SortKey(type->localizedName()) : SortKey();
    }
    default:
        return SortKey();
    }
}

// Absent first; values of one kind compare as their type does (texts
// literally, by code unit, as a plain compare does).
std::weak_ordering compareKeys(const SortKey &a, const SortKey &b)
{
    // The empty alternative has index 0, so an absent amount against a present one compares 0 with
    // 3 and comes first.
    if (a.index() != b.index())
        return a.index() <=> b.index();
    if (const auto *date = std::get_if<QDateTime>(&a)) {
        const QDateTime &other = std::get<QDateTime>(b);
        return *date < other ? std::weak_ordering::less : other < *date ? std::weak_ordering::greater : std::weak_ordering::equivalent;
    }
    if (const auto *text = std::get_if<QString>(&a)) {
        const int c = QString::compare(*text, std::get<QString>(b), Qt::CaseSensitive);
        return c < 0 ? std::weak_ordering::less : c > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent;
    }
    if (const auto *amount = std::get_if<Decimal>(&a))
        return *amount <=> std::get<Decimal>(b);
    // Reached when both keys are absent: they count as equals.
    return std::weak_ordering::equivalent;
}

} // namespace

bool QVTTransactionTemplateTableSort::hasSortKey(qint32 order)
{
    return order >= ByNextDate && order <= ByType;
}

qint32 QVTTransactionTemplateTableSort::headerFieldForSortOrder(qint32 order)
{
    // Indexed by sort order, so the entries must follow the enum: ByCategory (4) gives field 8,
    // ByType (7) gives field 7. The key check keeps the index inside the table.
    static constexpr qint32 fields[] = {2, 3, 4, 5, 8, 9, 10, 7};
    return hasSortKey(order) ? fields[order] : 0;
}

// Searches the table backwards, so the two directions can't drift apart: field 10 is found at
// order 6. When nothing matches, the output is left unwritten.
bool QVTTransactionTemplateTableSort::sortOrderForHeaderField(qint32 field, qint32 *order)
{
    for (qint32 candidate = ByNextDate; candidate <= ByType; ++candidate) {
        if (headerFieldForSortOrder(candidate) == field) {
            *order = candidate;
            return true;
        }
    }
    return false;
}

bool QVTTransactionTemplateTableSort::headerFieldTakesClick(qint32 field)
{
    return field != 1 && field != 6 && field != 11;
}

QList<QVTTransactionTemplate *> QVTTransactionTemplateTableSort::sorted(const QList<QVTTransactionTemplate *> &templates,
                                                                        qint32 order, bool ascending)
{
    if (!hasSortKey(order))
        return templates;
    std::vector<KeyedTemplate> keyed;
    keyed.reserve(size_t(templates.size()));
    // Each pointer is dereferenced, so the list must hold no null.
    for (QVTTransactionTemplate *t : templates)
        keyed.push_back({sortKeyOf(*t, order), t});
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const KeyedTemplate &a, const KeyedTemplate &b) {
        const std::weak_ordering c = compareKeys(a.key, b.key);
        // Both directions are strict, so equals answer false either way, which std::stable_sort
        // needs. Descending puts absent values last.
        return ascending ? c < 0 : c > 0;
    });
    QList<QVTTransactionTemplate *> result;
    result.reserve(templates.size());
    for (const KeyedTemplate &each : keyed)
        result.append(each.transactionTemplate);
    return result;
}
