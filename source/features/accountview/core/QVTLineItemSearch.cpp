#include "QVTLineItemSearch.h"

#include "QVTLineItemPrefetch.h"
#include "QVTRegisterAmountTexts.h"

#include "primary/QVTAccount.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTDerivedKeys.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"

#include "base/QVTFLogging.h"
#include "base/QVTFNumberFormatter.h"
#include "predicate/PredicateValues.h"

#include <QHash>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

using mirvo::Decimal;
using mirvo::NumberFormatter;
using mirvo::Predicate;

namespace QVTLineItemSearch {

namespace {

const QString kSearchStringVariable = QStringLiteral("SEARCH_STRING");

// Parsed once; each search binds its text to the variable.
const Predicate &predicateTemplate()
{
    static const Predicate parsed = [] {
        // clang-format off
        const QString format = QStringLiteral("transaction.title contains[c] $SEARCH_STRING || transaction.note contains[c] $SEARCH_STRING  || transaction.checkNumber.stringValue contains[c] $SEARCH_STRING || security.symbol contains[c] $SEARCH_STRING || security.name contains[c] $SEARCH_STRING || siblingAccountNamesString contains[c] $SEARCH_STRING || siblingAccountAmountsString contains $SEARCH_STRING || siblingMemosString contains[c] $SEARCH_STRING || siblingTransactionAmountsString contains $SEARCH_STRING");
        // clang-format on
        mirvo::Error error;
        const Predicate predicate = Predicate::parse(format, {}, &error);
        QVTFCheck(!predicate.isNull(), error.localizedDescription());
        // A search that cannot be built finds nothing rather than everything.
        return predicate.isNull() ? Predicate::falsePredicate() : predicate;
    }();
    return parsed;
}

// ---- the texts of the other line items --------------------------------------

// The digits of the grouped format without grouping.
QVTFNumberFormatter plainFormatter(const QVTFNumberFormatter &grouped)
{
    QVTFNumberFormatter plain(grouped);
    plain.setGroupingSeparator(QString());
    plain.setUsesGroupingSeparator(false);
    return plain;
}

QString amountContribution(const QVTFNumberFormatter &plain, const QVTFNumberFormatter &grouped, const Decimal &amount)
{
    return QLatin1Char(' ') + plain.stringFromNumber(amount) + QLatin1Char(' ') + grouped.stringFromNumber(amount);
}

// The format of the amounts searched with a line item: its account's
// currency, else its transaction's.
const QVTFNumberFormatter *amountFormatOf(const QVTLineItem &lineItem)
{
    const QVTCurrency *currency = lineItem.accountCurrency();
    return currency ? &currency->currencyFormatter() : nullptr;
}

// The transaction's other line items in its line-item order. With two line
// items that order is the other one alone, which the transaction's set
// answers without sorting; most transactions have two.
QList<QVTLineItem *> orderedSiblings(const QVTLineItem &lineItem)
{
    const QVTTransaction *transaction = lineItem.transaction();
    if (!transaction)
        return {};
    const std::vector<mirvo::ManagedObject *> &all = transaction->toMany(QStringLiteral("lineItems"));
    if (all.size() <= 2 && std::find(all.cbegin(), all.cend(), &lineItem) != all.cend()) {
        QList<QVTLineItem *> others;
        others.reserve(1);
        for (mirvo::ManagedObject *object : all) {
            if (object == &lineItem)
                continue;
            if (auto *other = dynamic_cast<QVTLineItem *>(object))
                others.append(other);
        }
        return others;
    }
    return lineItem.orderedSiblingLineItems();
}

// The amounts of one key in the order they are written.
using Amounts = QVarLengthArray<Decimal, 4>;

// An amount by its parts: values are kept normalised, so equal amounts
// have equal parts, and parts compare faster than values.
struct AmountKey
{
    explicit AmountKey(const Decimal &amount)
        : low(quint64(amount.mantissa())), high(quint64(amount.mantissa() >> 64)), exponent(amount.exponent()),
          negative(amount.isNegative())
    {
    }
    quint64 low, high;
    int exponent;
    bool negative;

    friend bool operator==(const AmountKey &, const AmountKey &) = default;
    friend size_t qHash(const AmountKey &key, size_t seed = 0)
    {
        return qHashMulti(seed, key.low, key.high, key.exponent, key.negative);
    }
};

// The texts of amounts in one number format, kept from search to search:
// the register searches again at every pause in typing, mostly through the
// same amounts. A formatter's text is a function of its settings, so the
// texts are kept per setting and stay right for every formatter set alike,
// in this document or the next. Kept per thread, like formatters are used.
class AmountFormat
{
public:
    explicit AmountFormat(const QVTFNumberFormatter &grouped) : m_grouped(grouped), m_plain(plainFormatter(grouped))
    {
        QString written = QStringLiteral(" ");
        for (const NumberFormatter *f : {static_cast<const NumberFormatter *>(&m_grouped),
                                         static_cast<const NumberFormatter *>(&m_plain)}) {
            written += f->positivePrefix() + f->positiveSuffix() + f->negativePrefix() + f->negativeSuffix()
                + f->groupingSeparator() + f->decimalSeparator();
            for (const QString &value : {QStringLiteral("0"), QStringLiteral("0.5"), QStringLiteral("1234567890.12"),
                                         QStringLiteral("-9876543210.98"), QStringLiteral("-0.01")})
                written += f->stringFromNumber(Decimal::fromString(value));
        }
        m_characters = QSet<QChar>(written.cbegin(), written.cend());
    }

    // The settings that decide a formatter's text, as one key.
    static QString settingsKey(const NumberFormatter &f)
    {
        return QStringList{QString::number(int(f.numberStyle())), f.locale().identifier(), f.currencyCode(),
                           f.currencySymbol(), f.usesGroupingSeparator() ? QStringLiteral("1") : QStringLiteral("0"),
                           f.groupingSeparator(), f.decimalSeparator(),
                           f.alwaysShowsDecimalSeparator() ? QStringLiteral("1") : QStringLiteral("0"),
                           QString::number(f.minimumFractionDigits()), QString::number(f.maximumFractionDigits()),
                           f.positivePrefix(), f.positiveSuffix(), f.negativePrefix(), f.negativeSuffix(), f.format()}
            .join(QChar(0));
    }

    // " plain grouped" for the amount (a number, not NaN).
    const QString &contribution(const Decimal &amount)
    {
        const AmountKey key(amount);
        auto it = m_texts.constFind(key);
        if (it == m_texts.cend()) {
            if (m_texts.size() >= kMaxTexts)
                m_texts.clear();
            it = m_texts.insert(key, amountContribution(m_plain, m_grouped, amount));
        }
        return *it;
    }

    // Whether the text may occur in amounts written in this format: only
    // when each of its characters is one the amounts or the blanks between
    // them can hold. Amounts are written with the format's digits,
    // separators and the affixes of positive and negative values; the texts
    // of a few values holding every digit show them all.
    bool mayOccurInAmounts(const QString &text) const
    {
        return std::all_of(text.cbegin(), text.cend(), [&](QChar c) { return m_characters.contains(c); });
    }

private:
    // About the amounts of the largest registers, a few megabytes.
    static constexpr qsizetype kMaxTexts = 150000;

    QVTFNumberFormatter m_grouped;
    QVTFNumberFormatter m_plain;
    QSet<QChar> m_characters;
    QHash<AmountKey, QString> m_texts;
};

AmountFormat &keptAmountFormat(const QVTFNumberFormatter &grouped)
{
    thread_local std::unordered_map<QString, std::unique_ptr<AmountFormat>> formats;
    std::unique_ptr<AmountFormat> &format = formats[AmountFormat::settingsKey(grouped)];
    if (!format)
        format = std::make_unique<AmountFormat>(grouped);
    return *format;
}

// One search over a list of line items. A line item's four sibling texts
// are read one after the other, so its siblings, their account amounts and
// its amount format are looked up once per line item. Nothing they come
// from changes while the search runs.
class SearchPass
{
public:
    const QList<QVTLineItem *> &siblingsOf(const QVTLineItem &lineItem)
    {
        if (m_siblingsOf != &lineItem) {
            m_siblings = orderedSiblings(lineItem);
            m_siblingsOf = &lineItem;
            m_siblingAccountAmounts.clear();
        }
        return m_siblings;
    }

    // The account amounts of the siblings, in their order; both amount
    // keys ask for them.
    const Amounts &siblingAccountAmountsOf(const QVTLineItem &lineItem)
    {
        const QList<QVTLineItem *> &siblings = siblingsOf(lineItem);
        if (m_siblingAccountAmounts.size() != siblings.size()) {
            m_siblingAccountAmounts.clear();
            for (const QVTLineItem *sibling : siblings)
                m_siblingAccountAmounts.append(sibling->accountAmount());
        }
        return m_siblingAccountAmounts;
    }

    // The kept texts of the line item's amount format; null without one.
    AmountFormat *amountFormatOf(const QVTLineItem &lineItem)
    {
        if (m_formatOf != &lineItem) {
            const QVTFNumberFormatter *grouped = QVTLineItemSearch::amountFormatOf(lineItem);
            m_format = nullptr;
            if (grouped) {
                AmountFormat *&kept = m_formats[grouped];
                if (!kept)
                    kept = &keptAmountFormat(*grouped);
                m_format = kept;
            }
            m_formatOf = &lineItem;
        }
        return m_format;
    }

    // The text of the amounts, in order, in the line item's format. The
    // two amount keys of a line item mostly write the same amounts (the
    // account's currency is the transaction's), so the last text is kept.
    QString amountsText(const QVTLineItem &lineItem, const Amounts &amounts)
    {
        if (m_amountsOf == &lineItem && m_amounts == amounts)
            return m_amountsText;
        QString text;
        if (AmountFormat *format = amountFormatOf(lineItem)) {
            for (const Decimal &amount : amounts) {
                const QString &contribution = format->contribution(amount);
                // The first one is shared, not copied.
                text = text.isEmpty() ? contribution : text + contribution;
            }
        }
        m_amountsOf = &lineItem;
        m_amounts = amounts;
        m_amountsText = text;
        return text;
    }

private:
    const QVTLineItem *m_siblingsOf = nullptr;
    QList<QVTLineItem *> m_siblings;
    Amounts m_siblingAccountAmounts;
    const QVTLineItem *m_amountsOf = nullptr;
    Amounts m_amounts;
    QString m_amountsText;
    const QVTLineItem *m_formatOf = nullptr;
    AmountFormat *m_format = nullptr;
    std::unordered_map<const QVTFNumberFormatter *, AmountFormat *> m_formats;
};

// The sibling texts, with a search's kept values when one runs.
QList<QVTLineItem *> siblingsOf(const QVTLineItem &lineItem, SearchPass *pass)
{
    return pass ? pass->siblingsOf(lineItem) : lineItem.orderedSiblingLineItems();
}

// The text of the amounts, in order, in the line item's format; nothing
// without a currency to write them in.
QString amountsText(const QVTLineItem &lineItem, const Amounts &amounts, SearchPass *pass)
{
    if (pass)
        return pass->amountsText(lineItem, amounts);
    const QVTFNumberFormatter *grouped = amountFormatOf(lineItem);
    if (!grouped || amounts.isEmpty())
        return {};
    const QVTFNumberFormatter plain = plainFormatter(*grouped);
    QString text;
    for (const Decimal &amount : amounts)
        text += amountContribution(plain, *grouped, amount);
    return text;
}

bool isSplitLine(const QVTLineItem &lineItem)
{
    const QVTTransaction *transaction = lineItem.transaction();
    return transaction && transaction->isSplit();
}

QString accountNames(const QVTLineItem &lineItem, SearchPass *pass)
{
    QString names;
    for (const QVTLineItem *sibling : siblingsOf(lineItem, pass)) {
        const QVTAccount *account = sibling->account();
        if (account && !account->name().isNull())
            names.prepend(QLatin1Char(' ') + account->fullName());
    }
    return names;
}

QString memos(const QVTLineItem &lineItem, SearchPass *pass)
{
    QString memos;
    for (const QVTLineItem *sibling : siblingsOf(lineItem, pass)) {
        const QString memo = sibling->memo();
        if (!memo.isNull())
            memos.prepend(QLatin1Char(' ') + memo);
    }
    return memos;
}

// The siblings' account amounts in their order.
Amounts siblingAccountAmounts(const QVTLineItem &lineItem, SearchPass *pass)
{
    if (pass)
        return pass->siblingAccountAmountsOf(lineItem);
    Amounts amounts;
    for (const QVTLineItem *sibling : lineItem.orderedSiblingLineItems())
        amounts.append(sibling->accountAmount());
    return amounts;
}

// Each sibling's amount goes in front of those before it, so the last
// sibling's comes first; a split's own amount goes in front of them all.
QString accountAmounts(const QVTLineItem &lineItem, SearchPass *pass)
{
    const Amounts siblings = siblingAccountAmounts(lineItem, pass);
    Amounts amounts;
    for (auto it = siblings.crbegin(); it != siblings.crend(); ++it) {
        if (!it->isNaN())
            amounts.append(*it);
    }
    if (isSplitLine(lineItem)) {
        if (const Decimal own = lineItem.accountAmount(); !own.isNaN())
            amounts.insert(amounts.cbegin(), own);
    }
    return amountsText(lineItem, amounts, pass);
}

QString transactionAmounts(const QVTLineItem &lineItem, SearchPass *pass)
{
    const QList<QVTLineItem *> siblings = siblingsOf(lineItem, pass);
    const Amounts accountAmounts = siblingAccountAmounts(lineItem, pass);
    Amounts amounts;
    for (qsizetype i = siblings.size() - 1; i >= 0; --i) {
        // A line whose account amount cannot be told has nothing to show.
        if (accountAmounts.value(i, Decimal::notANumber()).isNaN())
            continue;
        if (const Decimal amount = siblings[i]->transactionAmount(); !amount.isNaN())
            amounts.append(amount);
    }
    if (isSplitLine(lineItem)) {
        if (const Decimal own = lineItem.transactionAmount(); !own.isNaN())
            amounts.insert(amounts.cbegin(), own);
    }
    return amountsText(lineItem, amounts, pass);
}

// ---- matching a list --------------------------------------------------------

// The texts a search term compares, read straight from the line item:
// what its key path answers through key-value coding, without walking the
// path. A text of none (a null QString) is a missing value.
enum class Reader { Generic, Title, Note, CheckNumber, SecuritySymbol, SecurityName, AccountNames, AccountAmounts, Memos, TransactionAmounts };

Reader readerForKeyPath(const QString &keyPath)
{
    static const QHash<QString, Reader> readers{
        {QStringLiteral("transaction.title"), Reader::Title},
        {QStringLiteral("transaction.note"), Reader::Note},
        {QStringLiteral("transaction.checkNumber.stringValue"), Reader::CheckNumber},
        {QStringLiteral("security.symbol"), Reader::SecuritySymbol},
        {QStringLiteral("security.name"), Reader::SecurityName},
        {QStringLiteral("siblingAccountNamesString"), Reader::AccountNames},
        {QStringLiteral("siblingAccountAmountsString"), Reader::AccountAmounts},
        {QStringLiteral("siblingMemosString"), Reader::Memos},
        {QStringLiteral("siblingTransactionAmountsString"), Reader::TransactionAmounts},
    };
    return readers.value(keyPath, Reader::Generic);
}

QString readText(Reader reader, const QVTLineItem &lineItem, SearchPass &pass)
{
    switch (reader) {
    case Reader::Title:
    case Reader::Note:
    case Reader::CheckNumber: {
        const QVTTransaction *transaction = lineItem.transaction();
        if (!transaction)
            return {};
        if (reader == Reader::Title)
            return transaction->title();
        if (reader == Reader::Note)
            return transaction->note();
        const std::optional<qint64> number = transaction->checkNumber();
        return number ? mirvo::predicates::numberText(QVariant::fromValue(*number)) : QString();
    }
    case Reader::SecuritySymbol:
    case Reader::SecurityName: {
        const QVTSecurity *security = lineItem.security();
        if (!security)
            return {};
        return reader == Reader::SecuritySymbol ? security->symbol() : security->name();
    }
    case Reader::AccountNames:
        return accountNames(lineItem, &pass);
    case Reader::AccountAmounts:
        return accountAmounts(lineItem, &pass);
    case Reader::Memos:
        return memos(lineItem, &pass);
    case Reader::TransactionAmounts:
        return transactionAmounts(lineItem, &pass);
    case Reader::Generic:
        break;
    }
    return {};
}

// The search predicate as a list of terms, any one of which accepts a line
// item. A term "key path CONTAINS text" over a key path the search knows
// reads its text straight from the line item and compares it with the text
// folded once; any other term is evaluated as a predicate. Both compare as
// the predicate does: the texts folded by the term's options, the empty
// text never found, a missing value never matching.
class SearchTerms
{
public:
    explicit SearchTerms(const Predicate &predicate)
    {
        if (!(predicate.kind() == Predicate::Kind::Compound && predicate.compoundType() == mirvo::CompoundType::Or)) {
            m_terms.push_back(Term{Reader::Generic, predicate, 0, QString(), QString()});
            return;
        }
        collect(predicate);
    }

    bool matches(const QVTLineItem &lineItem, SearchPass &pass) const
    {
        return std::any_of(m_terms.cbegin(), m_terms.cend(), [&](const Term &term) { return term.matches(lineItem, pass); });
    }

    // The same, but for the amount terms, which the caller answered.
    bool matchesBesidesAmounts(const QVTLineItem &lineItem, SearchPass &pass) const
    {
        return std::any_of(m_terms.cbegin(), m_terms.cend(),
                           [&](const Term &term) { return !term.comparesAmounts() && term.matches(lineItem, pass); });
    }

    // The text that the amount terms look for, when they all look for the
    // same text as it stands (the case respected), so that a row's amount
    // texts answer them together; null otherwise.
    QString amountText() const
    {
        QString text;
        for (const Term &term : m_terms) {
            if (!term.comparesAmounts())
                continue;
            if (term.options != 0 || (!text.isNull() && term.text != text))
                return {};
            text = term.text;
        }
        return text;
    }

private:
    struct Term
    {
        Reader reader;
        Predicate predicate;
        quint32 options;
        QString text;       // the text searched for, as given
        QString foldedText; // and folded by the options

        bool comparesAmounts() const { return reader == Reader::AccountAmounts || reader == Reader::TransactionAmounts; }

        bool matches(const QVTLineItem &lineItem, SearchPass &pass) const
        {
            if (reader == Reader::Generic)
                return predicate.evaluate(lineItem);
            if (foldedText.isEmpty())
                return false;
            // Amounts are compared as they are written: a text with a
            // character their format never writes cannot be among them.
            if (comparesAmounts()) {
                const AmountFormat *format = pass.amountFormatOf(lineItem);
                if (!format || (options == 0 && !format->mayOccurInAmounts(text)))
                    return false;
            }
            return mirvo::predicates::foldText(readText(reader, lineItem, pass), options).contains(foldedText);
        }
    };

    void collect(const Predicate &predicate)
    {
        if (predicate.kind() == Predicate::Kind::Compound && predicate.compoundType() == mirvo::CompoundType::Or) {
            for (const Predicate &term : predicate.subpredicates())
                collect(term);
            return;
        }
        const bool readable = predicate.kind() == Predicate::Kind::Comparison
            && predicate.operatorType() == mirvo::PredicateOperator::Contains
            && predicate.comparisonModifier() == mirvo::ComparisonModifier::Direct
            && predicate.leftExpression().type() == mirvo::Expression::Type::KeyPath
            && predicate.rightExpression().isConstant()
            && predicate.rightExpression().constantValue().typeId() == QMetaType::QString;
        const Reader reader = readable ? readerForKeyPath(predicate.leftExpression().keyPath()) : Reader::Generic;
        if (reader == Reader::Generic) {
            m_terms.push_back(Term{Reader::Generic, predicate, 0, QString(), QString()});
            return;
        }
        const QString text = predicate.rightExpression().constantValue().toString();
        m_terms.push_back(Term{reader, predicate, predicate.options(), text,
                               mirvo::predicates::foldText(text, predicate.options())});
    }

    std::vector<Term> m_terms;
};

} // namespace

Predicate lineItemPredicateForSearchString(const QString &searchString)
{
    registerSearchKeys();
    return predicateTemplate().withSubstitutionVariables({{kSearchStringVariable, searchString}});
}

QString siblingAccountNamesString(const QVTLineItem &lineItem)
{
    return accountNames(lineItem, nullptr);
}

QString siblingMemosString(const QVTLineItem &lineItem)
{
    return memos(lineItem, nullptr);
}

QString siblingAccountAmountsString(const QVTLineItem &lineItem)
{
    return accountAmounts(lineItem, nullptr);
}

QString siblingTransactionAmountsString(const QVTLineItem &lineItem)
{
    return transactionAmounts(lineItem, nullptr);
}

void registerSearchKeys()
{
    static std::once_flag once;
    std::call_once(once, [] {
        using Keys = QVTDerivedKeys<QVTLineItem>;
        Keys::add(QStringLiteral("siblingAccountNamesString"),
                  [](const QVTLineItem &l) { return QVariant(siblingAccountNamesString(l)); });
        Keys::add(QStringLiteral("siblingMemosString"),
                  [](const QVTLineItem &l) { return QVariant(siblingMemosString(l)); });
        Keys::add(QStringLiteral("siblingAccountAmountsString"),
                  [](const QVTLineItem &l) { return QVariant(siblingAccountAmountsString(l)); });
        Keys::add(QStringLiteral("siblingTransactionAmountsString"),
                  [](const QVTLineItem &l) { return QVariant(siblingTransactionAmountsString(l)); });
    });
}

QList<QVTLineItem *> lineItemsMatchingSearchString(const QList<QVTLineItem *> &lineItems, const QString &searchString)
{
    if (searchString.isEmpty())
        return lineItems;
    const SearchTerms terms(lineItemPredicateForSearchString(searchString));
    // The search reads every line item's transaction, other sides and security.
    QVTLineItemPrefetch::prefetchTransactionsWithLineItems(lineItems);
    SearchPass pass;
    QList<QVTLineItem *> matches;
    for (QVTLineItem *lineItem : lineItems) {
        if (lineItem && terms.matches(*lineItem, pass))
            matches.append(lineItem);
    }
    return matches;
}

QList<QVTLineItem *> lineItemsMatchingSearchString(const QList<QVTLineItem *> &lineItems, const QString &searchString,
                                                   const QVTRegisterAmountTexts &amountTexts)
{
    if (searchString.isEmpty())
        return lineItems;
    const SearchTerms terms(lineItemPredicateForSearchString(searchString));
    const QString amountText = terms.amountText();
    if (amountText.isNull() || amountTexts.rowCount() != lineItems.size())
        return lineItemsMatchingSearchString(lineItems, searchString);
    QVTLineItemPrefetch::prefetchTransactionsWithLineItems(lineItems);
    const std::vector<bool> amountsHold = amountTexts.rowsContaining(amountText);
    SearchPass pass;
    QList<QVTLineItem *> matches;
    for (qsizetype row = 0; row < lineItems.size(); ++row) {
        QVTLineItem *lineItem = lineItems[row];
        if (lineItem && (amountsHold[size_t(row)] || terms.matchesBesidesAmounts(*lineItem, pass)))
            matches.append(lineItem);
    }
    return matches;
}

void writeAmountTexts(const QList<QVTLineItem *> &lineItems, QVTRegisterAmountTexts &texts)
{
    QVTLineItemPrefetch::prefetchTransactionsWithLineItems(lineItems);
    SearchPass pass;
    for (const QVTLineItem *lineItem : lineItems) {
        texts.beginRow();
        // Without a format to write them in, amounts are never found.
        if (!lineItem || !pass.amountFormatOf(*lineItem))
            continue;
        const QString account = accountAmounts(*lineItem, &pass);
        texts.appendText(account);
        // Mostly the same amounts in the same currency: once is enough.
        const QString transaction = transactionAmounts(*lineItem, &pass);
        if (transaction != account)
            texts.appendText(transaction);
    }
}

} // namespace QVTLineItemSearch
