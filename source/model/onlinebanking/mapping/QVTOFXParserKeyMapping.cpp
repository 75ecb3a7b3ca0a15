// The key mapping of a parsed answer: its items become import dictionaries.
#include "mapping/QVTOFXKeyMapping.h"
#include "parser/QVTOFXParser.h"

#include "base/XNSDecimalNumber.h"

#include <QHash>
#include <QSet>

using mirvo::Decimal;

namespace ofx_parser_mapping_detail {

const QString kAmount = QStringLiteral("amount");
const QString kTransactionType = QStringLiteral("TRNTYPE");
const QString kSecurityName = QStringLiteral("SECNAME");

// The integer the text starts with, after blanks; 0 when there is none.
qint64 leadingInteger(const QString &text)
{
    // Because end counts the sign too, up to 19 digits are read without one and 18 after one, and
    // reading stops at the first other character: " -12 units" gives -12. isDigit also accepts
    // digits of other scripts, hence the check for codes below 128.
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed[end] == QLatin1Char('-') || trimmed[end] == QLatin1Char('+')))
        ++end;
    while (end < trimmed.size() && trimmed[end].isDigit() && trimmed[end].unicode() < 128 && end < 19)
        ++end;
    bool ok = false;
    const qint64 value = trimmed.left(end).toLongLong(&ok);
    // The conversion fails for empty text, a lone sign, or 19 digits above 9223372036854775807,
    // and each of these gives 0.
    return ok ? value : 0;
}

} // namespace ofx_parser_mapping_detail

// Works in place: the returned list holds the same shared nodes as the argument, so every other
// holder of a node sees the converted values. Each result is written under its import key, while
// the entry under the OFX name stays unless both names are equal.
QList<QVTOFXNodeRef> QVTOFXParser::convertItems(const QList<QVTOFXNodeRef> &items, const QVTOFXKeyMapping &mapping) const
{
    using namespace ofx_parser_mapping_detail;
    const QHash<QString, QString> &keys = mapping.keyHash();
    QList<std::pair<QString, QString>> mapped; // raw text, import key
    // A statement names each day many times, and a date in the answer's
    // zone costs a time-zone look-up: each text is read once.
    QHash<QString, std::optional<QDateTime>> dates;
    for (const QVTOFXNodeRef &item : items) {
        QVariantMap &values = item->values;
        // The item's few entries looked up in the list, not the list's many in the item.
        mapped.clear();
        // The matches are gathered before anything is written, since the inserts below would
        // change the map during its iteration. They come in the map's key order, so of two names
        // with one import key the later one overwrites the earlier.
        for (auto entry = values.constBegin(); entry != values.constEnd(); ++entry) {
            const auto key = keys.constFind(entry.key());
            if (key != keys.constEnd())
                mapped.append({entry.value().toString(), *key});
        }
        for (const auto &[raw, importKey] : std::as_const(mapped)) {
            // Only the last two branches use this changed text; decimals, numbers and dates are
            // read from the raw one. A leading "@" becomes "-@", but not when a blank stands
            // before it, because trimming comes afterwards.
            QString text = raw;
            if (text.startsWith(QLatin1Char('@')))
                text.replace(0, 1, QStringLiteral("-@"));
            text = text.trimmed();
            if (mapping.formsDecimal(importKey)) {
                // A number the decimal cannot hold leaves the field missing.
                std::optional<Decimal> amount = exactDecimalFromCurrencyString(raw);
                if (!amount)
                    continue;
                // Only an amount above zero is turned, so 50 becomes -50 while -50 and 0 stay as
                // they are.
                if (mapping.makesNegative(importKey) && *amount > Decimal(0))
                    amount = amount->negated();
                values.insert(importKey, QVariant::fromValue(*amount));
            } else if (mapping.formsNumber(importKey)) {
                values.insert(importKey, leadingInteger(raw));
            } else if (mapping.formsDate(importKey)) {
                auto date = dates.constFind(raw);
                if (date == dates.cend())
                    date = dates.insert(raw, calendarDateFromString(raw, m_zone));
                // An unreadable date is remembered in the hash as well, and its import key is not
                // written.
                if (*date)
                    values.insert(importKey, **date);
            } else if (const std::optional<QString> mapped = mapping.mappedValue(text)) {
                // SECNAME is read under its OFX name. For investment items,
                // associateInvestmentItemsWithSecurities leaves it only where a listed security
                // matched, so it tells interest of a security from plain bank interest.
                const bool interestOfASecurity = text == QLatin1String("INTEREST")
                    && !values.value(kSecurityName).toString().isEmpty();
                values.insert(importKey, interestOfASecurity ? QStringLiteral("Interest Income") : *mapped);
            } else {
                values.insert(importKey, text);
            }
        }
        // Blanks behind the type (an XML answer's indentation) do not hide it.
        const QString type = values.value(kTransactionType).toString().trimmed();
        // This comes after the loop because the amount must already be a decimal. The exact type
        // check skips a text left under this key, and an amount negated above is not turned back:
        // 25 becomes -25, -25 stays.
        const QVariant amount = values.value(kAmount);
        if (!type.isEmpty() && mapping.forcesNegative(type) && amount.canConvert<Decimal>()
            && amount.metaType() == QMetaType::fromType<Decimal>() && amount.value<Decimal>() > Decimal(0))
            values.insert(kAmount, QVariant::fromValue(amount.value<Decimal>().negated()));
    }
    return items;
}

// Unlike convertItems, this moves each entry: the OFX name is taken out and the value goes in
// under the import key.
void QVTOFXParser::convertBalance(QVTOFXNode *balance, const QVTOFXKeyMapping &mapping) const
{
    if (!balance)
        return;
    // The names are copied first, as take and insert change the map inside the loop.
    const QStringList names = balance->values.keys();
    for (const QString &name : names) {
        const auto importKey = mapping.keyMappings().constFind(name);
        if (importKey == mapping.keyMappings().constEnd())
            continue;
        const QString text = balance->values.take(name).toString();
        QVariant value = text;
        if (mapping.formsDecimal(*importKey)) {
            // A number the decimal cannot hold leaves the balance missing.
            const std::optional<Decimal> amount = exactDecimalFromCurrencyString(text);
            if (!amount)
                continue;
            value = QVariant::fromValue(*amount);
        } else if (mapping.formsDate(*importKey)) {
            // A date that cannot be read stays in the balance as its text, which mappedDate later
            // treats as no date.
            if (const std::optional<QDateTime> date = calendarDateFromString(text, m_zone))
                value = *date;
        }
        balance->values.insert(*importKey, value);
    }
}

// Needs the nodes that parse leaves behind. The bank's transactions come first in the result, then
// the investment ones, then those found only under an account.
void QVTOFXParser::convertParsedOFXInfoUsingKeyMappingDictionary(const QVTOFXKeyMapping &mapping)
{
    QList<QVTOFXNodeRef> transactions = list(QVTOFXBankTransactionsInfo, QVTOFXTransactions);
    transactions += list(QVTOFXInvestmentTransactionsInfo, QVTOFXTransactions);
    if (m_putTransactionsIntoAccounts) {
        // An account's transactions are normally the very nodes already in the two lists, so
        // comparing pointers settles most of them cheaply.
        QSet<const QVTOFXNode *> gathered;
        for (const QVTOFXNodeRef &item : std::as_const(transactions))
            gathered.insert(item.get());
        for (const QVTOFXNodeRef &account : list(QVTOFXAccountsInfo, QVTOFXAccounts))
            for (const QVTOFXNodeRef &item : account->lists.value(QVTOFXTransactions))
                if (!gathered.contains(item.get())) {
                    const bool equalContent = std::any_of(transactions.cbegin(), transactions.cend(),
                                                          [&](const QVTOFXNodeRef &other) {
                                                              // A separate node with the same values counts as a
                                                              // duplicate too. This must run before convertItems,
                                                              // which would change one side of the comparison.
                                                              return other->values == item->values;
                                                          });
                    if (!equalContent) {
                        transactions.append(item);
                        gathered.insert(item.get());
                    }
                }
    }
    convertItems(transactions, mapping);
    convertBalance(balanceNode(), mapping);
    // The available balance is kept apart from the ledger's and converted alike.
    if (const QVTOFXNodeRef available = m_parsed.value(QVTOFXAvailableBalanceInfo))
        convertBalance(available.get(), mapping);
    convertItems(list(QVTOFXInvestmentTransactionsInfo, QVTOFXInvestmentPositions), mapping);

    // Built after the conversions, so the dictionaries under the other keys show the converted
    // values as well; the final list is added to this copy and not to m_parsed.
    QVariantMap final = parsedOFXInfo();
    QVariantList converted;
    converted.reserve(transactions.size());
    for (const QVTOFXNodeRef &item : std::as_const(transactions))
        converted.append(item->toVariantMap());
    final.insert(QVTOFXFinalTransactions, converted);
    m_finalParsedOFXInfo = final;
}
